// Help and links of the desktop program.
//
// ShowHelp opens "tn3.chm" from the current directory with the desktop's
// default program when that file exists; otherwise it shows the program's own
// help window (non-modal, objectName "helpWindow", one at a time): how to
// talk to the bot, how to teach it with "**", every command and key, and the
// mind file format for authors of knowledge bases.
//
// The program has no public web page and no published mail address, so the
// links say only what is true: WebPageUrl() is empty, and the caller then
// shows the bundled help with ShowHelp; MailUrl() is a "mailto:" link to the
// address the user set ([Basic] Mail; none by default) with the subject
// "Tararun 3.0b", which opens a new mail in the user's mail program.
#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace tn3::gui {

// The help file looked up in the current directory.
inline constexpr const char* kHelpFileName = "tn3.chm";

void ShowHelp(QWidget* parent);

// The text of the program's own help window (HTML).
QString HelpHtml();

QUrl WebPageUrl();
QUrl MailUrl(const QString& address = {});

}  // namespace tn3::gui
