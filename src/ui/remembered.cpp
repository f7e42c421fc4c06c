/*
 * Keeps small choices between runs and picks the folder the first dialog starts in. Reads and
 * writes go through a fresh settings object from Store, so no values are cached here. The recent
 * list is read, edited and written back as a whole, and StartFolder puts its first two candidates
 * through IsSystemFolder.
 */
#include "ui/remembered.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "state/window.h"

namespace vorlip::ui {

namespace {

// The temporary is destroyed at the end of the caller's statement, which writes its changes out.
QSettings Store() { return QSettings(QString::fromLatin1(kProgramName), QString::fromLatin1(kProgramName)); }

const QString kFolderKey = QStringLiteral("dialogs/folder");
const QString kRecentKey = QStringLiteral("recent/images");

// The added slash keeps /usr from matching /usrlocal; a folder that already ends in one, such as
// C:/, is used as it is.
bool Within(const QString& path, const QString& folder) {
  return path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

}  // namespace

QString LastFolder() { return Store().value(kFolderKey).toString(); }

void RememberFolder(const QString& folder) { Store().setValue(kFolderKey, folder); }

QStringList RecentImages() {
  QStringList list = Store().value(kRecentKey).toStringList();
  list.removeAll(QString());
  while (list.size() > kRecentImages) list.removeLast();
  return list;
}

void RememberImage(const QString& path) {
  QStringList list = RecentImages();
  // Removing the path first moves a reopened image to the front instead of listing it twice; a
  // ninth path pushes out the oldest.
  list.removeAll(path);
  list.prepend(path);
  while (list.size() > kRecentImages) list.removeLast();
  Store().setValue(kRecentKey, list);
}

void ForgetImage(const QString& path) {
  QStringList list = RecentImages();
  if (list.removeAll(path) > 0) Store().setValue(kRecentKey, list);
}

QVariant Remembered(const QString& key, const QVariant& otherwise) { return Store().value(key, otherwise); }

void Remember(const QString& key, const QVariant& value) { Store().setValue(key, value); }

bool IsSystemFolder(const QString& folder) {
  const QFileInfo info(folder);
  // canonicalFilePath follows links, so a link into /usr counts as /usr, but it is empty for a
  // path that does not exist; the absolute path then stands in.
  const QString path =
      QDir::cleanPath(info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath());
  if (QDir(path).isRoot()) return true;
#ifdef _WIN32
  QStringList system;
  for (const char* name : {"SystemRoot", "ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
    const QString value = qEnvironmentVariable(name);
    if (!value.isEmpty()) system << QDir::fromNativeSeparators(value);
  }
  // Both sides are lowered because Windows paths ignore case.
  for (const QString& s : system)
    if (Within(path.toLower(), QDir::cleanPath(s).toLower())) return true;
  return false;
#else
  for (const char* s : {"/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/etc", "/opt", "/var", "/proc",
                        "/sys", "/dev", "/boot", "/run", "/snap", "/Applications", "/System", "/Library"})
    if (Within(path, QString::fromLatin1(s))) return true;
  return false;
#endif
}

QString StartFolder(const QString& remembered, const QString& startedIn, bool fromTerminal, const QString& home) {
  if (!remembered.isEmpty() && QFileInfo(remembered).isDir() && !IsSystemFolder(remembered)) return remembered;
  if (fromTerminal && !startedIn.isEmpty() && QFileInfo(startedIn).isDir() && !IsSystemFolder(startedIn))
    return startedIn;
  return home;
}

// Standard input alone is asked, so piped input gives false even in a terminal.
bool StartedFromTerminal() {
#ifdef _WIN32
  return _isatty(0) != 0;
#else
  return ::isatty(STDIN_FILENO) == 1;
#endif
}

}  // namespace vorlip::ui
