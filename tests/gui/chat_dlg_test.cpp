// The main window over a real chat session: start-up, the menu bar, toolbar
// and accelerators made from the command table, the coloured exchange,
// corrections, undo, the layout rule, the saved window
// metrics and the close sequence.
#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <memory>
#include <vector>

#include "chat_dlg.h"
#include "gui_test_support.h"
#include "settings/keys.h"

using namespace tn3;
using namespace tn3::gui;
using namespace tn3::gui::testing;

namespace {

// Catches links handed to the desktop's opener while it lives.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    UrlCatcher() {
        for (const char* scheme : kSchemes) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
        }
    }
    ~UrlCatcher() override {
        for (const char* scheme : kSchemes) {
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
    }
    QList<QUrl> urls;
  public slots:
    void open(const QUrl& url) { urls << url; }

  private:
    static constexpr const char* kSchemes[] = {"http", "https", "mailto", "file"};
};

}  // namespace

class ChatDlgTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<ProgramDir> dir_;
    std::unique_ptr<ScriptedAsker> asker_;

    // A started, shown and active main window over the scratch folder.
    std::unique_ptr<CChatDlg> Open() {
        auto dlg = std::make_unique<CChatDlg>(dir_->path(), asker_.get());
        if (!dlg->Start()) {
            return nullptr;
        }
        dlg->ShowRestored();
        dlg->activateWindow();
        if (!QTest::qWaitForWindowActive(dlg.get())) {
            return nullptr;
        }
        return dlg;
    }

    // Types a line (set directly: key clicks of Cyrillic letters abort QTest) and presses Enter.
    static void Say(CChatDlg& dlg, const QString& line) {
        dlg.input()->setFocus();
        dlg.input()->setText(line);
        QTest::keyClick(dlg.input(), Qt::Key_Return);
    }

    static QStringList Lines(CChatDlg& dlg) {
        QStringList out;
        auto* model = dlg.transcriptView()->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            out << model->index(i, 0).data().toString();
        }
        return out;
    }

    // Resizes the window so that its client area (below the menu bar) is w x h.
    static void SetClientSize(CChatDlg& dlg, int w, int h) {
        const QSize extra = dlg.size() - dlg.client()->size();
        dlg.resize(w + extra.width(), h + extra.height());
        QCoreApplication::processEvents();
    }

    int Setting(const IntKey& key) {
        SettingsStore s(dir_->path() / "tn3.ini");
        return Get(s, key);
    }

  private slots:
    void init() {
        dir_ = std::make_unique<ProgramDir>();
        QVERIFY(dir_->dir.isValid());
        dir_->WriteMind();
        asker_ = std::make_unique<ScriptedAsker>();
    }

    void cleanup() {
        if (QWidget* w = QApplication::activeModalWidget()) {
            w->close();
        }
        asker_.reset();
        dir_.reset();
    }

    void startsWithoutSettingsFile() {
        auto dlg = Open();
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("TAPAPYH 3.0b"));
        QCOMPARE(dlg->pos(), QPoint(0, 0));
        QCOMPARE(dlg->shell().RunningTimers(), (std::map<int, int>{{1, 5000}, {2, 5000}}));
        QCOMPARE(QApplication::focusWidget(), dlg->input());
        QVERIFY(!dlg->windowIcon().isNull());
        // The toolbar lies above the transcript, which lies above the input field.
        QVERIFY(dlg->toolBar()->geometry().bottom() < dlg->transcriptView()->geometry().top());
        QVERIFY(dlg->transcriptView()->geometry().bottom() < dlg->input()->geometry().top());
        QVERIFY(asker_->messages.empty());
    }

    // The menu bar is the command table's menu rows, menu by menu in the
    // table's order, separators where the rows ask for them; each item is the
    // action of its command.
    void menuBarShowsTheMenuRowsOfTheTable() {
        auto dlg = Open();
        QVERIFY(dlg);
        const QList<QAction*> menus = dlg->menuBar()->actions();
        QCOMPARE(menus.size(), 4);
        const Menu order[] = {Menu::kDialog, Menu::kMemory, Menu::kActions, Menu::kHelp};
        for (int m = 0; m < 4; ++m) {
            QCOMPARE(menus[m]->text(), QString::fromUtf8(MenuTitle(order[m])));
            QList<QAction*> items = menus[m]->menu()->actions();
            for (const CommandRow& row : CommandTable()) {
                if (row.menu != order[m]) {
                    continue;
                }
                QVERIFY2(!items.isEmpty(), row.menuText);
                if (row.menuBreak) {
                    QVERIFY2(items.takeFirst()->isSeparator(), row.menuText);
                }
                QAction* item = items.takeFirst();
                QCOMPARE(item, dlg->action(row.id));
                QCOMPARE(item->text(), QString::fromUtf8(row.menuText));
            }
            QVERIFY(items.isEmpty());
        }
    }

    // The key a menu item shows after its tab is the key that runs it (Enter
    // is the input field's own key, not an accelerator).
    void menuItemsShowTheKeysThatRunThem() {
        auto dlg = Open();
        QVERIFY(dlg);
        for (const CommandRow& row : CommandTable()) {
            if (row.menu == Menu::kNone) {
                continue;
            }
            const QString text = QString::fromUtf8(row.menuText);
            const int tab = text.indexOf(QLatin1Char('\t'));
            QVERIFY2(tab > 0, row.menuText);
            QString shown = text.mid(tab + 1).remove(QLatin1Char(' '));
            const QKeySequence key = dlg->action(row.id)->shortcut();
            if (row.id == CommandId::kGetReply) {
                QCOMPARE(shown, QStringLiteral("Enter"));
                QVERIFY(key.isEmpty());
                continue;
            }
            QCOMPARE(shown, key.toString(QKeySequence::PortableText));
        }
    }

    // The toolbar holds the rows with a place, in the order of their places,
    // each with its own image and its tooltip as shown: the mnemonic mark
    // taken out and every other character kept.
    void toolbarButtonsFollowTheirPlacesWithTooltips() {
        auto dlg = Open();
        QVERIFY(dlg);
        QList<QAction*> shown = dlg->toolBar()->actions();
        const std::vector<const CommandRow*> rows = ToolbarRows();
        QCOMPARE(rows.size(), size_t{20});
        for (const CommandRow* row : rows) {
            if (row->toolbarBreak) {
                QVERIFY2(!shown.isEmpty() && shown.takeFirst()->isSeparator(), row->tooltip);
            }
            QVERIFY2(!shown.isEmpty(), row->tooltip);
            QAction* a = shown.takeFirst();
            QCOMPARE(a, dlg->action(row->id));
            QVERIFY2(!a->icon().isNull(), row->tooltip);
            QString tip = QString::fromUtf8(row->tooltip);
            const int mark = tip.indexOf(QLatin1Char('&'));
            if (mark >= 0) {
                tip.remove(mark, 1);
            }
            QCOMPARE(a->toolTip(), tip);
        }
        QVERIFY(shown.isEmpty());
        // Marks and trailing blanks as the user sees them.
        QCOMPARE(dlg->action(CommandId::kExternalDlg)->toolTip(),
                 QStringLiteral("Настроить внешний ввод и вывод реплик"));
        QCOMPARE(dlg->action(CommandId::kRusToEng)->toolTip(), QStringLiteral("Рус > Eng "));
    }

    void startsWithSettingsFile() {
        dir_->WriteSettings({"[Colors]", "User=255", "Bot=32768", "[WindowMetrics]", "Left=50",
                             "Top=70", "Right=650", "Bottom=470", "ShowCmd=1", "[Memory]",
                             "TimerSpan=7000"});
        auto dlg = Open();
        QVERIFY(dlg);
        QCOMPARE(dlg->geometry(), QRect(50, 70, 600, 400));
        QCOMPARE(dlg->session().userColor(), Colour{255});
        QCOMPARE(dlg->session().botColor(), Colour{32768});
        QCOMPARE(dlg->shell().RunningTimers().at(1), 7000);
    }

    void savedMetricsThatFailTheChecksAreNotApplied_data() {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("bottom");
        QTest::addColumn<QString>("showCmd");
        QTest::newRow("left equals top") << "100"
                                         << "100"
                                         << "700"
                                         << "500"
                                         << "1";
        QTest::newRow("right equals bottom") << "10"
                                             << "20"
                                             << "500"
                                             << "500"
                                             << "1";
        QTest::newRow("show state too large") << "10"
                                              << "20"
                                              << "600"
                                              << "500"
                                              << "4";
        QTest::newRow("negative show state") << "10"
                                             << "20"
                                             << "600"
                                             << "500"
                                             << "-1";
    }

    void savedMetricsThatFailTheChecksAreNotApplied() {
        QFETCH(QString, left);
        QFETCH(QString, top);
        QFETCH(QString, right);
        QFETCH(QString, bottom);
        QFETCH(QString, showCmd);
        dir_->WriteSettings({"[WindowMetrics]", "Left=" + left.toStdString(),
                             "Top=" + top.toStdString(), "Right=" + right.toStdString(),
                             "Bottom=" + bottom.toStdString(), "ShowCmd=" + showCmd.toStdString()});
        auto dlg = Open();
        QVERIFY(dlg);
        QCOMPARE(dlg->pos(), QPoint(0, 0));
        QVERIFY(dlg->width() != right.toInt() - left.toInt());
    }

    void missingMindFileEndsWithOneMessageAndWritesNothing() {
        QFile::remove(dir_->file("mind.dat"));
        CChatDlg dlg(dir_->path(), asker_.get());
        QVERIFY(!dlg.Start());
        QCOMPARE(asker_->messages.size(), size_t{1});
        QCOMPARE(asker_->messages[0].text, QStringLiteral("Файл базы данных не найден!"));
        QCOMPARE(asker_->messages[0].caption, QStringLiteral("TAPAPYH 3.0b"));
        QCOMPARE(asker_->messages[0].icon, Asker::Icon::Exclamation);
        QVERIFY(asker_->questions.empty());
        QCOMPARE(QDir(dir_->dir.path()).entryList(QDir::Files), QStringList());
    }

    void oneExchangeInTwoColours() {
        auto dlg = Open();
        QVERIFY(dlg);
        Say(*dlg, QStringLiteral("Привет"));
        QCOMPARE(Lines(*dlg), (QStringList{"Привет.", "Здравствуй!"}));
        QCOMPARE(dlg->input()->text(), QString());
        auto* model = dlg->transcriptView()->model();
        QCOMPARE(model->index(0, 0).data(TranscriptModel::kColourRole).toUInt(), 0u);
        QCOMPARE(model->index(1, 0).data(TranscriptModel::kColourRole).toUInt(), 0xFF0000u);

        // On screen: the selected bot line lies on blue, the user line has no blue.
        const int selected = dlg->session().transcript().GetCurSel();
        QCOMPARE(dlg->transcriptView()->currentIndex().row(), selected);
        const QImage shot = dlg->transcriptView()->viewport()->grab().toImage();
        auto countBlue = [&](int row) {
            const QRect r = dlg->transcriptView()->visualRect(model->index(row, 0));
            int blue = 0;
            for (int x = r.left(); x <= r.right(); ++x) {
                if (shot.pixelColor(x, r.center().y()) == QColor(0, 0, 255)) {
                    ++blue;
                }
            }
            return blue;
        };
        QCOMPARE(selected, 1);
        QVERIFY(countBlue(1) > 10);
        QCOMPARE(countBlue(0), 0);

        // Enter sends the line with the focus in the list as well.
        dlg->input()->setText(QStringLiteral("Как дела?"));
        dlg->transcriptView()->setFocus();
        QTest::keyClick(dlg->transcriptView(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(Lines(*dlg).mid(2), (QStringList{"Как дела?", "Хорошо."}));
    }

    void correctionReplacesTheBotLine() {
        auto dlg = Open();
        QVERIFY(dlg);
        Say(*dlg, QStringLiteral("Привет"));
        Say(*dlg, QStringLiteral("**Добрый день!"));
        QCOMPARE(Lines(*dlg), (QStringList{"Привет.", "Добрый день!"}));
        auto* model = dlg->transcriptView()->model();
        QCOMPARE(model->index(1, 0).data(TranscriptModel::kColourRole).toUInt(), 0xFF0000u);
    }

    void undoRemovesTheLastExchange() {
        auto dlg = Open();
        QVERIFY(dlg);
        Say(*dlg, QStringLiteral("Привет"));
        Say(*dlg, QStringLiteral("Как дела"));
        QCOMPARE(Lines(*dlg).size(), 4);
        QTest::keyClick(dlg->input(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Lines(*dlg), (QStringList{"Привет.", "Здравствуй!"}));
    }

    void ctrlCInTheInputFieldCopiesTheSelectedLine() {
        auto dlg = Open();
        QVERIFY(dlg);
        Say(*dlg, QStringLiteral("Привет"));
        // The user clicks the first line; the transcript's selection follows.
        auto* view = dlg->transcriptView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(0, 0)).center());
        QCOMPARE(dlg->session().transcript().GetCurSel(), 0);

        QApplication::clipboard()->setText(QStringLiteral("before"));
        dlg->input()->setFocus();
        dlg->input()->setText(QStringLiteral("typed text"));
        dlg->input()->selectAll();
        QTest::keyClick(dlg->input(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Привет."));
        QCOMPARE(dlg->input()->text(), QStringLiteral("typed text"));

        // A double click on a line copies it as well.
        const QPoint second = view->visualRect(view->model()->index(1, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                           view->visualRect(view->model()->index(1, 0)).center());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Здравствуй!"));
    }

    void rightDoubleClickOnTheWindowIsOneSelfTalkStep() {
        dir_->WriteSettings({"[Dialog]", "SelfTalk=1"});
        auto dlg = Open();
        QVERIFY(dlg);
        Say(*dlg, QStringLiteral("Привет"));
        QCOMPARE(Lines(*dlg).size(), 2);
        // The window's own surface: the margin left of the transcript.
        const QPoint margin(4, dlg->client()->height() / 2);
        QVERIFY(dlg->client()->childAt(margin) == nullptr);
        QTest::mouseDClick(dlg->client(), Qt::LeftButton, {}, margin);
        QCOMPARE(Lines(*dlg).size(), 2);
        // The bot's last line is said again as a cue and answered: one line more.
        QTest::mouseDClick(dlg->client(), Qt::RightButton, {}, margin);
        const QStringList lines = Lines(*dlg);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.mid(0, 2), (QStringList{"Привет.", "Здравствуй!"}));
    }

    // Every command with a key, by the key its action holds (Esc, which
    // closes the window, is pressed by the close tests).
    void acceleratorsReachTheirCommands_data() {
        QTest::addColumn<int>("command");
        for (const CommandRow& row : CommandTable()) {
            if (!row.key.empty() && row.id != CommandId::kCancel) {
                QTest::newRow(row.menuText) << int(row.id);
            }
        }
    }

    void acceleratorsReachTheirCommands() {
        QFETCH(int, command);
        UrlCatcher links;
        ModalCloser closer;
        auto dlg = Open();
        QVERIFY(dlg);
        QAction* action = dlg->action(static_cast<CommandId>(command));
        QVERIFY(action);
        const QKeyCombination key = action->shortcut()[0];
        QSignalSpy spy(action, &QAction::triggered);
        // From the input field and from the transcript list alike.
        for (QWidget* target :
             {static_cast<QWidget*>(dlg->input()), static_cast<QWidget*>(dlg->transcriptView())}) {
            // A dialog the first key opened took the activation away.
            dlg->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
            target->setFocus();
            QTest::keyClick(target, key.key(), key.keyboardModifiers());
        }
        QCOMPARE(spy.count(), 2);
    }

    void keysReachTheSessionHandlers() {
        auto dlg = Open();
        QVERIFY(dlg);
        // F7 re-types a line typed in the Latin layout.
        dlg->input()->setText(QStringLiteral("ghbdtn"));
        QTest::keyClick(dlg->input(), Qt::Key_F7);
        QCOMPARE(dlg->input()->text(), QStringLiteral("привет"));
        // Ctrl+L asks for a dialog file (cancelled here); F6 for an update file.
        QTest::keyClick(dlg->input(), Qt::Key_L, Qt::ControlModifier);
        QTest::keyClick(dlg->input(), Qt::Key_F6);
        QCOMPARE(asker_->fileRequests.size(), size_t{2});
        QVERIFY(asker_->fileRequests[0].mustExist);
        QVERIFY(asker_->fileRequests[1].filter.contains(QStringLiteral("(*.bup)")));
    }

    void layoutRuleAt400x300() {
        auto dlg = Open();
        QVERIFY(dlg);
        SetClientSize(*dlg, 400, 300);
        QCOMPARE(dlg->client()->size(), QSize(400, 300));
        QCOMPARE(dlg->transcriptView()->geometry(), QRect(12, 35, 376, 232));
        QCOMPARE(dlg->input()->geometry(), QRect(12, 267, 376, 20));
        // A tiny client area: negative sizes count as 0.
        dlg->setMinimumSize(0, 0);
        dlg->client()->setMinimumSize(0, 0);
        dlg->client()->resize(10, 20);
        QCOMPARE(dlg->transcriptView()->size(), QSize(0, 0));
        QCOMPARE(dlg->input()->geometry(), QRect(12, -13, 0, 20));
    }

    void smallestWindowKeepsTheInputFieldAndFourLines() {
        auto dlg = Open();
        QVERIFY(dlg);
        dlg->resize(120, 90);
        QCoreApplication::processEvents();
        QVERIFY(dlg->width() >= 320);
        CColorListBox* list = dlg->transcriptView();
        QVERIFY(dlg->input()->isVisible());
        QVERIFY(dlg->input()->geometry().bottom() < dlg->client()->height());
        QVERIFY(dlg->input()->geometry().top() > list->geometry().bottom());
        const int line = ColourLineDelegate::LineHeight(list->fontMetrics());
        QVERIFY2(list->viewport()->height() >= 4 * line,
                 qPrintable(QString::number(list->viewport()->height())));
    }

    // The transcript shows where the keyboard is, and its lines keep off the frame.
    void transcriptShowsFocusAndPadding() {
        auto dlg = Open();
        QVERIFY(dlg);
        CColorListBox* list = dlg->transcriptView();
        const QRect viewport = list->viewport()->geometry();
        QVERIFY(viewport.left() >= list->frameWidth() + 2);
        QVERIFY(viewport.top() >= list->frameWidth() + 2);
        // The padding is the list's paper, as the lines' background.
        const QImage whole = list->grab().toImage();
        QCOMPARE(whole.pixelColor(list->frameWidth() + 1, list->height() / 2),
                 list->palette().color(QPalette::Base));

        for (bool withLines : {false, true}) {
            if (withLines) {
                Say(*dlg, QStringLiteral("Привет"));
                dlg->session().transcript().SetCurSel(-1);
                dlg->session().transcript().SetCurSel(0);
            }
            dlg->input()->setFocus();
            QCoreApplication::processEvents();
            const QImage unfocused = list->grab().toImage();
            list->setFocus(Qt::MouseFocusReason);  // a click, not the Tab key
            QCoreApplication::processEvents();
            QVERIFY(list->hasFocus());
            const QImage focused = list->grab().toImage();
            QVERIFY2(focused != unfocused, withLines ? "with lines" : "empty");
            // The frame itself changes, not only a line.
            QVERIFY(focused.pixelColor(0, list->height() / 2) !=
                    unfocused.pixelColor(0, list->height() / 2));
        }
    }

    void mailCommandWritesToTheSetAddressOrSaysWhyNot() {
        // No address set: a message says where to set it, nothing is opened.
        {
            UrlCatcher links;
            auto dlg = Open();
            QVERIFY(dlg);
            dlg->RunCommand(CommandId::kMailAuthor);
            QVERIFY(links.urls.isEmpty());
            QCOMPARE(asker_->messages.size(), size_t{1});
            QVERIFY(asker_->messages[0].text.contains(QStringLiteral("[Basic]")));
            QVERIFY(asker_->messages[0].text.contains(QStringLiteral("Mail")));
            QVERIFY(asker_->messages[0].text.contains(dir_->file("tn3.ini")));
            dlg->close();
        }
        dir_->WriteSettings({"[Basic]", "Mail= author@example.org "});
        asker_->messages.clear();
        {
            UrlCatcher links;
            auto dlg = Open();
            QVERIFY(dlg);
            dlg->RunCommand(CommandId::kMailAuthor);
            QCOMPARE(links.urls.size(), 1);
            QCOMPARE(links.urls[0].scheme(), QStringLiteral("mailto"));
            QCOMPARE(links.urls[0].path(), QStringLiteral("author@example.org"));
            QCOMPARE(links.urls[0].query(QUrl::FullyDecoded),
                     QStringLiteral("subject=Tararun 3.0b"));
            QVERIFY(asker_->messages.empty());
            dlg->close();
        }
        // No mail program answers (offscreen has no opener): told, with the address.
        auto dlg = Open();
        QVERIFY(dlg);
        dlg->RunCommand(CommandId::kMailAuthor);
        QCOMPARE(asker_->messages.size(), size_t{1});
        QVERIFY(asker_->messages[0].text.contains(QStringLiteral("author@example.org")));
        QCOMPARE(asker_->messages[0].icon, Asker::Icon::Exclamation);
    }

    void windowMetricsWrittenOnMoveAndResizeAndRestored() {
        {
            auto dlg = Open();
            QVERIFY(dlg);
            dlg->move(120, 90);
            QCoreApplication::processEvents();
            QCOMPARE(Setting(keys::kLeft), dlg->geometry().left());
            QCOMPARE(Setting(keys::kTop), dlg->geometry().top());
            dlg->resize(500, 420);
            QCoreApplication::processEvents();
            QCOMPARE(Setting(keys::kRight), dlg->geometry().left() + 500);
            QCOMPARE(Setting(keys::kBottom), dlg->geometry().top() + 420);
            QCOMPARE(Setting(keys::kShowCmd), 1);
            dlg->close();
        }
        const QRect saved(Setting(keys::kLeft), Setting(keys::kTop), 500, 420);
        {
            auto dlg = Open();
            QVERIFY(dlg);
            QCOMPARE(dlg->geometry(), saved);
            dlg->showMaximized();
            QCoreApplication::processEvents();
            QCOMPARE(Setting(keys::kShowCmd), 3);
            dlg->close();
        }
        // Closed while maximised: it comes back maximised, with the normal place kept.
        auto dlg = Open();
        QVERIFY(dlg);
        QVERIFY(dlg->isMaximized());
        QCOMPARE(Setting(keys::kLeft), saved.left());
    }

    void idleTicksShowThoughtsAndBringAHiddenWindowBack() {
        WriteCp1251File(dir_->file("mind.dat"), {"Привет.", "Здравствуй!", " <THOUGHT>",
                                                 "Интересно, какая завтра погода."});
        dir_->WriteSettings({"[Memory]", "ThoughtsFreq=1", "[WindowMetrics]", "Left=10", "Top=20",
                             "Right=610", "Bottom=420", "ShowCmd=0"});
        CChatDlg dlg(dir_->path(), asker_.get());
        QVERIFY(dlg.Start());
        dlg.ShowRestored();
        QVERIFY(dlg.isHidden());  // saved hidden: starts hidden
        dlg.input()->setText(QStringLiteral("Привет"));
        dlg.RunCommand(CommandId::kGetReply);
        // Ticks of timer 1 come quickly here; the first brings the window back.
        dlg.shell().StartTimer(kIdleTimer, 10);
        QTRY_VERIFY(dlg.isVisible());
        QTRY_COMPARE(dlg.windowTitle(), QStringLiteral("Интересно, какая завтра погода."));
        QTRY_COMPARE(dlg.windowTitle(), QStringLiteral("TAPAPYH 3.0b"));
        dlg.close();
    }

    void escRunsTheCloseSequenceAndKeepsWhatWasTaught() {
        dir_->WriteSettings({"[Dialog]", "AddToMem=1"});
        auto dlg = Open();
        QVERIFY(dlg);
        QSignalSpy finished(dlg.get(), &CChatDlg::finished);
        Say(*dlg, QStringLiteral("Привет"));
        Say(*dlg, QStringLiteral("**Добрый день!"));
        QTest::keyClick(dlg->input(), Qt::Key_Escape);
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!dlg->isVisible());
        QVERIFY(dlg->shell().RunningTimers().empty());
        QVERIFY(asker_->questions.empty());
        QVERIFY(ReadCp1251File(dir_->file("mind.dat")).contains(QStringLiteral("Добрый день!")));
    }

    void closeBoxAsksToAddTheDialog() {
        dir_->WriteSettings({"[Dialog]", "AddToMem=0"});
        auto dlg = Open();
        QVERIFY(dlg);
        QSignalSpy finished(dlg.get(), &CChatDlg::finished);
        Say(*dlg, QStringLiteral("Привет"));
        asker_->yesNo = {false};
        dlg->close();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(asker_->questions,
                 std::vector<QString>{QStringLiteral("Добавить диалог в базу данных?")});
        QVERIFY(dlg->isHidden());
        // The knowledge base was written back all the same.
        QVERIFY(ReadCp1251File(dir_->file("mind.dat")).contains(QStringLiteral("Здравствуй!")));
    }

    void closingDuringALongReplyStopsItAndKeepsWhatWasTaught() {
        // A knowledge base and a line that together take minutes to answer.
        std::vector<std::string> mind = {"Привет.", "Здравствуй!"};
        for (int i = 0; i < 20000; ++i) {
            mind.push_back(" (слово" + std::to_string(i) + " другое)");
            mind.push_back("Ответ.");
        }
        WriteCp1251File(dir_->file(QStringLiteral("mind.dat")), mind);
        auto dlg = Open();
        QVERIFY(dlg);
        QSignalSpy finished(dlg.get(), &CChatDlg::finished);
        Say(*dlg, QStringLiteral("Кот ест рыбу"));
        Say(*dlg, QStringLiteral("**Мур"));
        QString line;
        for (int i = 0; i < 5000; ++i)
            line += QStringLiteral("Длинная строка номер %1. ").arg(i);
        // The timer fires at the first turn of the event loop, which is the
        // one the window runs while the reply is searched for.
        bool closed = false;
        QTimer::singleShot(0, dlg.get(), [&] {
            closed = true;
            dlg->close();  // the window's close box while the reply is searched for
        });
        Say(*dlg, line);
        QVERIFY(closed);
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!Lines(*dlg).contains(line + "."));
        QVERIFY(ReadCp1251File(dir_->file("mind.dat")).contains(QStringLiteral("Мур.")));
    }
};

QTEST_MAIN(ChatDlgTest)
#include "chat_dlg_test.moc"
