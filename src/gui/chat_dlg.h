// CChatDlg: the main window of the desktop program.
//
// A front-end of tn3::ChatSession and nothing more: it draws the transcript
// and the input field, offers the menu bar, the accelerators and the toolbar,
// and turns each of them into one call of a session handler (or opens one of
// the dialogs). The window owns the session and the Qt Shell the session talks
// through.
//
// Contract:
// - Start() runs the session's start (a missing mind file ends it) and then
//   restores the saved window metrics; ShowRestored() shows the window in the
//   saved show state. Metrics are written on every move, resize and change of
//   state after Start().
// - The client area (below the menu bar) holds the toolbar at its top, the
//   transcript at 12,35 sized W-24 x H-68 and the input field at 12,H-33 sized
//   W-24 x 20; negative sizes count as 0.
// - Esc, the Exit item, the toolbar's exit button and the close box run the
//   session's close sequence; the window closes (and finished() is emitted)
//   once the session has ended the main window.
// - Every accelerator works while the focus is in the input field or the list,
//   even where the field has a key of its own (Ctrl+C runs copy-line).
#pragma once

#include <QMainWindow>
#include <filesystem>
#include <map>
#include <memory>

#include "app/chat_session.h"
#include "app/commands.h"
#include "color_list_box.h"
#include "qt_shell.h"

class QAction;
class QLineEdit;
class QToolBar;

namespace tn3::gui {

class CChatDlg : public QMainWindow {
    Q_OBJECT
  public:
    // exeDir: the folder of tn3.ini and the default mind file. asker: who answers
    // message boxes and file dialogs (null: the real boxes); it must outlive the window.
    explicit CChatDlg(std::filesystem::path exeDir, Asker* asker = nullptr,
                      Env& env = Env::Default());
    // The same with the folders AppPaths chose (portable or installed).
    explicit CChatDlg(AppPaths paths, Asker* asker = nullptr, Env& env = Env::Default());
    ~CChatDlg() override;

    // The session's start, then the saved metrics. False when the session
    // closed during start (the program ends without showing the window).
    bool Start();
    // Shows the window in the restored show state (hidden, normal, minimised, maximised).
    void ShowRestored();

    // Runs one command, as the menu, a key or the toolbar does.
    void RunCommand(CommandId command);

    ChatSession& session() { return *session_; }
    QtShell& shell() { return *shell_; }
    QWidget* client() const { return client_; }
    QLineEdit* input() const { return input_; }
    CColorListBox* transcriptView() const { return list_; }
    QToolBar* toolBar() const { return toolBar_; }
    // The action of a command (menu item, accelerator, toolbar button); null if none.
    QAction* action(CommandId command) const;

  signals:
    // The close sequence has run and the window closed.
    void finished();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildMenu();
    void BuildToolBar();
    QAction* MakeAction(const CommandRow& row);
    // The window's own part of a command that has no session handler; false if none.
    bool RunWindowCommand(CommandId command);
    void LayoutControls();
    void SaveWindowMetrics();
    void RestoreWindowMetrics();
    void OpenLink(const QUrl& url);
    // The mail command: a new mail to [Basic] Mail, or a message saying why not.
    void WriteMail();

    std::unique_ptr<Asker> ownAsker_;
    std::unique_ptr<QtShell> shell_;
    std::unique_ptr<ChatSession> session_;
    QWidget* client_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QLineEdit* input_ = nullptr;
    CColorListBox* list_ = nullptr;
    std::map<CommandId, QAction*> actions_;
    QList<QKeySequence> accelerators_;
    bool initDone_ = false;
    bool finished_ = false;
    int showCmd_ = 1;
};

}  // namespace tn3::gui
