#include "dos/dos.h"

namespace vorlip {

std::string ShownName(const std::string& listText) {
  std::string shown;
  bool slashed = false;
  for (char c : listText) {
    if (c != ' ')
      shown += c;
    else if (!slashed) {
      shown += '/';
      slashed = true;
    }
  }
  return shown;
}

}  // namespace vorlip
