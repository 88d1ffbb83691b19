// The Qt Shell: filters turned into Qt's form, texts crossing between
// Windows-1251 and Unicode, the opener getting one address, cursors, panes.
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include "gui_test_support.h"
#include "qt_shell.h"

using namespace tn3;
using namespace tn3::gui;

namespace {

// Catches http, https and file addresses for as long as it lives. The constructor registers it for
// each scheme and the destructor removes those handlers, so nothing is launched and later tests
// get the default opener back.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    UrlCatcher() {
        for (const char* scheme : {"http", "https", "file"}) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
        }
    }
    ~UrlCatcher() override {
        for (const char* scheme : {"http", "https", "file"}) {
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
    }
    QList<QUrl> urls;
  public slots:
    void open(const QUrl& url) { urls << url; }
};

}  // namespace

class QtShellTest : public QObject {
    Q_OBJECT

  private slots:
    // Each row pairs a Windows filter (description|pattern pairs ended by "||") with Qt's
    // "description (patterns)" joined by ";;". For example "Тексты|*.txt;*.log" becomes "Тексты
    // (*.txt *.log)". The rows also show that "*.*" turns into "*", that a description already
    // holding its pattern is not doubled, and that missing closing bars are tolerated.
    void filtersInQtForm_data() {
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QString>("qt");
        QTest::newRow("one pair") << "Text files (*.txt)|*.txt||"
                                  << "Text files (*.txt)";
        QTest::newRow("every file") << "Все файлы (*.*)|*.*||"
                                    << "Все файлы (*)";
        QTest::newRow("two pairs, two patterns") << "Обновления|*.bup|Тексты|*.txt;*.log||"
                                                 << "Обновления (*.bup);;Тексты (*.txt *.log)";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("no closing bars") << "Dialogs|*.txt"
                                         << "Dialogs (*.txt)";
    }

    void filtersInQtForm() {
        QFETCH(QString, windows);
        QFETCH(QString, qt);
        QCOMPARE(QtFilterFromWindows(windows), qt);
    }

    // One shell sits over a main window, a line edit and a plain widget as the transcript pane.
    // The shell side speaks Windows-1251 bytes and the Qt side speaks QString, and each crossing
    // is checked in both directions.
    void textsCrossTheEdgeAndPanesShowAndHide() {
        QMainWindow window;
        auto* input = new QLineEdit(&window);
        auto* list = new QWidget(&window);
        testing::ScriptedAsker asker;
        QtShell shell(&window, input, &asker);
        shell.SetTranscriptWidget(list);

        shell.SetInputText("\xcf\xf0\xe8\xe2\xe5\xf2");  // "Привет" in Windows-1251
        QCOMPARE(input->text(), QStringLiteral("Привет"));
        input->setText(QStringLiteral("ёлка €"));
        // Letters outside the basic alphabet, such as ё and the euro sign, must also map to single
        // bytes rather than be dropped.
        QCOMPARE(shell.GetInputText(), std::string("\xb8\xeb\xea\xe0 \x88"));
        // What the user typed outside Windows-1251: smileys become text,
        // the rest is left out rather than turned into "?".
        input->setText(QStringLiteral("日本"));
        QCOMPARE(shell.GetInputText(), std::string());
        input->setText(QStringLiteral("Привет 🙂"));
        QCOMPARE(shell.GetInputText(), std::string("\xcf\xf0\xe8\xe2\xe5\xf2 :)"));

        // The caption goes through the same conversion before it becomes the window title.
        shell.SetCaption("\xc4\xf3\xec\xe0\xfe...");
        QCOMPARE(window.windowTitle(), QStringLiteral("Думаю..."));

        // SetClipboardText reports success. The bytes are converted before they reach the system
        // clipboard, so the clipboard holds Unicode.
        QVERIFY(shell.SetClipboardText("\xe4\xe0"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("да"));

        shell.MessageBox("\xce\xe9!", BoxIcon::Information);
        QCOMPARE(asker.messages.size(), size_t{1});
        // MessageBox takes no caption. The shell supplies a fixed title of its own and passes the
        // text on, converted, to the asker.
        QCOMPARE(asker.messages[0].caption, QStringLiteral("TAPAPYH 3.0b"));
        QCOMPARE(asker.messages[0].text, QStringLiteral("Ой!"));

        // The window is shown first, because a child reports itself invisible while its top-level
        // window is hidden, and the pane checks would then mean nothing.
        window.show();
        shell.SetVisible(Pane::Transcript, false);
        QVERIFY(!shell.IsVisible(Pane::Transcript));
        QVERIFY(shell.IsVisible(Pane::Input));
        // Hiding the whole window must not rewrite the input pane's own visibility. Showing the
        // window again brings the panes back as they were.
        shell.SetVisible(Pane::Window, false);
        QVERIFY(!shell.IsVisible(Pane::Window));
        QVERIFY(shell.IsVisible(Pane::Input));  // its own state is kept
        shell.SetVisible(Pane::Window, true);
        shell.MoveWindow(40, 30);
        QCOMPARE(window.pos(), QPoint(40, 30));
    }

    // The working directory holds song.wav, so a bare relative name resolves to an absolute local
    // file. A text with spaces and shell characters must reach the opener as exactly one http
    // address whose host is the part before the first slash.
    void openerGetsOneAddress() {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("song.wav")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QString old = QDir::currentPath();
        QDir::setCurrent(dir.path());

        QMainWindow window;
        testing::ScriptedAsker asker;
        QtShell shell(&window, new QLineEdit(&window), &asker);
        UrlCatcher catcher;
        shell.OpenDocument("song.wav");
        shell.OpenDocument("www.example.org/a b; rm -rf ~");
        // Restored after both calls and before the checks, since a failed QCOMPARE returns at
        // once.
        QDir::setCurrent(old);

        QCOMPARE(catcher.urls.size(), 2);
        QCOMPARE(catcher.urls[0], QUrl::fromLocalFile(dir.filePath(QStringLiteral("song.wav"))));
        QCOMPARE(catcher.urls[1].scheme(), QStringLiteral("http"));
        QCOMPARE(catcher.urls[1].host(), QStringLiteral("www.example.org"));
    }

    // The wait and busy cursors nest. Setting and clearing the busy cursor leaves the wait cursor
    // in place, and clearing the wait cursor leaves no override cursor at all.
    void cursorsNestAndAreRestored() {
        QMainWindow window;
        testing::ScriptedAsker asker;
        QtShell shell(&window, new QLineEdit(&window), &asker);
        shell.SetWaitCursor(true);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        shell.SetBusyCursor(true);
        shell.SetBusyCursor(false);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        shell.SetWaitCursor(false);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // Starting a timer id that is already running replaces its interval, so id 2 goes from 3000 to
    // 4000. StopTimer removes only its own id. EndMainWindow emits mainWindowEnded once however
    // often it is called, stops every timer and refuses new ones.
    void timersAndTheEnd() {
        QMainWindow window;
        testing::ScriptedAsker asker;
        QtShell shell(&window, new QLineEdit(&window), &asker);
        shell.StartTimer(1, 5000);
        shell.StartTimer(2, 3000);
        shell.StartTimer(2, 4000);
        QCOMPARE(shell.RunningTimers(), (std::map<int, int>{{1, 5000}, {2, 4000}}));
        shell.StopTimer(1);
        QCOMPARE(shell.RunningTimers(), (std::map<int, int>{{2, 4000}}));
        int ends = 0;
        // The lambda counts emissions, which shows that the second EndMainWindow call is ignored.
        connect(&shell, &QtShell::mainWindowEnded, [&] { ++ends; });
        shell.EndMainWindow();
        shell.EndMainWindow();
        QCOMPARE(ends, 1);
        QVERIFY(shell.RunningTimers().empty());
        shell.StartTimer(1, 5000);  // nothing starts after the end
        QVERIFY(shell.RunningTimers().empty());
    }
};

// QTEST_MAIN builds the QApplication that the widgets, the clipboard and the override cursor need.
QTEST_MAIN(QtShellTest)
#include "qt_shell_test.moc"
