#include "chat_dlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

#include "about_dlg.h"
#include "art.h"
#include "external_dlg.h"
#include "help.h"
#include "settings/keys.h"
#include "settings_dlg.h"
#include "text/cp1251.h"

namespace tn3::gui {

namespace {

// The client area the window opens with when no metrics are saved (the
// dialog template's 318 x 201 units in a small sans-serif font, plus the toolbar).
constexpr int kDefaultClientWidth = 556;
constexpr int kDefaultClientHeight = 352;
// The smallest client area keeps the input field, four transcript lines and
// the first buttons of the toolbar.
constexpr int kMinClientWidth = 320;
constexpr int kMinTranscriptLines = 4;
// Client height that is not the transcript: the toolbar above, the input field below.
constexpr int kClientAroundList = 68;

// The key sequence of a portable key description.
QKeySequence KeySequence(const KeyChord& chord) {
    if (chord.empty()) {
        return {};
    }
    int key = chord.key;
    if (chord.key == KeyChord::kEscape) {
        key = Qt::Key_Escape;
    } else if (chord.key >= KeyChord::kF1) {
        key = Qt::Key_F1 + (chord.key - KeyChord::kF1);
    }
    Qt::KeyboardModifiers mods;
    if (chord.modifiers & KeyChord::kCtrl) {
        mods |= Qt::ControlModifier;
    }
    if (chord.modifiers & KeyChord::kAlt) {
        mods |= Qt::AltModifier;
    }
    return QKeySequence(QKeyCombination(mods, static_cast<Qt::Key>(key)));
}

// A tooltip shows its text with the mnemonic marks taken out ("&&" shows one "&").
QString TooltipText(const char* text) {
    const QString s = QString::fromUtf8(text);
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&') && i + 1 < s.size()) {
            ++i;
        }
        out += s[i];
    }
    return out;
}

// The window icon: "tn3.ico" from the current directory when it loads, else ours.
QIcon WindowIcon() {
    QImageReader reader(QStringLiteral("tn3.ico"));
    if (reader.canRead()) {
        QIcon icon(QStringLiteral("tn3.ico"));
        if (!icon.isNull() && !icon.availableSizes().isEmpty()) {
            return icon;
        }
    }
    return AppIcon();
}

// The toolbar's image strip: "tn3.bmp" from the current directory when it loads, else ours.
QPixmap ToolbarImages() {
    QPixmap bmp;
    if (bmp.load(QStringLiteral("tn3.bmp")) && !bmp.isNull()) {
        return bmp;
    }
    return ToolbarStrip();
}

}  // namespace

CChatDlg::CChatDlg(std::filesystem::path exeDir, Asker* asker, Env& env)
    : CChatDlg(AppPaths::Portable(exeDir), asker, env) {}

CChatDlg::CChatDlg(AppPaths paths, Asker* asker, Env& env) {
    setObjectName(QStringLiteral("CChatDlg"));
    setWindowTitle(QString::fromLatin1(kAppCaption));
    setWindowIcon(WindowIcon());

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    setCentralWidget(client_);

    // The input field comes first so that it has the focus after start.
    input_ = new QLineEdit(client_);
    input_->setObjectName(QStringLiteral("input"));

    if (asker == nullptr) {
        ownAsker_ = std::make_unique<DialogAsker>();
        asker = ownAsker_.get();
    }
    shell_ = std::make_unique<QtShell>(this, input_, asker);
    session_ = std::make_unique<ChatSession>(*shell_, std::move(paths), env);
    shell_->SetSession(session_.get());

    list_ = new CColorListBox(session_->transcript(), client_);
    list_->setObjectName(QStringLiteral("transcript"));
    shell_->SetTranscriptWidget(list_);
    setTabOrder(input_, list_);

    BuildMenu();
    BuildToolBar();

    input_->installEventFilter(this);
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    client_->installEventFilter(this);

    // The session ends the main window from its close sequence, which may run
    // inside another handler (a missing mind file, Esc): close once it returns.
    connect(shell_.get(), &QtShell::mainWindowEnded, this,
            [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); });

    // The template's place: the top-left corner of the screen.
    resize(kDefaultClientWidth, kDefaultClientHeight + menuBar()->sizeHint().height());
    const int listHeight =
        kMinTranscriptLines * ColourLineDelegate::LineHeight(list_->fontMetrics()) +
        2 * (list_->frameWidth() + CColorListBox::kPadding);
    setMinimumSize(kMinClientWidth,
                   menuBar()->sizeHint().height() + kClientAroundList + listHeight);
    move(0, 0);
    LayoutControls();
    input_->setFocus();
}

CChatDlg::~CChatDlg() {
    shell_->SetSession(nullptr);
    input_->removeEventFilter(this);
    list_->removeEventFilter(this);
    list_->viewport()->removeEventFilter(this);
    client_->removeEventFilter(this);
    // The list observes the session's transcript: it goes before the session.
    QWidget* client = client_;
    client_ = nullptr;
    list_ = nullptr;
    input_ = nullptr;
    delete client;
}

QAction* CChatDlg::MakeAction(const CommandRow& row) {
    const CommandId command = row.id;
    auto* a = new QAction(QString::fromUtf8(row.menuText), this);
    a->setObjectName(QStringLiteral("cmd%1").arg(static_cast<int>(command)));
    a->setIconVisibleInMenu(false);
    const QKeySequence key = KeySequence(row.key);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        accelerators_ << key;
    }
    connect(a, &QAction::triggered, this, [this, command] { RunCommand(command); });
    actions_[command] = a;
    addAction(a);
    return a;
}

void CChatDlg::BuildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    std::map<Menu, QMenu*> menus;
    for (Menu m : {Menu::kDialog, Menu::kMemory, Menu::kActions, Menu::kHelp}) {
        menus[m] = bar->addMenu(QString::fromUtf8(MenuTitle(m)));
    }
    for (const CommandRow& row : CommandTable()) {
        if (row.menu == Menu::kNone && row.toolbarPlace == 0) {
            continue;  // the console's own
        }
        QAction* a = MakeAction(row);
        if (row.menu == Menu::kNone) {
            continue;
        }
        QMenu* menu = menus.at(row.menu);
        if (row.menuBreak) {
            menu->addSeparator();
        }
        menu->addAction(a);
    }
}

void CChatDlg::BuildToolBar() {
    toolBar_ = new QToolBar(client_);
    toolBar_->setObjectName(QStringLiteral("toolBar"));
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setIconSize(QSize(16, 16));
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);

    const QPixmap strip = ToolbarImages();
    for (const CommandRow* row : ToolbarRows()) {
        if (row->toolbarBreak) {
            toolBar_->addSeparator();
        }
        QAction* a = actions_.at(row->id);
        a->setIcon(QIcon(strip.copy((row->toolbarPlace - 1) * 16, 0, 16, 16)));
        a->setToolTip(TooltipText(row->tooltip));
        toolBar_->addAction(a);
    }
    toolBar_->move(0, 0);
}

QAction* CChatDlg::action(CommandId command) const {
    auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

bool CChatDlg::Start() {
    const bool running = session_->Start();
    if (running && !shell_->ended()) {
        RestoreWindowMetrics();
        initDone_ = true;
    }
    input_->setFocus();
    return running && !shell_->ended();
}

void CChatDlg::ShowRestored() {
    switch (showCmd_) {
        case 0:
            // Saved hidden: the window stays hidden until the idle timer brings it back.
            break;
        case 2:
            showMinimized();
            break;
        case 3:
            showMaximized();
            break;
        default:
            show();
            break;
    }
}

void CChatDlg::RunCommand(CommandId command) {
    if (shell_->ended() || RunWindowCommand(command)) {
        return;
    }
    const CommandRow* row = FindCommand(command);
    if (row != nullptr && row->handler != nullptr) {
        (session_.get()->*(row->handler))();
    }
}

bool CChatDlg::RunWindowCommand(CommandId command) {
    ChatSession& s = *session_;
    switch (command) {
        case CommandId::kCancel:
        case CommandId::kExit:
            // The close sequence runs from the close event, as the close box does.
            close();
            return true;
        case CommandId::kExternalDlg: {
            CExternalDlg dlg(s.settings(), this);
            dlg.exec();
            return true;
        }
        case CommandId::kSettings: {
            CSettingsDlg dlg(s, this);
            dlg.exec();
            return true;
        }
        case CommandId::kHelp:
            shell_->OpenHelp();
            return true;
        case CommandId::kWebPage:
            OpenLink(WebPageUrl());
            return true;
        case CommandId::kMailAuthor:
            WriteMail();
            return true;
        case CommandId::kAbout: {
            CAboutDlg dlg(this, QString::fromStdString(DescribeAppPaths(s.paths())));
            dlg.exec();
            return true;
        }
        default:
            return false;
    }
}

void CChatDlg::OpenLink(const QUrl& url) {
    // The program has no public web page: an empty address opens the bundled
    // help instead. Silent on failure, as the desktop's opener may be missing.
    if (url.isEmpty()) {
        ShowHelp(this);
        return;
    }
    if (url.isValid()) {
        QDesktopServices::openUrl(url);
    }
}

void CChatDlg::WriteMail() {
    // The address is the user's own setting; the program has none of its
    // own. Either way the user learns what happened.
    const QString address = FromCp(Get(session_->settings(), keys::kMail)).trimmed();
    if (address.isEmpty()) {
        shell_->MessageBox(Cp("Адрес для письма не задан. Укажите его в файле настроек ") +
                               PathToCp1251(session_->settings().file()) +
                               Cp(": ключ Mail в разделе [Basic]."),
                           BoxIcon::Information);
        return;
    }
    if (!QDesktopServices::openUrl(MailUrl(address))) {
        shell_->MessageBox(Cp("Не удалось открыть почтовую программу. Напишите письмо по адресу ") +
                               ToCp(address) + ".",
                           BoxIcon::Exclamation);
    }
}

void CChatDlg::closeEvent(QCloseEvent* event) {
    if (!shell_->ended() && session_->replying()) {
        // A reply is being searched for (its event loop brought this close):
        // it is stopped, and the close sequence runs once the search has
        // returned, in a moment.
        session_->RequestStop();
        event->ignore();
        QTimer::singleShot(20, this, [this] { close(); });
        return;
    }
    if (!shell_->ended()) {
        // The close sequence: offer the dialog, save the knowledge base, the
        // chat log, stop the timers; it ends the main window.
        session_->OnCancel();
    }
    if (!shell_->ended()) {
        event->ignore();
        return;
    }
    event->accept();
    QMainWindow::closeEvent(event);
    if (!finished_) {
        finished_ = true;
        emit finished();
    }
}

void CChatDlg::LayoutControls() {
    if (client_ == nullptr) {
        return;
    }
    const int w = client_->width();
    const int h = client_->height();
    toolBar_->setGeometry(0, 0, std::max(0, w), toolBar_->sizeHint().height());
    list_->setGeometry(12, 35, std::max(0, w - 24), std::max(0, h - kClientAroundList));
    input_->setGeometry(12, h - 33, std::max(0, w - 24), 20);
}

void CChatDlg::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    SaveWindowMetrics();
}

void CChatDlg::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    SaveWindowMetrics();
}

void CChatDlg::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        SaveWindowMetrics();
    }
}

void CChatDlg::SaveWindowMetrics() {
    if (!initDone_ || shell_->ended()) {
        return;
    }
    QRect normal = normalGeometry();
    if (!normal.isValid()) {
        normal = geometry();
    }
    int showCmd = 1;
    if (isMinimized()) {
        showCmd = 2;
    } else if (isMaximized()) {
        showCmd = 3;
    }
    SettingsStore& s = session_->settings();
    Put(s, keys::kLeft, normal.left());
    Put(s, keys::kTop, normal.top());
    Put(s, keys::kRight, normal.left() + normal.width());
    Put(s, keys::kBottom, normal.top() + normal.height());
    Put(s, keys::kShowCmd, showCmd);
}

void CChatDlg::RestoreWindowMetrics() {
    const SettingsStore& s = session_->settings();
    const int left = Get(s, keys::kLeft);
    const int top = Get(s, keys::kTop);
    if (left == top) {
        return;
    }
    const int right = Get(s, keys::kRight);
    const int bottom = Get(s, keys::kBottom);
    if (right == bottom) {
        return;
    }
    const int showCmd = Get(s, keys::kShowCmd);
    if (showCmd > 3 || showCmd < 0) {
        return;
    }
    setGeometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
    showCmd_ = showCmd;
}

bool CChatDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) {
        LayoutControls();
        return false;
    }
    if (watched == client_ && event->type() == QEvent::MouseButtonDblClick) {
        // A right-button double click on the window: the bot answers its own line.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            RunCommand(CommandId::kSelfTalk);
            return true;
        }
        return false;
    }
    if (list_ != nullptr && watched == list_->viewport() &&
        event->type() == QEvent::MouseButtonDblClick) {
        // A double click on the transcript copies the selected line; the first
        // click of the pair has selected it already.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            RunCommand(CommandId::kCopyLine);
        }
        return false;
    }
    if (watched == input_ || watched == list_) {
        if (event->type() == QEvent::ShortcutOverride) {
            // The field would keep keys such as Ctrl+C, Ctrl+A, Ctrl+Z for itself;
            // the window's accelerators win over them.
            auto* key = static_cast<QKeyEvent*>(event);
            const QKeySequence seq(key->keyCombination());
            if (accelerators_.contains(seq)) {
                event->ignore();
                return true;
            }
        }
        if (event->type() == QEvent::KeyPress) {
            // Enter sends the line wherever the focus is, as a dialog's default button.
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                RunCommand(CommandId::kGetReply);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace tn3::gui
