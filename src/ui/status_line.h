#pragma once
// The line at the foot of the window that says what the last command did:
// how many files an Open listed and, when the analysis stopped or listed
// nothing, why in plain words; where a Copy saved its file, or why not.
// The same words go into the details of the message boxes a command shows.
#include <QLabel>
#include <QString>
#include <string>
#include <vector>

#include "commands/commands.h"

namespace vorlip::ui {

// What an Open did, for the status line.
QString OpenedText(const State& s, const OpenResult& r, const std::vector<Message>& shown);
// Why the image was not listed (fully), in plain words; empty when it was.
QString OpenReasonText(const State& s, const OpenResult& r, const std::vector<Message>& shown);

// What a Copy did: "Saved NAME (N bytes) in FOLDER" or why not.
QString CopiedText(const CopyResult& r, const QString& entry);
// Why a Copy wrote nothing, in plain words; empty when it saved.
QString CopyReasonText(const CopyResult& r);

class StatusLine : public QLabel {
  Q_OBJECT

 public:
  explicit StatusLine(QWidget* parent = nullptr);
  void Say(const QString& text);
  // -v: each text also goes to standard error, a line each.
  void EchoToStandardError(bool echo) { echo_ = echo; }

 private:
  bool echo_ = false;
};

}  // namespace vorlip::ui
