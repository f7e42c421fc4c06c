/*
 * Stores how copies are written and turns that choice into copy options, a file name and a status
 * note; AsOnDisk leaves options and name untouched.
 */
#include "ui/save_form.h"

#include "content/reshape.h"
#include "ui/remembered.h"

namespace vorlip::ui {

namespace {

const QString kSaveFormKey = QStringLiteral("copies/form");

}  // namespace

SaveForm RememberedSaveForm() {
  // These numbers must match the order of SaveForm, which RememberSaveForm casts to int; an
  // unknown or unreadable value gives AsOnDisk.
  const int form = Remembered(kSaveFormKey, 0).toInt();
  return form == 1 ? SaveForm::ExactSize : form == 2 ? SaveForm::AsText : SaveForm::AsOnDisk;
}

void RememberSaveForm(SaveForm form) { Remember(kSaveFormKey, static_cast<int>(form)); }

void ApplySaveForm(SaveForm form, CopyOptions& options) {
  if (form == SaveForm::AsOnDisk) return;
  options.exact = true;
  if (form == SaveForm::AsText)
    options.reshape = [](State& s, std::optional<long long> size) {
      ReshapedFile r = ReshapeGathered(s, size, {true, false});
      return CopyOptions::Reshaped{std::move(r.writtenAs), std::move(r.shapeError)};
    };
}

std::string SaveNameFor(SaveForm form, const std::string& own) {
  // The size test must come before back(), and it keeps a lone point from becoming an empty name;
  // "A.." loses one point only.
  if (form == SaveForm::AsOnDisk || own.size() < 2 || own.back() != '.') return own;
  return own.substr(0, own.size() - 1);
}

const char* SaveFormNote(SaveForm form) {
  switch (form) {
    case SaveForm::ExactSize: return " (exact size)";
    case SaveForm::AsText: return " (as text)";
    case SaveForm::AsOnDisk: break;
  }
  return "";
}

}  // namespace vorlip::ui
