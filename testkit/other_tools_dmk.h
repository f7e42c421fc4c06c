#pragma once
// DMK files as other tools write them, built in code: any track length,
// single-density sectors stored with every byte written twice, data marks at
// a chosen distance, blank side-1 records after every track (with the last
// record left out), and whole DOS disks of each kind with the files they
// hold, for the tests and the fuzz seeds.
#include <ostream>
#include <string>
#include <vector>

#include "testkit/image_builders.h"

namespace vorlip::testing {

struct OtherToolsDmkOptions {
  int trackLength = 6528;
  int doubleDensityMarkDistance = 44;
  int singleDensityMarkDistance = 24;  // byte pairs on doubled sectors
  // Single-density sectors stored doubled; never when the header says
  // single density only.
  bool doubleSingleDensity = true;
  bool singleDensityOnly = false;  // header byte 4 bit 6
  // Every record followed by a blank side-1 record; the header says two sides.
  bool blankBacks = false;
  bool dropLastRecord = false;
  bool realDiskSignature = false;
  // ID track byte of every sector of this track (-1: the true track).
  int oddTrackByteOn = -1;
  int oddTrackByte = 0;
};

// Records in storage order, a new record whenever track or side changes;
// each sector's density from its `doubleDensity`.
Bytes ToOtherToolsDmk(const Disk& disk, const OtherToolsDmkOptions& options = {});

// A whole disk of one kind, the summary line it must show and its files.
struct OtherToolsDisk {
  struct File {
    std::string listText;  // name, blank, extension
    Bytes data;            // what a copy must give
  };
  std::string name;  // short, for test names and seed files
  Bytes image;
  std::string summary;
  bool newdos = false;
  std::vector<File> files;
};

// One disk of every kind the reading of other tools' files reads: 6528- and
// 6380-byte tracks, doubled single-density sectors in 6400-byte tracks, data
// marks at distance 33, mixed density with the Newdos/80 marker on track 1
// and lumps counted from there, blank backs with the last record missing, a
// directory that begins on the track before, a stray directory mark that
// only the Newdos/80 directory lump corrects, and IDs whose track byte is
// beyond the track tables.
std::vector<OtherToolsDisk> OtherToolsDisks();

// How a parameterised test names a disk parameter: by its name.
inline void PrintTo(const OtherToolsDisk& d, std::ostream* os) { *os << d.name; }

}  // namespace vorlip::testing
