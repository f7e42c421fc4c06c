#pragma once
// The selected entry as the viewer shows it: its facts from the directory
// and its bytes in their readable form.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "state/state.h"

namespace vorlip::ui {

struct EntryView {
  bool valid = false;
  QString name;                     // NAME/EXT
  QString facts;                    // kind, size, attributes, record count
  QString readable;                 // the content in its readable form
  QString hex;                      // the content as a hex dump
  QString text;                     // the content read as text, whatever its kind
  QString reason;                   // the entry could not be read (or read only in part): why
  QString textName;                 // what Save as Text proposes
  std::vector<std::uint8_t> bytes;  // the file as a copy gives it, cut at its exact size
};

// Reads List1's entry at `row` as the Copy command reads it, from `copy`, a
// copy of the window's record (CopyOfRecord) kept for reading: the record
// itself and what the window shows stay as they were.
EntryView ViewEntry(State& copy, int row);

}  // namespace vorlip::ui
