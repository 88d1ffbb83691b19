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

// Toolbar buttons in order; 0 marks a separator.
constexpr int kToolbarLayout[] = {
    cmd::kNewDialog,
    cmd::kLoadDialog,
    cmd::kSaveDialog,
    cmd::kAddToMemory,
    0,
    cmd::kReloadMind,
    cmd::kImport,
    cmd::kAddUpdate,
    0,
    cmd::kEngToRus,
    cmd::kRusToEng,
    0,
    cmd::kGetReply,
    cmd::kUndoLine,
    cmd::kSelfTalk,
    cmd::kReadExternal,
    0,
    cmd::kExternalDlg,
    cmd::kSettings,
    0,
    cmd::kWebPage,
    cmd::kMailAuthor,
    cmd::kHelp,
    cmd::kAbout,
    0,
    cmd::kExit,
};

struct Tip {
    int command;
    const char* text;
};

// The toolbar's tooltips, by command.
constexpr Tip kTips[] = {
    {cmd::kGetReply, "Получить ответ на свою реплику"},
    {cmd::kNewDialog, "Начать новый диалог"},
    {cmd::kUndoLine, "Отменить свою реплику"},
    {cmd::kSettings, "Настроить программу"},
    {cmd::kWebPage, "Тарарун в Интернете"},
    {cmd::kMailAuthor, "Написать автору"},
    {cmd::kAbout, "О программе"},
    {cmd::kAddUpdate, "Добавить обновление базы данных"},
    {cmd::kLoadDialog, "Загрузить диалог из файла"},
    {cmd::kSaveDialog, "Сохранить диалог в файл"},
    {cmd::kAddToMemory, "Добавить диалог в память"},
    {cmd::kRusToEng, "Рус > Eng "},
    {cmd::kEngToRus, "Eng > Рус"},
    {cmd::kReloadMind, "Перезагрузить базу данных"},
    {cmd::kSelfTalk, "Тарарун отвечает сам себе"},
    {cmd::kExternalDlg, "Настроить &внешний ввод и вывод реплик"},
    {cmd::kReadExternal, "Прочитать реплику из файла"},
    {cmd::kImport, "Импортировать диалоги Colloquixа"},
    {cmd::kExit, "Выход"},
    {cmd::kHelp, "Справка программы"},
};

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

QAction* CChatDlg::MakeAction(int command, const char* text, const QKeySequence& key) {
    auto* a = new QAction(QString::fromUtf8(text), this);
    a->setObjectName(QStringLiteral("cmd%1").arg(command));
    a->setIconVisibleInMenu(false);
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

    QMenu* dialog = bar->addMenu(QStringLiteral("&Диалог"));
    dialog->addAction(
        MakeAction(cmd::kNewDialog, "&Новый диалог\tCtrl + N", QKeySequence(Qt::CTRL | Qt::Key_N)));
    dialog->addAction(MakeAction(cmd::kLoadDialog, "&Загрузить диалог...\tCtrl + L",
                                 QKeySequence(Qt::CTRL | Qt::Key_L)));
    dialog->addAction(MakeAction(cmd::kSaveDialog, "&Сохранить диалог...\tCtrl + S",
                                 QKeySequence(Qt::CTRL | Qt::Key_S)));
    dialog->addSeparator();
    dialog->addAction(MakeAction(cmd::kAddToMemory, "&Добавить диалог в память\tCtrl + A",
                                 QKeySequence(Qt::CTRL | Qt::Key_A)));
    dialog->addSeparator();
    dialog->addAction(MakeAction(cmd::kCancel, "В&ыход\tEsc", QKeySequence(Qt::Key_Escape)));

    QMenu* memory = bar->addMenu(QStringLiteral("&Память"));
    memory->addAction(
        MakeAction(cmd::kReloadMind, "Пере&загрузить базу данных\tF5", QKeySequence(Qt::Key_F5)));
    memory->addSeparator();
    memory->addAction(MakeAction(cmd::kImport, "Импорт диалогов Colloquixа...\tAlt+C",
                                 QKeySequence(Qt::ALT | Qt::Key_C)));
    memory->addAction(
        MakeAction(cmd::kAddUpdate, "Добавить &обновление...\tF6", QKeySequence(Qt::Key_F6)));

    QMenu* actions = bar->addMenu(QStringLiteral("Д&ействия"));
    actions->addAction(MakeAction(cmd::kGetReply, "Получить &ответ\tEnter"));
    actions->addAction(
        MakeAction(cmd::kSelfTalk, "Ра&зговор с самим собой\tF9", QKeySequence(Qt::Key_F9)));
    actions->addSeparator();
    actions->addAction(MakeAction(cmd::kCopyLine, "&Копировать реплику\tCtrl+C",
                                  QKeySequence(Qt::CTRL | Qt::Key_C)));
    actions->addAction(MakeAction(cmd::kUndoLine, "От&менить свою реплику\tCtrl + Z",
                                  QKeySequence(Qt::CTRL | Qt::Key_Z)));
    actions->addSeparator();
    actions->addAction(MakeAction(cmd::kReadExternal, "&Прочитать реплику из файла\tF4",
                                  QKeySequence(Qt::Key_F4)));
    actions->addAction(MakeAction(cmd::kExternalDlg, "&Внешний ввод и вывод реплик...\tCtrl+E",
                                  QKeySequence(Qt::CTRL | Qt::Key_E)));
    actions->addSeparator();
    actions->addAction(MakeAction(cmd::kEngToRus, "Eng -> Ру&с\tF7", QKeySequence(Qt::Key_F7)));
    actions->addAction(MakeAction(cmd::kRusToEng, "&Рус -> Eng\tF8", QKeySequence(Qt::Key_F8)));
    actions->addSeparator();
    actions->addAction(
        MakeAction(cmd::kSettings, "Настро&йки...\tCtrl + P", QKeySequence(Qt::CTRL | Qt::Key_P)));

    QMenu* help = bar->addMenu(QStringLiteral("&?"));
    help->addAction(MakeAction(cmd::kHelp, "С&правка\tF1", QKeySequence(Qt::Key_F1)));
    help->addSeparator();
    help->addAction(
        MakeAction(cmd::kWebPage, "&Сайт программы\tCtrl + W", QKeySequence(Qt::CTRL | Qt::Key_W)));
    help->addAction(MakeAction(cmd::kMailAuthor, "Написать &автору\tCtrl+ M",
                               QKeySequence(Qt::CTRL | Qt::Key_M)));
    help->addSeparator();
    help->addAction(
        MakeAction(cmd::kAbout, "&О программе...\tCtrl + F1", QKeySequence(Qt::CTRL | Qt::Key_F1)));

    // The toolbar's exit button: the framework's exit command, not in the menu.
    MakeAction(cmd::kExit, "Выход");
}

void CChatDlg::BuildToolBar() {
    toolBar_ = new QToolBar(client_);
    toolBar_->setObjectName(QStringLiteral("toolBar"));
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setIconSize(QSize(16, 16));
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);

    const QPixmap strip = ToolbarImages();
    int image = 0;
    for (int command : kToolbarLayout) {
        if (command == 0) {
            toolBar_->addSeparator();
            continue;
        }
        QAction* a = actions_.at(command);
        a->setIcon(QIcon(strip.copy(image * 16, 0, 16, 16)));
        ++image;
        toolBar_->addAction(a);
    }
    for (const Tip& tip : kTips) {
        actions_.at(tip.command)->setToolTip(TooltipText(tip.text));
    }
    toolBar_->move(0, 0);
}

QAction* CChatDlg::action(int command) const {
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

void CChatDlg::RunCommand(int command) {
    if (shell_->ended()) {
        return;
    }
    ChatSession& s = *session_;
    switch (command) {
        case cmd::kGetReply:
            s.OnGetReply();
            break;
        case cmd::kCancel:
        case cmd::kExit:
            close();
            break;
        case cmd::kNewDialog:
            s.OnNewDialog();
            break;
        case cmd::kLoadDialog:
            s.OnLoadDialog();
            break;
        case cmd::kSaveDialog:
            s.OnSaveDialog();
            break;
        case cmd::kAddToMemory:
            s.OnAddDialogToMemory();
            break;
        case cmd::kReloadMind:
            s.OnReloadMind();
            break;
        case cmd::kImport:
            s.OnImportDialogs();
            break;
        case cmd::kAddUpdate:
            s.OnAddUpdate();
            break;
        case cmd::kSelfTalk:
            s.SelfTalkStep();
            break;
        case cmd::kCopyLine:
            s.OnCopyLine();
            break;
        case cmd::kUndoLine:
            s.OnUndoLine();
            break;
        case cmd::kReadExternal:
            s.OnReadExternal();
            break;
        case cmd::kExternalDlg: {
            CExternalDlg dlg(s.settings(), this);
            dlg.exec();
            break;
        }
        case cmd::kEngToRus:
            s.OnEngToRus();
            break;
        case cmd::kRusToEng:
            s.OnRusToEng();
            break;
        case cmd::kSettings: {
            CSettingsDlg dlg(s, this);
            dlg.exec();
            break;
        }
        case cmd::kHelp:
            shell_->OpenHelp();
            break;
        case cmd::kWebPage:
            OpenLink(WebPageUrl());
            break;
        case cmd::kMailAuthor:
            WriteMail();
            break;
        case cmd::kAbout: {
            CAboutDlg dlg(this, QString::fromStdString(DescribeAppPaths(s.paths())));
            dlg.exec();
            break;
        }
        default:
            break;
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
    const QString address =
        QString::fromStdString(Cp1251ToUtf8(Get(session_->settings(), keys::kMail))).trimmed();
    if (address.isEmpty()) {
        shell_->MessageBox(Cp("Адрес для письма не задан. Укажите его в файле настроек ") +
                               PathToCp1251(session_->settings().file()) +
                               Cp(": ключ Mail в разделе [Basic]."),
                           BoxIcon::Information);
        return;
    }
    if (!QDesktopServices::openUrl(MailUrl(address))) {
        shell_->MessageBox(Cp("Не удалось открыть почтовую программу. Напишите письмо по адресу ") +
                               Utf8ToCp1251(address.toStdString()) + ".",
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
            RunCommand(cmd::kSelfTalk);
            return true;
        }
        return false;
    }
    if (list_ != nullptr && watched == list_->viewport() &&
        event->type() == QEvent::MouseButtonDblClick) {
        // A double click on the transcript copies the selected line; the first
        // click of the pair has selected it already.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            RunCommand(cmd::kCopyLine);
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
                RunCommand(cmd::kGetReply);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace tn3::gui
