/*
 * Bridges the chat session's Shell interface to Qt Widgets. QtShell turns each call into work on
 * the main window, its input field and the transcript view, converting Windows-1251 text with
 * FromCp and ToCp at every boundary. Questions to the user go through the Asker it was given;
 * DialogAsker answers them with real QMessageBox and QFileDialog boxes, and file requests pass
 * through QtFilterFromWindows first. Timers are QTimers kept per id in timers_, and their ticks go
 * to the session set by SetSession. EndMainWindow latches ended_, which stops the timers and
 * blocks new ones, and RunLong runs a job on a worker thread while a local event loop keeps the
 * window painting.
 */
#include "qt_shell.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <exception>
#include <thread>

#include "app/chat_session.h"
#include "art.h"
#include "help.h"
#include "text/cp1251.h"

namespace tn3::gui {

QString FromCp(const std::string& cp1251) {
    return QString::fromStdString(Cp1251ToUtf8(cp1251));
}

std::string ToCp(const QString& text) {
    return Utf8ToCp1251(text.toStdString());
}

QString ChooseFileToOpen(QWidget* parent, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

QString QtFilterFromWindows(const QString& filter) {
    // Pairs of description and pattern list, separated by "|"; "||" ends the filter.
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are read in pairs, and an unpaired last part is dropped. Example: "Text
    // (*.txt)|*.txt;*.log|All|*.*||" splits into six parts; pair 0 gives "Text (*.txt *.log)",
    // pair 2 gives "All (*)", and the empty pair from "||" is skipped, so the result is "Text
    // (*.txt *.log);;All (*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        // Qt reads the patterns from the last parentheses of the text, so a
        // pattern list the description shows ("Все файлы (*.*)") gives way to ours.
        if (desc.endsWith(QLatin1Char(')')) && desc.lastIndexOf(QLatin1Char('(')) > 0) {
            // The test needs the "(" past position 0, so a description that starts with "(" is
            // kept as it stands.
            desc = desc.left(desc.lastIndexOf(QLatin1Char('('))).trimmed();
        }
        QStringList patterns;
        for (const QString& pat : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString p = pat.trimmed();
            if (p.isEmpty()) {
                continue;
            }
            // "*.*" means every file on Windows; a file without a dot must match too.
            patterns << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
        }
        if (desc.isEmpty() && patterns.isEmpty()) {
            continue;
        }
        // A description with no patterns still gets "*", so its entry shows every file.
        if (patterns.isEmpty()) {
            patterns << QStringLiteral("*");
        }
        out << QStringLiteral("%1 (%2)").arg(desc, patterns.join(QLatin1Char(' ')));
    }
    return out.join(QStringLiteral(";;"));
}

// ---- the real boxes ----

void DialogAsker::Message(QWidget* parent, const QString& caption, const QString& text, Icon icon) {
    QMessageBox box(icon == Icon::Information ? QMessageBox::Information : QMessageBox::Warning,
                    caption, text, QMessageBox::Ok, parent);
    box.exec();
}

bool DialogAsker::YesNo(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    // Enter answers Yes; any outcome other than Yes returns false.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

namespace {

std::optional<QString> RunFileDialog(QWidget* parent, const Asker::FileRequest& request,
                                     bool save) {
    // Starts in the process's current directory, with the filter already in Qt form.
    QFileDialog dlg(parent, QString(), QDir::currentPath(), request.filter);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving always allows a new name; opening demands an existing file only when mustExist is
    // set.
    dlg.setFileMode(save ? QFileDialog::AnyFile
                         : (request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    if (!request.defaultSuffix.isEmpty()) {
        dlg.setDefaultSuffix(request.defaultSuffix);
    }
    if (save && !request.overwritePrompt) {
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // Whatever form the dialog reports, the chosen name is returned as an absolute path.
    return QFileInfo(dlg.selectedFiles().constFirst()).absoluteFilePath();
}

}  // namespace

std::optional<QString> DialogAsker::OpenFile(QWidget* parent, const FileRequest& request) {
    return RunFileDialog(parent, request, false);
}

std::optional<QString> DialogAsker::SaveFile(QWidget* parent, const FileRequest& request) {
    return RunFileDialog(parent, request, true);
}

// ---- the shell ----

QtShell::QtShell(QMainWindow* window, QLineEdit* input, Asker* asker)
    : window_(window), input_(input), asker_(asker) {}

QtShell::~QtShell() {
    // Pops the one cursor UpdateCursor may have pushed, so none outlives the shell.
    if (cursorOverridden_) {
        QApplication::restoreOverrideCursor();
    }
}

std::map<int, int> QtShell::RunningTimers() const {
    std::map<int, int> running;
    for (const auto& [id, timer] : timers_) {
        // Stopped timers stay in timers_ for reuse but are left out here.
        if (timer->isActive()) {
            running[id] = timer->interval();
        }
    }
    return running;
}

std::string QtShell::GetInputText() {
    return UserLineToCp1251(input_->text().toStdString());
}

void QtShell::SetInputText(const std::string& text) {
    input_->setText(FromCp(text));
}

void QtShell::SetCaption(const std::string& text) {
    window_->setWindowTitle(FromCp(text));
}

QWidget* QtShell::PaneWidget(Pane pane) const {
    switch (pane) {
        case Pane::Transcript:
            return transcript_;
        case Pane::Input:
            return input_;
        case Pane::Window:
            break;
    }
    // Pane::Window, and any value the switch does not name, falls through to the main window.
    // Before SetTranscriptWidget the transcript pane is null, so IsVisible reports false and
    // SetVisible does nothing.
    return window_;
}

bool QtShell::IsVisible(Pane pane) {
    // A control counts as visible by its own state, whether or not the window shows.
    QWidget* w = PaneWidget(pane);
    return w != nullptr && !w->isHidden();
}

void QtShell::SetVisible(Pane pane, bool visible) {
    if (QWidget* w = PaneWidget(pane)) {
        w->setVisible(visible);
    }
}

void QtShell::MoveWindow(int x, int y) {
    window_->move(x, y);
}

void QtShell::MessageBox(const std::string& text, BoxIcon icon) {
    asker_->Message(
        window_, QString::fromLatin1(kAppCaption), FromCp(text),
        icon == BoxIcon::Information ? Asker::Icon::Information : Asker::Icon::Exclamation);
}

bool QtShell::AskYesNo(const std::string& text) {
    return asker_->YesNo(window_, QString::fromLatin1(kAppCaption), FromCp(text));
}

void QtShell::AppMessageBox(const std::string& text) {
    // The application's title: the executable's base name.
    QString title = QCoreApplication::applicationName();
    // Falls back to "tn3" when the application has no name set.
    if (title.isEmpty()) {
        title = QStringLiteral("tn3");
    }
    asker_->Message(window_, title, FromCp(text), Asker::Icon::Exclamation);
}

Asker::FileRequest QtShell::Request(const FileChoice& choice) const {
    Asker::FileRequest r;
    r.filter = QtFilterFromWindows(FromCp(choice.filter));
    r.defaultSuffix = FromCp(choice.default_ext);
    r.mustExist = choice.must_exist;
    r.overwritePrompt = choice.overwrite_prompt;
    return r;
}

std::optional<std::filesystem::path> QtShell::ChooseOpenFile(const FileChoice& choice) {
    auto path = asker_->OpenFile(window_, Request(choice));
    if (!path) {
        return std::nullopt;
    }
    // QFile::encodeName converts the name to the local file name encoding before the path is built
    // from its bytes.
    return std::filesystem::path(QFile::encodeName(*path).toStdString());
}

std::optional<std::filesystem::path> QtShell::ChooseSaveFile(const FileChoice& choice) {
    auto path = asker_->SaveFile(window_, Request(choice));
    if (!path) {
        return std::nullopt;
    }
    return std::filesystem::path(QFile::encodeName(*path).toStdString());
}

bool QtShell::SetClipboardText(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Reports failure only when Qt has no clipboard.
    if (clipboard == nullptr) {
        return false;
    }
    clipboard->setText(FromCp(text));
    return true;
}

void QtShell::UpdateCursor() {
    // One override at most: the busy cursor wins over the wait cursor.
    if (cursorOverridden_) {
        QApplication::restoreOverrideCursor();
        cursorOverridden_ = false;
    }
    // Example: wait on, then busy on, shows the busy cursor; busy off again brings back the wait
    // cursor, because each call pops first and then pushes at most one.
    if (busy_) {
        QApplication::setOverrideCursor(BusyCursor());
        cursorOverridden_ = true;
    } else if (wait_) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        cursorOverridden_ = true;
    }
}

void QtShell::SetBusyCursor(bool on) {
    busy_ = on;
    UpdateCursor();
}

void QtShell::SetWaitCursor(bool on) {
    wait_ = on;
    UpdateCursor();
}

void QtShell::StartTimer(int id, int period_ms) {
    // After EndMainWindow no timer starts again.
    if (ended_) {
        return;
    }
    QTimer*& timer = timers_[id];
    // One QTimer per id, made on first use and owned by the shell; later calls only restart it
    // with the new period.
    if (timer == nullptr) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] {
            // Checked at each tick, so ticks that arrive after the window ends, or before a
            // session is set, do nothing.
            if (session_ != nullptr && !ended_) {
                session_->OnTimer(id);
            }
        });
    }
    // A negative period is clamped to 0.
    timer->start(period_ms < 0 ? 0 : period_ms);
}

void QtShell::StopTimer(int id) {
    auto it = timers_.find(id);
    // An unknown id is ignored; a stopped timer object stays for a later StartTimer.
    if (it != timers_.end()) {
        it->second->stop();
    }
}

void QtShell::OpenDocument(const std::string& target) {
    // One argument to the desktop's opener: an existing file (relative names from
    // the current directory) opens as a file, anything else as an address.
    // Nothing is run through a shell.
    const QUrl url = QUrl::fromUserInput(FromCp(target), QDir::currentPath());
    // A target that Qt cannot make into a valid URL is dropped without a message.
    if (url.isValid()) {
        QDesktopServices::openUrl(url);
    }
}

void QtShell::PlaySound(const std::string& path) {
    if (!sound_) {
        // One sound object is reused; stopping it first cuts off any sound still playing before
        // the new source is set.
        sound_ = std::make_unique<QSoundEffect>();
    }
    sound_->stop();
    // A relative path is made absolute against the current directory.
    sound_->setSource(QUrl::fromLocalFile(QFileInfo(FromCp(path)).absoluteFilePath()));
    sound_->play();
}

void QtShell::OpenHelp() {
    ShowHelp(window_);
}

void QtShell::EndMainWindow() {
    // Repeated calls do nothing, so mainWindowEnded is emitted once.
    if (ended_) {
        return;
    }
    ended_ = true;
    for (auto& [id, timer] : timers_) {
        timer->stop();
    }
    emit mainWindowEnded();
}

void QtShell::RunLong(const std::function<void()>& work) {
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();  // thrown again on this thread below
        }
        // done is set before the quit is posted; if the job has already finished when the main
        // thread checks it, the loop is never entered.
        done = true;
        // The quit is queued to the main thread, where the loop lives, rather than called from the
        // worker.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Keys and clicks wait until the answer is there; timers, painting and
    // the window system's close request are handled meanwhile.
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Joining after the loop ensures the worker has finished with loop, done and error before they
    // leave scope, and the join makes error safe to read here.
    worker.join();
    if (error)
        std::rethrow_exception(error);
}

}  // namespace tn3::gui
