// Window test of the About box: its texts, and Esc and Enter close it.
#include <QLabel>
#include <QTest>

#include "dialog_test_util.h"
#include "gui/about_dlg.h"

using tn3::gui::testing::Find;

class AboutDlgTest : public QObject {
    Q_OBJECT

  private slots:
    void aboutShowsItsTextsAndClosesWithEscAndEnter() {
        // Each key gets a fresh dialog, because the first keypress closes it.
        for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
            CAboutDlg dlg(nullptr);
            QCOMPARE(dlg.windowTitle(), QStringLiteral("О программе-собеседнике Тарарун"));
            QCOMPARE(Find<QLabel>(&dlg, "versionLabel")->text(),
                     QStringLiteral("Тарарун 3.0.17.562 бета 1"));
            dlg.show();
            // The window must be active before the key click, or the keypress would not reach the
            // dialog.
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            QTest::keyClick(&dlg, static_cast<Qt::Key>(key));
            QVERIFY(!dlg.isVisible());
            // Escape must leave the result Rejected, and Return must leave it Accepted.
            QCOMPARE(dlg.result(),
                     key == Qt::Key_Escape ? int(QDialog::Rejected) : int(QDialog::Accepted));
        }
    }
};

QTEST_MAIN(AboutDlgTest)
#include "about_dlg_test.moc"
