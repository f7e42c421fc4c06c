/*
 * Builds sample file contents byte by byte: a tokenised program, a load module, text and machine
 * code. Small builders make single lines or records with 16-bit values low byte first, and the
 * Sample functions join them.
 */
#include "testkit/content_files.h"

namespace vorlip::testing {

namespace {

// Rounds up to a multiple of 256: 73 bytes become 256, while 256 stay 256 and none stay none.
Bytes Padded(Bytes bytes, std::uint8_t fill) {
  bytes.resize((bytes.size() + 255) / 256 * 256, fill);
  return bytes;
}

// Stops at the first zero byte, so a literal cannot carry one.
Bytes Text(const char* text) {
  Bytes out;
  for (const char* c = text; *c; ++c) out.push_back(static_cast<std::uint8_t>(*c));
  return out;
}

}  // namespace

Bytes TokenisedProgram(const std::vector<ProgramLine>& lines) {
  Bytes out{0xFF};
  unsigned address = 0x6A00;
  for (const ProgramLine& line : lines) {
    // The 5 covers address, number and closing 00. A first line of one byte gives 6A06, stored as
    // 06 6A.
    address += static_cast<unsigned>(line.bytes.size()) + 5;
    out.insert(out.end(), {static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(address >> 8),
                           static_cast<std::uint8_t>(line.number), static_cast<std::uint8_t>(line.number >> 8)});
    out.insert(out.end(), line.bytes.begin(), line.bytes.end());
    out.push_back(0x00);
  }
  out.insert(out.end(), {0x00, 0x00});
  return out;
}

Bytes ModuleRecord(std::uint8_t type, std::uint8_t length, const Bytes& data) {
  Bytes out{type, length};
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// The length byte is independent of dataBytes, so the caller must make them agree. It counts the
// two address bytes too: 16 data bytes need 12 hex, and 254 make 256, which wraps to 00.
Bytes LoadBlockRecord(std::uint8_t lengthByte, unsigned address, std::size_t dataBytes) {
  Bytes data{static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(address >> 8)};
  for (std::size_t i = 0; i < dataBytes; ++i) data.push_back(static_cast<std::uint8_t>(i));
  return ModuleRecord(0x01, lengthByte, data);
}

Bytes TransferRecord(unsigned entry) {
  return ModuleRecord(0x02, 0x02, {static_cast<std::uint8_t>(entry), static_cast<std::uint8_t>(entry >> 8)});
}

// Literals are split where a digit follows a hex escape, which would otherwise absorb it.
Bytes SampleProgram() {
  return Padded(TokenisedProgram({
                    {10, {0x84}},                                             // CLS
                    {20, Text("\xB2 \"HELLO\"")},                            // PRINT "HELLO"
                    {30, Text("\x8F A\xD5" "1 \xCA 20 :\x95 40")},            // IF A=1 THEN 20 ELSE 40
                    {40, Text(":\x93\xFB" " BOX \x80\x81")},                // ' BOX and two graphics bytes
                    {50, Text("\x88 1,\"A:B\",3:\xB2 1")},                   // DATA 1,"A:B",3:PRINT 1
                }),
                0x00);
}

Bytes SampleModule() {
  Bytes out = ModuleRecord(0x05, 6, Text("PROG01"));
  // The first block's 254 bytes end at 52FD, so the second adjoins it at 52FE.
  for (const Bytes& record : {LoadBlockRecord(0x00, 0x5200, 254), LoadBlockRecord(0x00, 0x52FE, 254),
                              LoadBlockRecord(0x12, 0x7000, 16), TransferRecord(0x5200)})
    out.insert(out.end(), record.begin(), record.end());
  return Padded(out, 0xE5);
}

Bytes SampleText() { return Padded(Text("FIRST LINE\rSECOND LINE\r\x1A"), 0x00); }

Bytes SampleBinary() {
  Bytes out{0xF3, 0x31, 0x00, 0x70, 0xCD, 0xC9, 0x01};
  for (int i = 0; i < 300; ++i) out.push_back(static_cast<std::uint8_t>(i * 37));
  return out;
}

}  // namespace vorlip::testing
