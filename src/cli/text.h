#pragma once
// Image bytes as text for the terminal and for JSON.  Every byte from an
// image is the Latin-1 character of the same value.
#include <cstddef>
#include <string>

namespace vorlip::cli {

// Latin-1 bytes as UTF-8.
std::string Utf8FromLatin1(const std::string& latin1);

// Latin-1 bytes as UTF-8 that is safe to print on a terminal: every control
// character (C0, DEL, C1) and the soft hyphen, a format character, become
// "?", so no byte of an image can steer the terminal or hide in a name.
std::string PrintableFromLatin1(const std::string& latin1);

// A path or a name of this machine (UTF-8, or any bytes) made safe to print
// in the same way: control characters (C0, DEL, C1), format characters
// (such as the right-to-left override U+202E), the line and paragraph
// separators and bytes that are not UTF-8 become "?".
std::string PrintableFromUtf8(const std::string& bytes);

// Any bytes as valid UTF-8 for JSON: bytes that are not UTF-8 become U+FFFD.
std::string ValidUtf8(const std::string& bytes);

// Appends `utf8` as a JSON string literal, quotes included.
void AppendJsonString(std::string& out, const std::string& utf8);

// Edits from `a` to `b`: a byte inserted, deleted or replaced, or two
// neighbouring bytes swapped.
std::size_t EditDistance(const std::string& a, const std::string& b);

// Number of characters (not bytes) of a UTF-8 text.
int Utf8Length(const std::string& utf8);

}  // namespace vorlip::cli
