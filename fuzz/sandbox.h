#pragma once
// The folder a fuzz target works in: the image file, the folder copied
// files go to, and a current folder that must stay empty.  Each input is
// written to the image file, run, and the folder is checked afterwards.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace vorlip::fuzzing {

class Sandbox {
 public:
  // Creates a fresh folder under the system's temporary folder.
  Sandbox();
  ~Sandbox();

  const std::filesystem::path& root() const { return root_; }
  std::string ImagePath() const { return (root_ / "image.dsk").string(); }
  std::string OutFolder() const { return (root_ / "out").string(); }

  // Writes the input as the image file and empties the output folder.
  void Prepare(const std::uint8_t* data, std::size_t size);

  // While one lives, the sandbox's "cwd" subfolder is the current folder, so
  // that a write by a bare name lands where the check sees it.
  class InCurrentFolder {
   public:
    explicit InCurrentFolder(const Sandbox& sandbox);
    ~InCurrentFolder();
    InCurrentFolder(const InCurrentFolder&) = delete;
    InCurrentFolder& operator=(const InCurrentFolder&) = delete;

   private:
    std::filesystem::path before_;
  };

  // Aborts (a finding) when the image file no longer holds the input, when
  // anything but the image, the output folder and the empty current folder
  // lies in the sandbox, when the output folder holds a folder, or a file
  // not named in `written`, or a file whose length differs from the length
  // recorded for it.
  void Check(const std::uint8_t* data, std::size_t size,
             const std::vector<std::pair<std::string, long long>>& written) const;

 private:
  std::filesystem::path root_;
};

// Stops the process with a message: libFuzzer records the input as a crash.
[[noreturn]] void Finding(const std::string& what);

}  // namespace vorlip::fuzzing
