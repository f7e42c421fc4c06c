#pragma once
// What the window remembers between runs: the folder its dialogs last
// confirmed and the images opened last.  Kept with QSettings under the
// program's name.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vorlip::ui {

inline constexpr int kRecentImages = 8;

QString LastFolder();
void RememberFolder(const QString& folder);

// Newest first, at most kRecentImages: images that opened.
QStringList RecentImages();
void RememberImage(const QString& path);
// An image that no longer opens leaves the list.
void ForgetImage(const QString& path);

// Any other choice the window keeps (the save form, the viewer's edge).
QVariant Remembered(const QString& key, const QVariant& otherwise);
void Remember(const QString& key, const QVariant& value);

// The folder the dialogs start in before any has been confirmed in this
// run: the one remembered (when it is still a folder), else the folder the
// program was started in when it was started from a terminal, else `home`;
// never a folder of the system's own.
QString StartFolder(const QString& remembered, const QString& startedIn, bool fromTerminal, const QString& home);

// True for the system's own folders (the root, where programs and their
// libraries and settings lie), where no user keeps images.
bool IsSystemFolder(const QString& folder);

// Whether the program was started from a terminal.
bool StartedFromTerminal();

}  // namespace vorlip::ui
