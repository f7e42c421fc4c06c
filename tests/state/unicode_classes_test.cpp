// The format characters a printed or made name must not hold: each range's
// ends and the code points just outside them.
#include <gtest/gtest.h>

#include "state/unicode_classes.h"

namespace vorlip::testing {
namespace {

TEST(FormatCharacters, EachRangeHoldsItsEndsAndNothingBeside) {
  const struct {
    char32_t c;
    bool format;
  } cases[] = {
      {U'A', false},     {0x00AC, false},  {0x00AD, true},   {0x00AE, false},  {0x05FF, false},
      {0x0600, true},    {0x0605, true},   {0x0606, false},  {0x200A, false},  {0x200B, true},
      {0x200F, true},    {0x2010, false},  {0x2065, false},  {0xFEFF, true},   {0xFFFB, true},
      {0xFFFC, false},   {0x110BD, true},  {0x1343F, true},  {0xE0000, false}, {0xE0001, true},
      {0xE007F, true},   {0xE0080, false}, {0x10FFFF, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsFormatCharacter(c.c), c.format) << std::hex << static_cast<unsigned>(c.c);
}

}  // namespace
}  // namespace vorlip::testing
