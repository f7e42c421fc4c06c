#pragma once
// Sectors of any size (128 to 1024 bytes) by cylinder, side and the number
// recorded in their IDs, with their density and soundness, from every
// container: the one question the directory families beyond the 256-byte
// locator ask.  The map is built once from the image as loaded (nothing of
// the standard reading's fields is used or changed).  A sector held whole
// in the image is an offset into the image's bytes: the map reads them
// from the state it was made from until it is given them (KeepImage);
// the bytes of any other sector (doubled single-density fields, filled
// IMD records, sectors the image is cut short in) are its own copy.  Every
// offset is checked against the image's end when it is added.
//
// A sector's place is its container's track (the JV3 header entry's track
// and side, the DMK record, the IMD track record, the dump's position), not
// the cylinder and side bytes of its ID, which disks write in more than one
// way.  Two sectors of one number on a track: the first one answers.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/image.h"
#include "state/state.h"

namespace vorlip {

struct PhysicalSector {
  int id = 0;        // the number recorded in its ID (IMD: the numbering map)
  int size = 0;      // bytes: 128, 256, 512 or 1024
  bool doubleDensity = false;
  Soundness soundness = Soundness::Sound;
  std::size_t data = 0;   // offset of its bytes in the image, or in the map's own bytes
  bool inImage = false;
};

struct PhysicalTrack {
  int cylinder = 0;
  int head = 0;
  std::vector<PhysicalSector> sectors;  // in recorded order
};

class SectorMap {
 public:
  // A map over `size` bytes of an image at `image` (sectors added by
  // offset lie in them), read there until KeepImage.
  SectorMap(std::string container, const std::uint8_t* image, wide size)
      : container_(std::move(container)), image_(image), imageSize_(image ? std::max<wide>(size, 0) : 0) {
    for (auto& sides : where_) sides = {-1, -1};
  }

  // "JV3", "DMK", "IMD" or "RAW", as the Type box shows it.
  const std::string& Container() const { return container_; }

  // Null when the image holds no such track or sector.
  const PhysicalTrack* Track(int cylinder, int head) const;
  const PhysicalSector* Find(int cylinder, int head, int id) const;
  // The sector's bytes (sector.size of them).
  const std::uint8_t* Data(const PhysicalSector& sector) const {
    return (sector.inImage ? image_ : bytes_.data()) + sector.data;
  }

  // Hands the map the image's bytes it was made over (the same bytes, as
  // the state that loaded them held them), so it outlives that state; and
  // hands them back (only while no other owner of the map is left).
  void KeepImage(ImageBytes bytes);
  ImageBytes ReleaseImage();

  // Cylinders (the highest held + 1) and sides (2 when any track of head 1 is held).
  int Cylinders() const { return cylinders_; }
  int Sides() const { return sides_; }
  const std::vector<PhysicalTrack>& Tracks() const { return tracks_; }

  // Building: a track, then its sectors with their bytes (`count` of them
  // from `from`; bytes beyond `available` are zeros and make the sector
  // missing).  A track of a cylinder beyond the track tables, a head
  // beyond 1, or a track and side added twice is refused (false).
  bool AddTrack(int cylinder, int head);
  // Room for `count` sectors on the track added last.
  void ReserveSectors(std::size_t count) {
    if (!tracks_.empty()) tracks_.back().sectors.reserve(count);
  }
  void AddSector(int id, int size, bool doubleDensity, Soundness soundness, const std::uint8_t* from, wide available,
                 int step = 1);
  // A sector whose bytes begin at offset `at` of the image, every
  // `step`-th byte: held by offset where it is whole there and not
  // stepped, else copied as AddSector does.
  void AddImageSector(int id, int size, bool doubleDensity, Soundness soundness, wide at, int step = 1);

 private:
  std::string container_;
  std::vector<PhysicalTrack> tracks_;
  std::vector<std::uint8_t> bytes_;
  const std::uint8_t* image_;
  wide imageSize_;
  std::shared_ptr<ImageBytes> kept_;
  std::array<std::array<int, 2>, kTrackTableSize> where_{};
  int cylinders_ = 0;
  int sides_ = 0;
};

// The size a sector size code gives (128 << code), 0 for a code beyond 3.
int SectorSizeOfCode(int code);

// The image in `loaded` (diskbuf as loading left it) read by one
// container's rules.  Empty when the bytes do not hold that container.
// Never fails: a damaged image gives what can be read of it.
std::optional<SectorMap> Jv3SectorMap(const State& loaded);
// DMK records by both readings' track rules: any track length from 129 to
// 16384 bytes, the pointer's density bit, single-density fields stored
// with every byte written twice or once, the data mark in a window after
// the ID.  Works on any diskbuf holding a DMK header and its records.
std::optional<SectorMap> DmkSectorMap(const State& loaded);
std::optional<SectorMap> ImdSectorMap(const State& loaded);

// A headerless dump: `cylinders` x `sides` x `sectors` sectors of `size`
// bytes in track order (cylinder, side 0 then side 1), numbered from
// `firstId` on side 0 and from `firstIdSide1` on side 1.  Cylinders the
// file is too short for are not held.
struct DumpShape {
  int cylinders = 0;
  int sides = 1;
  int sectors = 0;
  int size = 256;
  int firstId = 0;
  int firstIdSide1 = 0;
  wide TrackBytes() const { return static_cast<wide>(sectors) * size; }
};
SectorMap DumpSectorMap(const State& loaded, const DumpShape& shape);

}  // namespace vorlip
