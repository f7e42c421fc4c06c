/*
 * Passes the two content choices on to ReshapeGathered and moves its name and error into the
 * result.
 */
#include "cli/content_copy.h"

#include "content/reshape.h"

namespace vorlip::cli {

CopyOptions::Reshaped Reshape(State& s, std::optional<long long> size, const ContentChoice& choice) {
  ReshapedFile r = ReshapeGathered(s, size, {choice.text, choice.trim});
  return {std::move(r.writtenAs), std::move(r.shapeError)};
}

}  // namespace vorlip::cli
