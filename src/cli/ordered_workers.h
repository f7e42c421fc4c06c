#pragma once
// Many images worked on at once and reported in their order (extract,
// audit, find): worker threads take the images in turn, at most a few
// images ahead of the one reported next, and the calling thread reports
// each as soon as it and every image before it are done.  What a worker
// keeps of an image lives until the image is reported, so the memory of a
// run grows with its workers, not with its images.
#include <cstddef>
#include <functional>

namespace vorlip::cli {

// As many workers as the machine runs threads at once, at most 8 and at most
// one per image.
unsigned Workers(std::size_t images);

// Runs work(n) for every n below `count` on `workers` threads, and on the
// calling thread waiting(n) before it waits for image n, then report(n)
// once work(n) is done, n in order.  An exception out of work(n) is thrown
// again from here when image n's turn comes, after the workers stopped.
void RunInOrder(std::size_t count, unsigned workers, const std::function<void(std::size_t)>& work,
                const std::function<void(std::size_t)>& waiting, const std::function<void(std::size_t)>& report);

}  // namespace vorlip::cli
