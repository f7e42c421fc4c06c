#pragma once
// A test fixture for the disk image stages: writes a built image into a
// private temporary folder and runs the stages of AnalyseDisk on it, up to
// the geometry scan.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "image/image.h"
#include "testkit/fake_window.h"
#include "testkit/image_builders.h"

namespace vorlip::testing {

// A folder of its own under the system's temporary folder, removed with
// everything in it when the object goes.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlip-image-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class ImageTest : public ::testing::Test {
 protected:
  // Writes `image` as a file and opens it.
  std::string Open(const Bytes& image, const std::string& name = "disk.dsk") {
    std::string path = folder.File(name);
    WriteFile(path, image);
    OpenFile(s, w, path);
    return path;
  }

  // Opens and loads `image` (the loading step of AnalyseDisk).
  void Load(const Bytes& image) {
    Open(image);
    LoadImage(s, w);
  }

  Container Identify(const Bytes& image) {
    Load(image);
    return IdentifyImage(s, w);
  }

  // Loading, identification and the geometry of the container found; the
  // image must be accepted.
  Container Analyse(const Bytes& image) {
    Container c = Identify(image);
    switch (c) {
      case Container::JV1: SetJv1Geometry(s); break;
      case Container::JV3: ScanJv3Geometry(s); break;
      case Container::DMK: ScanDmkGeometry(s); break;
      case Container::Rejected: ADD_FAILURE() << "image rejected"; break;
    }
    return c;
  }

  // Locates logical sector L as the listing and the extraction do.
  void Locate(int L) {
    SplitLogicalSector(s, static_cast<int16>(L));
    FindSector(s, w);
  }

  // The 256 bytes at fpa.
  Bytes SectorAtFpa() const {
    const std::uint8_t* p = s.diskbuf.range(s.fpa, 256);
    return Bytes(p, p + 256);
  }

  TempFolder folder;
  State s;
  FakeWindow w;
};

// A JV1 disk: its first sector starts with the bytes that identify the
// container (0x00 0xFE 0x11).
inline Disk Jv1Disk(int tracks) {
  Disk disk = StandardDisk({.tracks = tracks, .sides = 1, .sectorsPerSide = 10});
  FillWithPatterns(disk);
  disk.Data(0)[0] = 0x00;
  disk.Data(0)[1] = 0xFE;
  disk.Data(0)[2] = 0x11;
  return disk;
}

// The bytes of an image buffer.
inline Bytes Contents(const ByteBuffer& b) { return Bytes(b.bytes().begin(), b.bytes().end()); }

// DMK: offset in the image of the ID address mark of entry k of record r.
inline long long DmkIdOffset(const Bytes& image, int record, int k) {
  const long long L = image[2] + 256 * image[3];
  const long long start = 16 + record * L;
  const auto at = [&](long long i) { return static_cast<long long>(image.at(static_cast<std::size_t>(i))); };
  return start + at(start + 2 * k) + 256 * (at(start + 2 * k + 1) & 0x7F);
}

}  // namespace vorlip::testing
