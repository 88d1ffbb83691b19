// Window tests of the exchange-file dialog: what OK writes, that Cancel
// writes nothing, the check of the seconds, the enabling rules, "Сброс" and
// "Обзор...". Nested boxes never block: the dialog takes injected file and
// warning functions, and the one test of a real message box closes it from a
// timer.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "dialog_test_util.h"
#include "gui/external_dlg.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "text/cp1251.h"

namespace k = tn3::keys;

using tn3::gui::CExternalDlg;
using tn3::gui::testing::Click;
using tn3::gui::testing::Find;
using tn3::gui::testing::kAbsent;
using tn3::gui::testing::Raw;

// Drives CExternalDlg against a SettingsStore whose file lives in a fresh QTemporaryDir, so every
// test starts with absent keys. Because the file starts out missing, a test can also tell from its
// existence whether anything was written. Widgets are reached by object name through Find and
// Click, and stored values are read back as raw strings with Raw. Warnings go through the injected
// setWarning hook and file choice through setFileChooser, except in the one test that lets the
// dialog raise its own message box.
class ExternalDlgTest : public QObject {
    Q_OBJECT

  private slots:

    void externalValidatesSeconds_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");  // empty: accepted
        const QString tooSmall =
            QStringLiteral("Чтение по таймеру не может быть меньше 1 секунды!");
        const QString notNumber = QStringLiteral("Please enter an integer.");
        // Zero and negatives parse as integers but fall below one second, so they get the range
        // message rather than the parse one.
        QTest::newRow("zero") << "0" << tooSmall;
        QTest::newRow("negative") << "-3" << tooSmall;
        QTest::newRow("letters") << "abc" << notNumber;
        QTest::newRow("empty") << "" << notNumber;
        QTest::newRow("fraction") << "2.5" << notNumber;
        // 99999999999 is beyond a 32-bit int, and the expectation is the not-an-integer message
        // rather than acceptance.
        QTest::newRow("huge") << "99999999999" << notNumber;
        QTest::newRow("one") << "1" << QString();
        // Surrounding blanks are allowed. The stored value is compared with the trimmed text, so "
        // 7 " must store 7.
        QTest::newRow("blanks") << " 7 " << QString();
    }

    void externalValidatesSeconds() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QTemporaryDir dir;
        tn3::SettingsStore s(dir.filePath("tn3.ini").toStdString());
        CExternalDlg dlg(s, nullptr);
        QStringList shown;
        // Warnings are collected into a list, so a refusal opens no blocking box and the test can
        // check that exactly one message was raised.
        dlg.setWarning([&](QWidget*, const QString& text) { shown << text; });
        Find<QLineEdit>(&dlg, "timeOutEdit")->setText(typed);
        Click(&dlg, "okButton");
        if (message.isEmpty()) {
            QVERIFY(shown.isEmpty());
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            // TimeOut is read with a default of -1, so a missing key shows up as a mismatch; it is
            // turned into text to compare with what was typed.
            QCOMPARE(std::to_string(s.GetProfileInt("External", "TimeOut", -1)),
                     typed.trimmed().toStdString());
        } else {
            QCOMPARE(shown, QStringList{message});
            QCOMPARE(dlg.result(), int(QDialog::Rejected));  // still open, nothing written
            // The directory started empty, so a missing file shows that the refused OK wrote no
            // key at all.
            QVERIFY(!QFileInfo::exists(dir.filePath("tn3.ini")));
        }
    }

    void externalRefusalUsesTheProgramsWarningBox() {
        QTemporaryDir dir;
        tn3::SettingsStore s(dir.filePath("tn3.ini").toStdString());
        CExternalDlg dlg(s, nullptr);
        dlg.show();
        Find<QLineEdit>(&dlg, "timeOutEdit")->setText("0");
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The zero-delay timer fires inside the modal loop of the box raised by dlg.accept(),
        // records what it shows and accepts it so the test can go on. With no modal box, it leaves
        // the defaults, and the comparisons below fail.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->accept();
        });
        dlg.accept();
        QCOMPARE(caption, QString("TAPAPYH 3.0b"));
        QCOMPARE(text, QStringLiteral("Чтение по таймеру не может быть меньше 1 секунды!"));
        QCOMPARE(icon, QMessageBox::Warning);
        // A refused accept leaves the dialog open.
        QVERIFY(dlg.isVisible());
    }

    void externalOkWritesAllSixCancelNothing() {
        QTemporaryDir dir;
        const std::string ini = dir.filePath("tn3.ini").toStdString();
        tn3::SettingsStore s(ini);
        {
            CExternalDlg dlg(s, nullptr);
            // These are the defaults shown when the file holds no External keys.
            QVERIFY(!Find<QCheckBox>(&dlg, "readCheck")->isChecked());
            QVERIFY(Find<QRadioButton>(&dlg, "methodF4Radio")->isChecked());
            QCOMPARE(Find<QLineEdit>(&dlg, "timeOutEdit")->text(), QString("5"));
            QVERIFY(Find<QCheckBox>(&dlg, "noEnterCheck")->isChecked());
            QCOMPARE(Find<QLineEdit>(&dlg, "extFileEdit")->text(), QString("external.tmp"));
            // Every check box is toggled and every other field changed before Cancel, so any field
            // that leaked into the file would be caught.
            for (auto* box : dlg.findChildren<QCheckBox*>())
                box->toggle();
            Click(&dlg, "methodTimerRadio");
            Find<QLineEdit>(&dlg, "timeOutEdit")->setText("9");
            Find<QLineEdit>(&dlg, "extFileEdit")->setText(QStringLiteral("обмен.tmp"));
            Click(&dlg, "cancelButton");
            // Cancel must not even create the file.
            QVERIFY(!std::filesystem::exists(ini));
        }
        CExternalDlg dlg(s, nullptr);
        Click(&dlg, "readCheck");
        Click(&dlg, "methodTimerRadio");
        Find<QLineEdit>(&dlg, "timeOutEdit")->setText("9");
        // One click each flips a default: Read and Write become 1, and NoEnter, which starts
        // checked, becomes 0.
        Click(&dlg, "noEnterCheck");
        Click(&dlg, "writeCheck");
        Find<QLineEdit>(&dlg, "extFileEdit")->setText(QStringLiteral("обмен.tmp"));
        Click(&dlg, "okButton");
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(Raw(s, "External", "Read"), std::string("1"));
        // The timer choice is stored as Method 1.
        QCOMPARE(Raw(s, "External", "Method"), std::string("1"));
        QCOMPARE(Raw(s, "External", "TimeOut"), std::string("9"));
        QCOMPARE(Raw(s, "External", "NoEnter"), std::string("0"));
        QCOMPARE(Raw(s, "External", "Write"), std::string("1"));
        // The file name is expected as the converted bytes that tn3::Cp gives for the Cyrillic
        // text.
        QCOMPARE(Raw(s, "External", "ExtFile"), tn3::Cp("обмен.tmp"));

        // Read back as the file holds it, Cyrillic included.
        CExternalDlg again(s, nullptr);
        // A new dialog reads the stored bytes back to the same Unicode name and the timer method.
        QCOMPARE(Find<QLineEdit>(&again, "extFileEdit")->text(), QStringLiteral("обмен.tmp"));
        QVERIFY(Find<QRadioButton>(&again, "methodTimerRadio")->isChecked());
    }

    void externalEnablingRules() {
        QTemporaryDir dir;
        tn3::SettingsStore s(dir.filePath("tn3.ini").toStdString());
        CExternalDlg dlg(s, nullptr);
        auto* read = Find<QCheckBox>(&dlg, "readCheck");
        auto* onF4 = Find<QRadioButton>(&dlg, "methodF4Radio");
        auto* byTimer = Find<QRadioButton>(&dlg, "methodTimerRadio");
        auto* seconds = Find<QLineEdit>(&dlg, "timeOutEdit");
        auto* noEnter = Find<QCheckBox>(&dlg, "noEnterCheck");
        auto state = [&] {
            return QList<bool>{onF4->isEnabled(), byTimer->isEnabled(), seconds->isEnabled(),
                               noEnter->isEnabled()};
        };
        // With Read unchecked, all four controls are disabled.
        QCOMPARE(state(), (QList<bool>{false, false, false, false}));
        QTest::mouseClick(read, Qt::LeftButton);
        // Checking Read enables the method radios and NoEnter, but the seconds field stays
        // disabled while F4 is the method.
        QCOMPARE(state(), (QList<bool>{true, true, false, true}));
        QTest::mouseClick(byTimer, Qt::LeftButton);
        // The seconds field is enabled only while the timer method is chosen.
        QCOMPARE(state(), (QList<bool>{true, true, true, true}));
        QTest::mouseClick(read, Qt::LeftButton);
        // Unchecking Read disables all four again, even with the timer chosen.
        QCOMPARE(state(), (QList<bool>{false, false, false, false}));
        // Write and the file name do not depend on Read.
        QVERIFY(Find<QCheckBox>(&dlg, "writeCheck")->isEnabled());
        QVERIFY(Find<QLineEdit>(&dlg, "extFileEdit")->isEnabled());
    }

    void externalResetBrowseAndUnknownMethod() {
        QTemporaryDir dir;
        tn3::SettingsStore s(dir.filePath("tn3.ini").toStdString());
        // Read 2 is non-zero and so shows as checked; on OK it is written back as 1.
        s.WriteProfileInt("External", "Read", 2);
        s.WriteProfileInt("External", "Method", 2);  // reads neither on F4 nor by timer
        s.WriteProfileString("External", "ExtFile", "");
        CExternalDlg dlg(s, nullptr);
        QVERIFY(Find<QCheckBox>(&dlg, "readCheck")->isChecked());
        QVERIFY(!Find<QRadioButton>(&dlg, "methodF4Radio")->isChecked());
        QVERIFY(!Find<QRadioButton>(&dlg, "methodTimerRadio")->isChecked());
        auto* file = Find<QLineEdit>(&dlg, "extFileEdit");
        QCOMPARE(file->text(), QString());
        Click(&dlg, "resetButton");
        QCOMPARE(file->text(), QString("external.tmp"));
        // An empty result from the chooser acts as a cancel and keeps the current text.
        dlg.setFileChooser([](QWidget*, const QString&) { return QString(); });
        Click(&dlg, "browseButton");
        QCOMPARE(file->text(), QString("external.tmp"));
        dlg.setFileChooser([](QWidget*, const QString&) { return QString("/srv/x/ext.txt"); });
        Click(&dlg, "browseButton");
        QCOMPARE(file->text(), QString("/srv/x/ext.txt"));
        Click(&dlg, "okButton");
        // With no radio chosen, the unknown Method 2 is written back unchanged.
        QCOMPARE(Raw(s, "External", "Method"), std::string("2"));
        QCOMPARE(Raw(s, "External", "Read"), std::string("1"));
        QCOMPARE(Raw(s, "External", "ExtFile"), std::string("/srv/x/ext.txt"));
    }
};

QTEST_MAIN(ExternalDlgTest)
#include "external_dlg_test.moc"
