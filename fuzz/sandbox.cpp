/*
 * Gives a fuzz target a temporary folder to run commands in and checks afterwards what they left
 * there. One sandbox serves many inputs: Prepare empties the output folder and writes the image,
 * the target works while an InCurrentFolder is alive, and Check then compares the folder with the
 * files reported. A broken rule goes to Finding, which ends the process.
 */
#include "sandbox.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <system_error>

#include "testkit/headless_window.h"

namespace fs = std::filesystem;

namespace vorlip::fuzzing {

// Aborting skips destructors, so the sandbox folder and the image that led to the finding stay on
// disk.
void Finding(const std::string& what) {
  std::fprintf(stderr, "FINDING: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

Sandbox::Sandbox() {
  fs::path base = fs::temp_directory_path();
  std::string pattern = (base / "vorlip-fuzz-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) Finding("cannot create the sandbox folder");
  root_ = buf.data();
  fs::create_directory(root_ / "out");
  fs::create_directory(root_ / "cwd");
}

Sandbox::~Sandbox() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

Sandbox::InCurrentFolder::InCurrentFolder(const Sandbox& sandbox) : before_(fs::current_path()) {
  fs::current_path(sandbox.root_ / "cwd");
}

// The error code overload keeps a failure from throwing out of the destructor.
Sandbox::InCurrentFolder::~InCurrentFolder() {
  std::error_code ec;
  fs::current_path(before_, ec);
}

void Sandbox::Prepare(const std::uint8_t* data, std::size_t size) {
  std::error_code ec;
  // Only the output folder is emptied here; Check requires the current folder to be empty.
  for (const auto& entry : fs::directory_iterator(root_ / "out", ec)) fs::remove_all(entry.path(), ec);
  std::FILE* f = std::fopen(ImagePath().c_str(), "wb");
  if (!f) Finding("cannot write the image file");
  // An empty input skips the write and leaves an image of length 0.
  if (size && std::fwrite(data, 1, size, f) != size) Finding("cannot write the image file");
  std::fclose(f);
}

void Sandbox::Check(const std::uint8_t* data, std::size_t size,
                    const std::vector<std::pair<std::string, long long>>& written) const {
  // The image: same length, same bytes.
  std::error_code ec;
  auto length = fs::file_size(ImagePath(), ec);
  if (ec || length != size) Finding("the image file changed length");
  std::vector<std::uint8_t> now(size);
  std::FILE* f = std::fopen(ImagePath().c_str(), "rb");
  if (!f) Finding("the image file is gone");
  std::size_t got = size ? std::fread(now.data(), 1, size, f) : 0;
  std::fclose(f);
  if (got != size || (size && std::memcmp(now.data(), data, size) != 0)) Finding("the image file changed");

  // The sandbox holds the image, the output folder and the empty current folder.
  for (const auto& entry : fs::directory_iterator(root_)) {
    std::string name = entry.path().filename().string();
    if (name != "image.dsk" && name != "out" && name != "cwd") Finding("written outside the output folder: " + name);
  }
  if (!fs::is_empty(root_ / "cwd")) Finding("written into the current folder");

  // The output folder: only files the copies reported, each of its length.
  std::map<std::string, long long> expected;
  // A path reported twice keeps its last length: 512 and then 256 bytes expects 256. With no
  // reports, the output folder must be empty.
  for (const auto& [path, bytes] : written) {
    fs::path p(path);
    if (p.parent_path() != root_ / "out") Finding("a copy reported a path outside the output folder: " + path);
    expected[p.filename().string()] = bytes;
  }
  for (const auto& entry : fs::directory_iterator(root_ / "out")) {
    std::string name = entry.path().filename().string();
    // is_regular_file follows links, so a link to a plain file needs the second test.
    if (!entry.is_regular_file() || entry.is_symlink()) Finding("not a plain file in the output folder: " + name);
    auto it = expected.find(name);
    if (it == expected.end()) Finding("a file no copy reported: " + name);
    if (static_cast<long long>(entry.file_size()) != it->second) Finding("a copied file of the wrong length: " + name);
  }
}

}  // namespace vorlip::fuzzing
