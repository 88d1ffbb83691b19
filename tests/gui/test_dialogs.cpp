// Window tests of the settings dialog, the exchange-file dialog, the About
// box, the help window and the drawn pictures. Nested boxes never block: the
// dialogs take injected file, colour and warning functions, and the one test
// of a real message box closes it from a timer.
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <fstream>
#include <memory>

#include "app/chat_session.h"
#include "fake_shell.h"
#include "gui/about_dlg.h"
#include "gui/art.h"
#include "gui/external_dlg.h"
#include "gui/help.h"
#include "gui/settings_dlg.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "text/cp1251.h"

namespace k = tn3::keys;

namespace {

// Passed as the default to GetProfileString, so a key missing from the file reads back as this
// marker and a test can tell an absent key from one written with any value.
const char* const kAbsent = "<absent>";

// The raw value of a key in the settings file, or kAbsent.
std::string Raw(const tn3::SettingsStore& s, const char* section, const char* key) {
    return s.GetProfileString(section, key, kAbsent);
}

// Looks a descendant up by object name; findChild searches recursively, and a missing name aborts
// the whole run through qFatal instead of returning null, so callers dereference the result
// without checking.
template <class T>
T* Find(QWidget* w, const char* name) {
    T* child = w->findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("no child %s", name);
    return child;
}

// A real left mouse click through QTest, so the button toggles and emits clicked as it would for a
// user; asking for QAbstractButton lets one helper serve push buttons, check boxes and radio
// buttons alike.
void Click(QWidget* w, const char* name) {
    QTest::mouseClick(Find<QAbstractButton>(w, name), Qt::LeftButton);
}

// A chat session over a temporary folder holding a small mind file.
struct Chat {
    // Declared before session, so the folder and the shell are built before the session and
    // destroyed after it, and the session's reference to shell stays valid for its whole life.
    QTemporaryDir dir;
    tn3::testing::FakeShell shell;
    std::unique_ptr<tn3::ChatSession> session;

    // Writes four CRLF-terminated lines in Windows-1251 and closes the stream before the session
    // is built, so the mind file is complete on disk when the session is given the folder.
    Chat() {
        std::ofstream mind(Path("mind.dat"), std::ios::binary);
        mind << tn3::Cp("Привет.") << "\r\n" << tn3::Cp("Привет! Как дела?") << "\r\n";
        mind << tn3::Cp("Хорошо.") << "\r\n" << tn3::Cp("Вот и славно.") << "\r\n";
        mind.close();
        session = std::make_unique<tn3::ChatSession>(
            shell, std::filesystem::path(dir.path().toStdString()));
    }
    std::filesystem::path Path(const char* name) const {
        return std::filesystem::path(dir.path().toStdString()) / name;
    }
    // The settings file sits in the same folder; tests use its absence to prove that nothing was
    // written.
    bool SettingsFileExists() const { return std::filesystem::exists(Path("tn3.ini")); }
    // Puts the text, converted to Windows-1251, into the fake input field and asks the session for
    // a reply, adding the user's line and the reply to the transcript.
    void Say(const char* utf8) {
        shell.input = tn3::Cp(utf8);
        session->OnGetReply();
    }
};

// Catches URLs that QDesktopServices routes to it; setUrlHandler is given the method name "open",
// so the slot must keep that name and stay a slot, which Q_OBJECT and the moc include at the end
// make invocable.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public slots:
    void open(const QUrl& url) { urls << url; }
};

}  // namespace

// Every private slot is one test run by QTEST_MAIN; each test builds its own Chat or temporary
// folder, so no settings or files carry over from one test to the next.
class DialogsTest : public QObject {
    Q_OBJECT

  private slots:
    // --- Settings dialog ---

    void settingsOkWritesEveryKeyWithTheValuesShown() {
        Chat chat;
        QVERIFY(chat.session->Start());
        // A fresh folder has no tn3.ini even after Start, so every value checked below was written
        // by accept from what the dialog showed.
        QVERIFY(!chat.SettingsFileExists());
        CSettingsDlg dlg(*chat.session, nullptr);
        // accept is called without showing the dialog; it writes through the session's settings
        // store.
        dlg.accept();
        const tn3::SettingsStore& s = chat.session->settings();
        // With no file present these are the values the dialog shows; 16711680 is 0xFF0000, and
        // the user colour is 0.
        const struct {
            const char* section;
            const char* key;
            const char* value;
        } expected[] = {
            {"Dialog", "AddToMem", "1"},    {"Dialog", "SaveToFile", "0"},
            {"Memory", "ThoughtsOn", "1"},  {"Dialog", "AutoEnd", "1"},
            {"Dialog", "Punctuation", "1"}, {"Dialog", "SelfTalk", "0"},
            {"Training", "On", "1"},        {"Training", "UseNow", "1"},
            {"Basic", "DupCheck", "1"},     {"Colors", "User", "0"},
            {"Colors", "Bot", "16711680"},
        };
        for (const auto& e : expected)
            QCOMPARE(Raw(s, e.section, e.key), std::string(e.value));
        QCOMPARE(Raw(s, "Basic", "MindFile"), tn3::PathToCp1251(chat.Path("mind.dat")));
    }

    void settingsShowHandEditedValuesByWhatTheyDo() {
        Chat chat;
        QVERIFY(chat.session->Start());
        tn3::SettingsStore& s = chat.session->settings();
        s.WriteProfileInt("Dialog", "Punctuation", 7);  // adds "?"
        s.WriteProfileInt("Basic", "DupCheck", 2);      // on at any value but 0
        s.WriteProfileInt("Dialog", "AddToMem", 2);     // asks: not the "without asking" box
        s.WriteProfileString("Basic", "MindFile", "");  // no file: keep the session's path
        CSettingsDlg dlg(*chat.session, nullptr);
        // The unusual value 7 for Punctuation still selects the question choice.
        QVERIFY(Find<QRadioButton>(&dlg, "questionRadio")->isChecked());
        QVERIFY(Find<QCheckBox>(&dlg, "dupCheckCheck")->isChecked());
        QVERIFY(!Find<QCheckBox>(&dlg, "addToMemCheck")->isChecked());
        // An empty MindFile key leaves the session's path as it was, and the field shows that full
        // path.
        QCOMPARE(chat.session->mindPath(), chat.Path("mind.dat"));
        QCOMPARE(Find<QLineEdit>(&dlg, "mindFileEdit")->text(),
                 QString::fromStdString(chat.Path("mind.dat").string()));
    }

    void settingsCancelWritesAndChangesNothing() {
        Chat chat;
        QVERIFY(chat.session->Start());
        // One exchange puts a bot line at index 1 in the old colour, so the checks after Cancel
        // can prove it was not recoloured.
        chat.Say("Привет.");
        CSettingsDlg dlg(*chat.session, nullptr);
        // The injected chooser opens no real colour dialog; it reports acceptance and hands back
        // blue.
        dlg.setColourChooser([](QWidget*, tn3::Colour* c) {
            *c = 0x0000FF;
            return true;
        });
        dlg.setFileChooser([](QWidget*, const QString&) { return QString("/tmp/other.dat"); });
        // toggle flips every check box directly, without going through clicks, so every boolean
        // differs from what the dialog loaded.
        for (auto* box : dlg.findChildren<QCheckBox*>())
            box->toggle();
        Click(&dlg, "questionRadio");
        Click(&dlg, "openButton");
        auto* list = Find<QListWidget>(&dlg, "colourList");
        // Emitting itemActivated on row 1 acts like a double-click on the bot line and runs the
        // injected chooser.
        emit list->itemActivated(list->item(1));
        // The dialog itself now holds the new colour, so Cancel has a real change to discard.
        QCOMPARE(dlg.botColour(), tn3::Colour{0x0000FF});
        Click(&dlg, "cancelButton");
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        // Cancel leaves no settings file, and the mind path, the transcript colours and the
        // session's bot colour all keep their old values.
        QVERIFY(!chat.SettingsFileExists());
        QCOMPARE(chat.session->mindPath(), chat.Path("mind.dat"));
        QCOMPARE(chat.session->transcript().GetColour(1), tn3::Colour{16711680});
        QCOMPARE(chat.session->botColor(), tn3::Colour{16711680});
    }

    void settingsEnablingRulesKeepValuesOfDisabledControls() {
        Chat chat;
        QVERIFY(chat.session->Start());
        CSettingsDlg dlg(*chat.session, nullptr);
        auto* autoEnd = Find<QCheckBox>(&dlg, "autoEndCheck");
        auto* training = Find<QCheckBox>(&dlg, "trainingCheck");
        auto* useNow = Find<QCheckBox>(&dlg, "useNowCheck");
        auto* period = Find<QRadioButton>(&dlg, "periodRadio");
        auto* question = Find<QRadioButton>(&dlg, "questionRadio");
        // With the values shown on a fresh start, both punctuation choices and UseNow start
        // enabled.
        QVERIFY(period->isEnabled() && question->isEnabled() && useNow->isEnabled());

        QTest::mouseClick(question, Qt::LeftButton);
        QTest::mouseClick(autoEnd, Qt::LeftButton);
        // The question choice is made first, then AutoEnd is turned off, which greys out both
        // punctuation choices.
        QVERIFY(!period->isEnabled() && !question->isEnabled());
        QTest::mouseClick(useNow, Qt::LeftButton);  // off while enabled
        QTest::mouseClick(training, Qt::LeftButton);
        // Training off disables UseNow, on enables it again, and the third click leaves training
        // off.
        QVERIFY(!useNow->isEnabled());
        QTest::mouseClick(training, Qt::LeftButton);
        QVERIFY(useNow->isEnabled());
        QTest::mouseClick(training, Qt::LeftButton);

        // The values written come from the controls' states whether the controls are enabled or
        // not, as the four checks show.
        dlg.accept();
        const tn3::SettingsStore& s = chat.session->settings();
        QCOMPARE(Raw(s, "Dialog", "AutoEnd"), std::string("0"));
        QCOMPARE(Raw(s, "Dialog", "Punctuation"), std::string("0"));  // "?" kept while disabled
        QCOMPARE(Raw(s, "Training", "On"), std::string("0"));
        QCOMPARE(Raw(s, "Training", "UseNow"), std::string("0"));
    }

    void settingsResetAndOpenChangeOnlyTheMindFileField() {
        Chat chat;
        QVERIFY(chat.session->Start());
        // Starting with AddToMem at 0 lets the test see that neither Reset nor Open touches the
        // check box after the click sets it.
        chat.session->settings().WriteProfileInt("Dialog", "AddToMem", 0);
        CSettingsDlg dlg(*chat.session, nullptr);
        auto* addToMem = Find<QCheckBox>(&dlg, "addToMemCheck");
        auto* field = Find<QLineEdit>(&dlg, "mindFileEdit");
        QVERIFY(!addToMem->isChecked());
        QTest::mouseClick(addToMem, Qt::LeftButton);

        // Reset puts back the bare file name, not a full path.
        Click(&dlg, "resetButton");
        QCOMPARE(field->text(), QString("mind.dat"));
        QVERIFY(addToMem->isChecked());

        // A Cyrillic file name checks the round trip from the field into the Windows-1251 MindFile
        // key.
        const QString chosen = QString::fromStdString(chat.Path("база.dat").string());
        QString filterSeen;
        // The lambda captures filterSeen and chosen by reference; both outlive the clicks that
        // call it.
        dlg.setFileChooser([&](QWidget*, const QString& filter) {
            filterSeen = filter;
            return chosen;
        });
        Click(&dlg, "openButton");
        QCOMPARE(field->text(), chosen);
        // The filter passed to the chooser starts with the Russian description and the *.dat
        // pattern.
        QVERIFY(filterSeen.startsWith(QStringLiteral("Базы реплик Тараруна(*.dat)")));
        QVERIFY(addToMem->isChecked());

        // An empty string from the chooser stands for a cancelled file dialog.
        dlg.setFileChooser([](QWidget*, const QString&) { return QString(); });
        Click(&dlg, "openButton");  // cancelled: the field keeps its path
        QCOMPARE(field->text(), chosen);

        dlg.accept();
        QCOMPARE(chat.session->mindPath(), chat.Path("база.dat"));
        QCOMPARE(Raw(chat.session->settings(), "Basic", "MindFile"),
                 tn3::PathToCp1251(chat.Path("база.dat")));
        QCOMPARE(Raw(chat.session->settings(), "Dialog", "AddToMem"), std::string("1"));
    }

    void settingsEmptyMindFileFieldKeepsPathAndKey() {
        Chat chat;
        QVERIFY(chat.session->Start());
        chat.session->settings().WriteProfileString("Basic", "MindFile",
                                                    tn3::PathToCp1251(chat.Path("mind.dat")));
        CSettingsDlg dlg(*chat.session, nullptr);
        // An empty field counts as no choice: accept keeps both the session's path and the stored
        // key.
        Find<QLineEdit>(&dlg, "mindFileEdit")->clear();
        dlg.accept();
        QCOMPARE(chat.session->mindPath(), chat.Path("mind.dat"));
        QCOMPARE(Raw(chat.session->settings(), "Basic", "MindFile"),
                 tn3::PathToCp1251(chat.Path("mind.dat")));
    }

    void settingsNewBotColourRecoloursBotLinesOnly() {
        Chat chat;
        QVERIFY(chat.session->Start());
        chat.Say("Привет.");
        chat.Say("Хорошо.");
        tn3::Transcript& t = chat.session->transcript();
        // Two exchanges give four lines; the checks after OK show user lines at even indexes and
        // bot lines at odd ones.
        QCOMPARE(t.GetCount(), 4);
        CSettingsDlg dlg(*chat.session, nullptr);
        // Records the colour the dialog passes into the chooser, which must be the bot colour in
        // use.
        tn3::Colour offered = 0;
        dlg.setColourChooser([&](QWidget*, tn3::Colour* c) {
            offered = *c;
            *c = 0x00FF00;
            return true;
        });
        auto* list = Find<QListWidget>(&dlg, "colourList");
        QCOMPARE(list->item(1)->text(),
                 QStringLiteral("Тараруна (щелкните здесь дважды, чтобы изменить этот цвет)"));
        emit list->itemActivated(list->item(1));
        QCOMPARE(offered, tn3::Colour{16711680});
        // The chosen colour is kept in the row's UserRole data until OK.
        QCOMPARE(list->item(1)->data(Qt::UserRole).toUInt(), 0x00FF00u);
        QCOMPARE(t.GetColour(1), tn3::Colour{16711680});  // nothing before OK
        dlg.accept();
        // After OK only the odd, bot lines are recoloured; 0x00FF00 is 65280, the number written
        // to the Colors key.
        QCOMPARE(t.GetColour(0), tn3::Colour{0});
        QCOMPARE(t.GetColour(1), tn3::Colour{0x00FF00});
        QCOMPARE(t.GetColour(2), tn3::Colour{0});
        QCOMPARE(t.GetColour(3), tn3::Colour{0x00FF00});
        QCOMPARE(chat.session->botColor(), tn3::Colour{0x00FF00});
        QCOMPARE(Raw(chat.session->settings(), "Colors", "Bot"), std::string("65280"));
        // Lines said from now on take the new colour.
        chat.Say("Привет.");
        // The last line after a new exchange is the bot's reply, drawn in the new colour.
        QCOMPARE(t.GetColour(t.GetCount() - 1), tn3::Colour{0x00FF00});
    }

    void settingsCancelledColourDialogKeepsTheColour() {
        Chat chat;
        QVERIFY(chat.session->Start());
        CSettingsDlg dlg(*chat.session, nullptr);
        dlg.setColourChooser([](QWidget*, tn3::Colour* c) {
            *c = 0x123456;  // a chooser that scribbles and then reports cancel
            return false;
        });
        auto* list = Find<QListWidget>(&dlg, "colourList");
        // Row 0 is the user's colour; a chooser returning false has its write to the colour
        // ignored, so it stays 0.
        emit list->itemActivated(list->item(0));
        QCOMPARE(dlg.userColour(), tn3::Colour{0});
    }

    void settingsColourListIsReadable() {
        Chat chat;
        QVERIFY(chat.session->Start());
        CSettingsDlg dlg(*chat.session, nullptr);
        // The dialog is shown so that the list is laid out before grab renders it.
        dlg.show();
        auto* list = Find<QListWidget>(&dlg, "colourList");
        list->setCurrentRow(1);
        const QImage img = list->grab().toImage();
        const QRect line1 = list->visualItemRect(list->item(1));
        // The selected bot line lies on its own blue with yellow text.
        QSet<QRgb> colours;
        // Scans one pixel row through the middle of the bot line; visualItemRect is in viewport
        // coordinates, so the frame width is added to reach the same point in the grabbed list
        // image.
        for (int x = line1.left(); x < line1.right(); ++x)
            colours.insert(
                img.pixel(x + list->frameWidth(), line1.center().y() + list->frameWidth()));
        // Both the blue background and the yellow text of the selected line must appear in that
        // row.
        QVERIFY(colours.contains(qRgb(0, 0, 255)));
        QVERIFY(colours.contains(qRgb(255, 255, 0)));
    }

    // --- Exchange-file dialog ---

    void externalValidatesSeconds_data() {
        QTest::addColumn<QString>("typed");
        // Rows with an empty message expect the value to be accepted and stored.
        QTest::addColumn<QString>("message");  // empty: accepted
        const QString tooSmall =
            QStringLiteral("Чтение по таймеру не может быть меньше 1 секунды!");
        const QString notNumber = QStringLiteral("Введите число секунд целым числом, например 5.");
        QTest::newRow("zero") << "0" << tooSmall;
        QTest::newRow("negative") << "-3" << tooSmall;
        QTest::newRow("letters") << "abc" << notNumber;
        QTest::newRow("empty") << "" << notNumber;
        QTest::newRow("fraction") << "2.5" << notNumber;
        // A number beyond the int range is refused as not a number, not as too small.
        QTest::newRow("huge") << "99999999999" << notNumber;
        QTest::newRow("one") << "1" << QString();
        // Blanks around the digits are accepted; the value stored is the trimmed number.
        QTest::newRow("blanks") << " 7 " << QString();
    }

    void externalValidatesSeconds() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // The store points at a file in an empty folder; the file exists only once something is
        // written.
        tn3::SettingsStore s(dir.filePath("tn3.ini").toStdString());
        CExternalDlg dlg(s, nullptr);
        QStringList shown;
        // The injected warning replaces the message box, so refusals are collected without
        // blocking the test.
        dlg.setWarning([&](QWidget*, const QString& text) { shown << text; });
        Find<QLineEdit>(&dlg, "timeOutEdit")->setText(typed);
        Click(&dlg, "okButton");
        if (message.isEmpty()) {
            QVERIFY(shown.isEmpty());
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            // Reads back with default -1 and compares as text: " 7 " is stored as 7 and read back
            // as "7".
            QCOMPARE(std::to_string(s.GetProfileInt("External", "TimeOut", -1)),
                     typed.trimmed().toStdString());
        } else {
            QCOMPARE(shown, QStringList{message});
            QCOMPARE(dlg.result(), int(QDialog::Rejected));  // still open, nothing written
            // No settings file after a refusal proves nothing was written.
            QVERIFY(!QFileInfo::exists(dir.filePath("tn3.ini")));
        }
    }

    void externalRefusalUsesTheProgramsWarningBox() {
        QTemporaryDir dir;
        tn3::SettingsStore s(dir.filePath("tn3.ini").toStdString());
        CExternalDlg dlg(s, nullptr);
        // Shown so that the refusal runs with the dialog on screen and the warning box opens over
        // it.
        dlg.show();
        Find<QLineEdit>(&dlg, "timeOutEdit")->setText("0");
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // A zero-delay timer fires once the warning box's own event loop runs; it records the
        // box's caption, text and icon and accepts it, so accept returns instead of blocking.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // If no modal box is active, nothing is recorded and the comparisons below fail.
            if (!box)
                return;
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->accept();
        });
        // accept runs the same check as the OK button, so a value of 0 raises the real warning
        // box.
        dlg.accept();
        QCOMPARE(caption, QString("TAPAPYH 3.0b"));
        QCOMPARE(text, QStringLiteral("Чтение по таймеру не может быть меньше 1 секунды!"));
        QCOMPARE(icon, QMessageBox::Warning);
        QVERIFY(dlg.isVisible());
    }

    void externalOkWritesAllSixCancelNothing() {
        QTemporaryDir dir;
        const std::string ini = dir.filePath("tn3.ini").toStdString();
        tn3::SettingsStore s(ini);
        {
            CExternalDlg dlg(s, nullptr);
            // A fresh store shows Read off, the F4 method, 5 seconds, NoEnter on and external.tmp.
            QVERIFY(!Find<QCheckBox>(&dlg, "readCheck")->isChecked());
            QVERIFY(Find<QRadioButton>(&dlg, "methodF4Radio")->isChecked());
            QCOMPARE(Find<QLineEdit>(&dlg, "timeOutEdit")->text(), QString("5"));
            QVERIFY(Find<QCheckBox>(&dlg, "noEnterCheck")->isChecked());
            QCOMPARE(Find<QLineEdit>(&dlg, "extFileEdit")->text(), QString("external.tmp"));
            // The block destroys the first dialog before the second one is built over the same
            // store.
            for (auto* box : dlg.findChildren<QCheckBox*>())
                box->toggle();
            Click(&dlg, "methodTimerRadio");
            Find<QLineEdit>(&dlg, "timeOutEdit")->setText("9");
            Find<QLineEdit>(&dlg, "extFileEdit")->setText(QStringLiteral("обмен.tmp"));
            Click(&dlg, "cancelButton");
            // Cancel after changing every control still leaves no settings file.
            QVERIFY(!std::filesystem::exists(ini));
        }
        CExternalDlg dlg(s, nullptr);
        Click(&dlg, "readCheck");
        Click(&dlg, "methodTimerRadio");
        Find<QLineEdit>(&dlg, "timeOutEdit")->setText("9");
        Click(&dlg, "noEnterCheck");
        Click(&dlg, "writeCheck");
        Find<QLineEdit>(&dlg, "extFileEdit")->setText(QStringLiteral("обмен.tmp"));
        Click(&dlg, "okButton");
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(Raw(s, "External", "Read"), std::string("1"));
        // Choosing the timer method writes Method as 1.
        QCOMPARE(Raw(s, "External", "Method"), std::string("1"));
        QCOMPARE(Raw(s, "External", "TimeOut"), std::string("9"));
        QCOMPARE(Raw(s, "External", "NoEnter"), std::string("0"));
        QCOMPARE(Raw(s, "External", "Write"), std::string("1"));
        // The Cyrillic file name is stored in Windows-1251.
        QCOMPARE(Raw(s, "External", "ExtFile"), tn3::Cp("обмен.tmp"));

        // Read back as the file holds it, Cyrillic included.
        CExternalDlg again(s, nullptr);
        // A new dialog converts the stored name back, showing the same Cyrillic text.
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
        // With Read off, both method choices, the seconds field and NoEnter are disabled.
        QCOMPARE(state(), (QList<bool>{false, false, false, false}));
        QTest::mouseClick(read, Qt::LeftButton);
        // Read on enables the method choices and NoEnter, but the seconds field stays disabled
        // while the F4 method is chosen.
        QCOMPARE(state(), (QList<bool>{true, true, false, true}));
        QTest::mouseClick(byTimer, Qt::LeftButton);
        // Choosing the timer method enables the seconds field.
        QCOMPARE(state(), (QList<bool>{true, true, true, true}));
        QTest::mouseClick(read, Qt::LeftButton);
        // Read off disables all four again, whichever method is chosen.
        QCOMPARE(state(), (QList<bool>{false, false, false, false}));
        // Write and the file field do not depend on Read.
        QVERIFY(Find<QCheckBox>(&dlg, "writeCheck")->isEnabled());
        QVERIFY(Find<QLineEdit>(&dlg, "extFileEdit")->isEnabled());
    }

    void externalResetBrowseAndUnknownMethod() {
        QTemporaryDir dir;
        tn3::SettingsStore s(dir.filePath("tn3.ini").toStdString());
        // Any Read value other than 0 shows the box checked; OK writes it back as 1.
        s.WriteProfileInt("External", "Read", 2);
        s.WriteProfileInt("External", "Method", 2);  // reads neither on F4 nor by timer
        // An empty stored file name shows an empty field, not the default name.
        s.WriteProfileString("External", "ExtFile", "");
        CExternalDlg dlg(s, nullptr);
        QVERIFY(Find<QCheckBox>(&dlg, "readCheck")->isChecked());
        QVERIFY(!Find<QRadioButton>(&dlg, "methodF4Radio")->isChecked());
        QVERIFY(!Find<QRadioButton>(&dlg, "methodTimerRadio")->isChecked());
        auto* file = Find<QLineEdit>(&dlg, "extFileEdit");
        QCOMPARE(file->text(), QString());
        // Reset restores the default file name.
        Click(&dlg, "resetButton");
        QCOMPARE(file->text(), QString("external.tmp"));
        dlg.setFileChooser([](QWidget*, const QString&) { return QString(); });
        // A cancelled browse keeps the field as it is.
        Click(&dlg, "browseButton");
        QCOMPARE(file->text(), QString("external.tmp"));
        dlg.setFileChooser([](QWidget*, const QString&) { return QString("/srv/x/ext.txt"); });
        Click(&dlg, "browseButton");
        QCOMPARE(file->text(), QString("/srv/x/ext.txt"));
        Click(&dlg, "okButton");
        // With neither method chosen, OK writes Method back as the 2 it loaded; the ASCII path is
        // stored unchanged.
        QCOMPARE(Raw(s, "External", "Method"), std::string("2"));
        QCOMPARE(Raw(s, "External", "Read"), std::string("1"));
        QCOMPARE(Raw(s, "External", "ExtFile"), std::string("/srv/x/ext.txt"));
    }

    // --- About, help, links ---

    void aboutShowsItsTextsAndClosesWithEscAndEnter() {
        // Each key gets a fresh dialog, since the first one ends closed.
        for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
            CAboutDlg dlg(nullptr);
            QCOMPARE(dlg.windowTitle(), QStringLiteral("О программе-собеседнике Тарарун"));
            QCOMPARE(Find<QLabel>(&dlg, "versionLabel")->text(),
                     QStringLiteral("Тарарун 3.0.17.562 бета 1"));
            dlg.show();
            // Waiting for activation makes sure the key goes to the dialog and not elsewhere.
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            QTest::keyClick(&dlg, static_cast<Qt::Key>(key));
            QVERIFY(!dlg.isVisible());
            // Escape rejects the dialog and Return accepts it; either way it closes.
            QCOMPARE(dlg.result(),
                     key == Qt::Key_Escape ? int(QDialog::Rejected) : int(QDialog::Accepted));
        }
    }

    void helpWithoutChmShowsOurOwnWindowOnce() {
        QTemporaryDir dir;
        const QString old = QDir::currentPath();
        // An empty folder as the current directory means no tn3.chm is found there.
        QDir::setCurrent(dir.path());
        QWidget parent;
        tn3::gui::ShowHelp(&parent);
        // The second call must reuse the open help window, so the parent ends up with exactly one
        // window named helpWindow.
        tn3::gui::ShowHelp(&parent);
        // The old directory is restored before any check, since a failing check returns from the
        // test at once.
        QDir::setCurrent(old);
        const auto windows = parent.findChildren<QDialog*>("helpWindow");
        QCOMPARE(windows.size(), 1);
        QVERIFY(windows[0]->isVisible());
        // The help window is modeless, so the program stays usable behind it.
        QVERIFY(!windows[0]->isModal());
        const QString text = windows[0]->findChild<QTextBrowser*>()->toPlainText();
        // The built-in help text must mention each of these markers and keys.
        for (const char* needle : {"**", "<INITIAL>", "<ESCAPE>", "<THOUGHT>", "<IGNORED>",
                                   "<QUESTION>", "Ctrl+Z", "F9", "Ctrl+E", "Alt+C", "#MSG"})
            QVERIFY2(text.contains(QString::fromUtf8(needle)), needle);
    }

    void helpOpensChmWhenPresent() {
        QTemporaryDir dir;
        QFile chm(dir.filePath("tn3.chm"));
        // An empty file is enough: only its presence is tested, not its contents.
        QVERIFY(chm.open(QIODevice::WriteOnly));
        chm.close();
        UrlCatcher catcher;
        // File URLs go to the catcher, so no real viewer is launched.
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        const QString old = QDir::currentPath();
        QDir::setCurrent(dir.path());
        QWidget parent;
        tn3::gui::ShowHelp(&parent);
        // Directory and URL handler are restored before the checks, which may return early.
        QDir::setCurrent(old);
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(catcher.urls.size(), 1);
        // Canonical paths are compared so that a temporary folder reached through a link still
        // matches.
        QCOMPARE(QFileInfo(catcher.urls[0].toLocalFile()).canonicalFilePath(),
                 QFileInfo(chm.fileName()).canonicalFilePath());
        // When the chm opens, no built-in help window is created.
        QVERIFY(parent.findChildren<QDialog*>("helpWindow").isEmpty());
    }

    void linksAreHonest() {
        // No web page link is offered.
        QVERIFY(tn3::gui::WebPageUrl().isEmpty());
        const QUrl mail = tn3::gui::MailUrl();
        QCOMPARE(mail.scheme(), QString("mailto"));
        QVERIFY(mail.path().isEmpty());
        // The mail link has no address, only a subject in its query.
        QCOMPARE(mail.query(QUrl::FullyDecoded), QString("subject=Tararun 3.0b"));
    }

    // --- Pictures ---

    void toolbarStripHasTwentyDistinctImages() {
        const QImage strip = tn3::gui::ToolbarStrip().toImage();
        // Twenty 16 by 16 images side by side make the 320 by 16 strip.
        QCOMPARE(strip.size(), QSize(320, 16));
        QSet<QByteArray> seen;
        for (int i = 0; i < 20; ++i) {
            const QImage cell = strip.copy(i * 16, 0, 16, 16);
            int inked = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    inked += qAlpha(cell.pixel(x, y)) > 128;
            // At least 30 of a cell's 256 pixels must be inked.
            QVERIFY2(inked >= 30, qPrintable(QString("image %1 is nearly empty").arg(i)));
            // The raw bytes of each cell serve as its key; copy keeps the strip's format, so equal
            // images give equal bytes and twenty keys mean twenty distinct images.
            seen.insert(
                QByteArray(reinterpret_cast<const char*>(cell.constBits()), cell.sizeInBytes()));
        }
        QCOMPARE(seen.size(), 20);
    }

    void busyCursorAndIcon() {
        const QCursor cursor = tn3::gui::BusyCursor();
        QCOMPARE(cursor.pixmap().size(), QSize(32, 32));
        // The hot spot lies near the middle of the 32 by 32 picture.
        QCOMPARE(cursor.hotSpot(), QPoint(15, 15));
        const QIcon icon = tn3::gui::AppIcon();
        const QList<QSize> sizes = icon.availableSizes();
        // The icon must offer each of these four sizes.
        for (int s : {16, 32, 48, 256})
            QVERIFY(sizes.contains(QSize(s, s)));
    }
};

// QTEST_MAIN creates the QApplication that the widgets need and runs every private slot; the moc
// include supplies the Q_OBJECT code for the two classes defined in this file.
QTEST_MAIN(DialogsTest)
#include "test_dialogs.moc"
