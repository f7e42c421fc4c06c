/*
 * Turns the path an open dialog returned into the name the Open command should use. A path that
 * does not exist, or that OpenForCommand returns false for, comes back unchanged; anything else is
 * listed as an archive, where a single image is taken at once and several are offered in a list.
 * The archive and given-file fields of the state are emptied first, so a call that ends early
 * leaves nothing from an earlier archive behind.
 */
#include "ui/archive_choice.h"

#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

#include "archives/archives.h"
#include "state/file_path.h"

namespace vorlip::ui {

namespace {

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// One line for each refused member, then the failure of the listing itself. The result is empty
// when there is neither, and both users of it then leave that part of their message out.
QString Refusals(const ArchiveListing& listing) {
  QStringList lines;
  for (const ArchiveRefusal& r : listing.refused) lines << Text(r.name + ": " + r.reason);
  if (!listing.failure.empty()) lines << Text(listing.failure);
  return lines.join('\n');
}

void Warn(QWidget* parent, const QString& text, const QString& details) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Vorlip"), text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("archiveMessage"));
  if (!details.isEmpty()) box.setInformativeText(details);
  box.exec();
}

}  // namespace

std::optional<std::string> ChooseFromArchive(QWidget* parent, State& s, const std::string& path,
                                             std::string* failure) {
  // Ends the call for an archive that gave no image. Cancelling the choice returns directly
  // instead, so `failure` keeps whatever the caller had put there.
  auto failed = [failure](const std::string& why) -> std::optional<std::string> {
    if (failure) *failure = why;
    return std::nullopt;
  };
  s.archivedName.clear();
  s.archivedBytes.reset();
  s.archivedFrom.clear();
  s.givenName.clear();
  s.givenFile.reset();
  const std::filesystem::path file = PathFromText(path);
  std::error_code ec;
  // Looks at the link itself, so a link whose target is gone does not count as missing here. The
  // error code overload keeps a file-system error from throwing.
  if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found) return path;
  // Opened once: what is read is the file whose first bytes were looked at.
  if (!OpenForCommand(s, file, path)) return path;
  const QString shown = QFile::decodeName(QByteArray::fromStdString(path));
  if (!ArchivesAreRead()) {
    Warn(parent, shown + QStringLiteral(" is an archive; ") + Text(kArchivesNotBuilt) + '.', {});
    return failed(std::string("it is an archive; ") + kArchivesNotBuilt);
  }
  const ArchiveListing listing = ListArchive(file);
  if (listing.images.empty()) {
    Warn(parent, shown + QStringLiteral(" holds no disk image."), Refusals(listing));
    return failed(listing.failure.empty() ? "the archive holds no disk image" : listing.failure);
  }
  // Stays 0 when the archive holds one image, and no dialog is shown.
  std::size_t chosen = 0;
  if (listing.images.size() > 1) {
    QStringList names;
    for (const ArchiveImage& image : listing.images) names << Text(image.name);
    QString label = shown + QStringLiteral(" holds %1 disk images.  Open:").arg(names.size());
    if (const QString refused = Refusals(listing); !refused.isEmpty())
      label += QStringLiteral("\n\nNot read:\n") + refused;
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("archiveChoice"));
    dialog.setWindowTitle(QStringLiteral("Open from archive"));
    dialog.setLabelText(label);
    dialog.setComboBoxItems(names);
    dialog.setComboBoxEditable(false);
    dialog.setOption(QInputDialog::UseListViewForComboBoxItems);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // The dialog gives back text, not a row. The names were added in the order of listing.images,
    // so a position in one is an index into the other.
    const qsizetype at = names.indexOf(dialog.textValue());
    if (at < 0) return std::nullopt;
    chosen = static_cast<std::size_t>(at);
  }
  const ArchiveImage& image = listing.images[chosen];
  // For example, "/d/a.zip" and the image "B.DSK" give "/d/a.zip/B.DSK".
  const std::string name = path + "/" + image.name;
  std::string reason;
  if (!GiveArchivedImage(s, file, image, name, reason)) {
    Warn(parent, shown + QStringLiteral(": the image cannot be read."), Text(reason));
    return failed("the image inside cannot be read: " + reason);
  }
  return name;
}

}  // namespace vorlip::ui
