#pragma once
// HFE files built in code from the builders' DMK files: each track record's
// bytes written as the bit cells a disk controller writes (MFM for
// double-density sectors, FM for single density, syncs and marks with their
// missing clocks), in version 1 or in version 3 with its opcodes, with
// damage planted in the cells where asked.
#include <vector>

#include "testkit/image_builders.h"

namespace vorlip::testing {

// A byte of the DMK file, by its record (cylinder and side) and its offset
// in the record.
struct HfeByte {
  int cylinder = 0;
  int side = 0;
  int offset = 0;
};

struct HfeOptions {
  int version = 1;  // 1 or 3
  // The header's bit rate in kbit/s: 250 holds each FM cell twice, 125
  // once.  A DMK whose IDs are all single density and written once is FM
  // throughout; a double-density ID or one written twice makes it a file at
  // the double-density rate whose doubled bytes are one FM byte of
  // two-cell FM cells.
  int rate = 250;
  // Version 3: every track starts away from the index (SETINDEX), carries
  // NOPs, a SETBITRATE to the file's rate, and a SKIPBITS; an FM-only file
  // at 250 kbit/s is written with one-cell FM cells after a SETBITRATE to
  // half the rate.
  bool opcodes = false;
  std::vector<HfeByte> flippedCells = {};  // a data cell of each such byte inverted
  std::vector<HfeByte> weakBytes = {};    // version 3: each such byte's cells written as RAND
};

Bytes ToHfe(const Bytes& dmk, const HfeOptions& options = {});

}  // namespace vorlip::testing
