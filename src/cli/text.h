#pragma once
// Image bytes as text for the terminal and for JSON.  Every byte from an
// image is the Latin-1 character of the same value.
#include <string>

namespace vorlip::cli {

// Latin-1 bytes as UTF-8.
std::string Utf8FromLatin1(const std::string& latin1);

// Latin-1 bytes as UTF-8 that is safe to print on a terminal: every control
// character (C0, DEL, C1) becomes "?", so no byte of an image can steer the
// terminal.
std::string PrintableFromLatin1(const std::string& latin1);

// UTF-8 text (a path) under the same rule: control characters and bytes
// that are not UTF-8 become "?".
std::string PrintableFromUtf8(const std::string& utf8);

// Appends `utf8` as a JSON string literal, quotes included.
void AppendJsonString(std::string& out, const std::string& utf8);

// Number of characters (not bytes) of a UTF-8 text.
int Utf8Length(const std::string& utf8);

}  // namespace vorlip::cli
