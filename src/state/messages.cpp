/*
 * Builds the fixed messages, each function returning a new Message with its text, title, buttons,
 * icon and an answer value. Nothing is shown here: the caller hands the result on, as OpenFile
 * does to ShowMessage.
 */
#include "state/messages.h"

namespace vorlip::messages {

Message OpenError() {
  return {"Error encountered while trying to open file, please retry.", "Text Editor", Buttons::Ok, Icon::Warning,
          Answer::Ok};
}

Message RealDisk() {
  return {"** ERROR **  This file is a DMK type REAL disk format,\r"
          "                     used to access REAL Disks",
          "Error", Buttons::Ok, Icon::None, Answer::Ok};
}

Message NoHeader() {
  return {"** ERROR **\r"
          " This file does not have an EMULATOR Disk format HEADER\r"
          "    It may be a Disk file for use with a dedicated program",
          "Error", Buttons::Ok, Icon::None, Answer::Ok};
}

Message Jv3NotFound() {
  return {"** ERROR **  Not found, or File format faulty", "Error", Buttons::Ok, Icon::None, Answer::Ok};
}

Message CopyReadFailed() {
  return {"This file could not be read from the disk image; nothing was copied.", kProgramName, Buttons::Ok,
          Icon::Warning, Answer::Ok};
}

// The one message here that offers a choice, so it carries Answer::No where the others carry
// Answer::Ok.
Message Overwrite() {
  return {"Overwrite existing file?", kProgramName, Buttons::YesNo, Icon::Question, Answer::No};
}

Message SaveFailed() {
  return {"Error occurred while trying to close file, please retry.", kProgramName, Buttons::Ok, Icon::Warning,
          Answer::Ok};
}

}  // namespace vorlip::messages
