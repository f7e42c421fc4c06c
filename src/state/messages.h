#pragma once
// Message texts the commands and their procedures show, and the filters
// of the shared file dialog.
#include "state/window.h"

namespace vorlip {

namespace messages {
Message OpenError();
Message RealDisk();
Message NoHeader();
Message Jv3NotFound();
Message CopyReadFailed();
Message Overwrite();
Message SaveFailed();
}  // namespace messages

inline constexpr const char* kOpenFilter = "Dsk Files (*.dsk)|*.dsk|";
inline constexpr const char* kSaveFilter = "All Files (*.)|*.*|";

}  // namespace vorlip
