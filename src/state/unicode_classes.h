#pragma once
// Characters that show as something else or as nothing, for the names this
// program prints and makes.
namespace vorlip {

// C0 and C1 controls and DEL.
bool IsControlCharacter(char32_t c);

// Format characters (Unicode's category Cf: bidirectional overrides and
// isolates, zero-width and invisible characters, tags), and the line and
// paragraph separators: a name holding them can print as another name, or
// reorder the rest of its line.
bool IsFormatCharacter(char32_t c);

}  // namespace vorlip
