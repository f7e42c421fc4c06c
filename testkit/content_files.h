#pragma once
// Files of each kind built in code, shaped like the files the disks hold:
// tokenised BASIC programs, load modules, text with the disk's line ends.
#include <cstdint>
#include <vector>

#include "testkit/image_builders.h"

namespace vorlip::testing {

// A tokenised program: FF, then each line as a next-line address (counting
// up from 6A00 as in memory), its number, its bytes and 00; then the end
// mark 00 00.
struct ProgramLine {
  unsigned number;
  Bytes bytes;  // tokenised
};
Bytes TokenisedProgram(const std::vector<ProgramLine>& lines);

// One record of a load module: type, length byte, data.
Bytes ModuleRecord(std::uint8_t type, std::uint8_t length, const Bytes& data);
// A load block record with the length byte `lengthByte`, loading at
// `address` `dataBytes` bytes counting up from 0.
Bytes LoadBlockRecord(std::uint8_t lengthByte, unsigned address, std::size_t dataBytes);
// The transfer record to `entry`.
Bytes TransferRecord(unsigned entry);

// One file of each kind, padded to whole sectors as a disk holds them:
//   a program of five lines: CLS, PRINT "HELLO", IF ... ELSE, a remark, DATA (73 bytes)
//   a module PROG01 of three blocks (two adjoining) at 5200 and 7000, entry 5200
//   two lines of text with CR line ends and 1A
//   machine code
Bytes SampleProgram();
Bytes SampleModule();
Bytes SampleText();
Bytes SampleBinary();

}  // namespace vorlip::testing
