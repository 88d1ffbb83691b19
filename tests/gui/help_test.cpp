// Window tests of the help: the bundled help window, a help file beside the
// program opened instead, and links that say only what is true.
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include "gui/help.h"

namespace {

// Stands in for the desktop opener. Once it is registered as a URL handler, QDesktopServices calls
// its open slot instead of launching anything, so the test can read which addresses were asked
// for.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public slots:
    void open(const QUrl& url) { urls << url; }
};

}  // namespace

class HelpTest : public QObject {
    Q_OBJECT

  private slots:
    // ShowHelp is called twice in an empty working directory. The second call must reuse the first
    // window, so exactly one visible, non-modal "helpWindow" child exists. The needles check that
    // the bundled text covers the markup tags and the shortcuts.
    void helpWithoutChmShowsOurOwnWindowOnce() {
        QTemporaryDir dir;
        const QString old = QDir::currentPath();
        // ShowHelp looks for the help file relative to the current directory, so moving to the
        // empty folder forces the bundled window. The old directory is restored before any check,
        // because a failing QCOMPARE returns from the slot at once.
        QDir::setCurrent(dir.path());
        QWidget parent;
        tn3::gui::ShowHelp(&parent);
        tn3::gui::ShowHelp(&parent);
        QDir::setCurrent(old);
        const auto windows = parent.findChildren<QDialog*>("helpWindow");
        QCOMPARE(windows.size(), 1);
        QVERIFY(windows[0]->isVisible());
        QVERIFY(!windows[0]->isModal());
        const QString text = windows[0]->findChild<QTextBrowser*>()->toPlainText();
        for (const char* needle : {"**", "<INITIAL>", "<ESCAPE>", "<THOUGHT>", "<IGNORED>",
                                   "<QUESTION>", "Ctrl+Z", "F9", "Ctrl+E", "Alt+C", "#MSG"})
            QVERIFY2(text.contains(QString::fromUtf8(needle)), needle);
    }

    void helpOpensChmWhenPresent() {
        QTemporaryDir dir;
        // An empty file named tn3.chm is enough, because only its presence matters and the opener
        // is caught before anything could read it.
        QFile chm(dir.filePath("tn3.chm"));
        QVERIFY(chm.open(QIODevice::WriteOnly));
        chm.close();
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        const QString old = QDir::currentPath();
        QDir::setCurrent(dir.path());
        QWidget parent;
        tn3::gui::ShowHelp(&parent);
        QDir::setCurrent(old);
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(catcher.urls.size(), 1);
        // Canonical paths are compared so that a temporary folder reached through a symlink still
        // matches.
        QCOMPARE(QFileInfo(catcher.urls[0].toLocalFile()).canonicalFilePath(),
                 QFileInfo(chm.fileName()).canonicalFilePath());
        QVERIFY(parent.findChildren<QDialog*>("helpWindow").isEmpty());
    }

    void linksAreHonest() {
        // The web page address must be empty. The mail link must have the mailto scheme with an
        // empty path, so it names no recipient and carries only a subject.
        QVERIFY(tn3::gui::WebPageUrl().isEmpty());
        const QUrl mail = tn3::gui::MailUrl();
        QCOMPARE(mail.scheme(), QString("mailto"));
        QVERIFY(mail.path().isEmpty());
        QCOMPARE(mail.query(QUrl::FullyDecoded), QString("subject=Tararun 3.0b"));
    }
};

QTEST_MAIN(HelpTest)
#include "help_test.moc"
