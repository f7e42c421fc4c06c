/*
 * Joins name and extension around a point, dropping blanks; a blank extension leaves "NAME.".
 */
#include "dos/dos.h"

namespace vorlip {

std::string SaveName(const std::uint8_t* nameAndExtension) {
  std::string name;
  for (int i = 0; i < 11; ++i) {
    if (i == 8) name += '.';
    if (nameAndExtension[i] != ' ') name += static_cast<char>(nameAndExtension[i]);
  }
  return name;
}

}  // namespace vorlip
