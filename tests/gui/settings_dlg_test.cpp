// Window tests of the settings dialog over a running chat session: what OK
// writes, that Cancel writes nothing, the enabling rules, the mind file field
// and the recolouring of the transcript. File and colour choices are injected,
// so no nested dialog blocks.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>

#include "app/chat_session.h"
#include "dialog_test_util.h"
#include "fake_shell.h"
#include "gui/color_list_box.h"
#include "gui/settings_dlg.h"
#include "settings/keys.h"
#include "settings/settings_store.h"
#include "text/cp1251.h"
#include "text/file_io.h"

using tn3::gui::CSettingsDlg;
using tn3::gui::testing::Click;
using tn3::gui::testing::Find;
using tn3::gui::testing::kAbsent;
using tn3::gui::testing::Raw;

namespace {

// A chat session over a temporary folder holding a small mind file.
struct Chat {
    // The folder is declared first, so it is destroyed last, after the session that reads and
    // writes files inside it.
    QTemporaryDir dir;
    // The session keeps using this shell, and declaring it before session makes it outlive the
    // session.
    tn3::testing::FakeShell shell;
    std::unique_ptr<tn3::ChatSession> session;

    // Writes four Windows-1251 lines with CR LF ends in binary mode, so there is no newline
    // translation. The stream is closed before the session is built, so the file is complete
    // whenever the session reads it.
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
    // No tn3.ini exists until something writes settings, which lets a test tell whether the dialog
    // wrote anything.
    bool SettingsFileExists() const { return std::filesystem::exists(Path("tn3.ini")); }
    // Puts the text, as Windows-1251, into the fake shell's input and asks for a reply. Each call
    // adds a user line followed by a bot line to the transcript.
    void Say(const char* utf8) {
        shell.input = tn3::Cp(utf8);
        session->OnGetReply();
    }
};

}  // namespace

class SettingsDlgTest : public QObject {
    Q_OBJECT

  private slots:
    // With no tn3.ini yet, accepting the untouched dialog must write every key with the value
    // shown: User colour 0, Bot 16711680, and the mind file as the session's full path in
    // Windows-1251.
    void settingsOkWritesEveryKeyWithTheValuesShown() {
        Chat chat;
        QVERIFY(chat.session->Start());
        QVERIFY(!chat.SettingsFileExists());
        // accept is called directly, so the values are written without showing the dialog or
        // running an event loop.
        CSettingsDlg dlg(*chat.session, nullptr);
        dlg.accept();
        const tn3::SettingsStore& s = chat.session->settings();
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
            {"Colors", "Bot", "16711680"},  {"Search", "FixLayout", "1"},
            {"Search", "Morphology", "1"},  {"Search", "Spelling", "1"},
            {"Search", "FoldYo", "1"},
        };
        // Raw returns the stored text of a key, so values are compared as strings such as "1".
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
        QVERIFY(Find<QRadioButton>(&dlg, "questionRadio")->isChecked());
        QVERIFY(Find<QCheckBox>(&dlg, "dupCheckCheck")->isChecked());
        QVERIFY(!Find<QCheckBox>(&dlg, "addToMemCheck")->isChecked());
        // Opening the dialog must not change the session's mind path, even though the stored key
        // is empty.
        QCOMPARE(chat.session->mindPath(), chat.Path("mind.dat"));
        // The field falls back to the session's full path, not to the empty key.
        QCOMPARE(Find<QLineEdit>(&dlg, "mindFileEdit")->text(),
                 QString::fromStdString(chat.Path("mind.dat").string()));
    }

    // Morphology stored as 2 shows unchecked, and OK then writes 0 for it although it was never
    // touched. Spelling, left at its default, shows checked until it is cleared.
    void settingsRetrySwitchesShowAndWriteTheirKeys() {
        Chat chat;
        QVERIFY(chat.session->Start());
        tn3::SettingsStore& s = chat.session->settings();
        s.WriteProfileInt("Search", "FixLayout", 0);
        s.WriteProfileInt("Search", "Morphology", 2);  // on only at exactly 1
        s.WriteProfileInt("Search", "FoldYo", 0);
        CSettingsDlg dlg(*chat.session, nullptr);
        QVERIFY(!Find<QCheckBox>(&dlg, "foldYoCheck")->isChecked());
        QVERIFY(!Find<QCheckBox>(&dlg, "fixLayoutCheck")->isChecked());
        QVERIFY(!Find<QCheckBox>(&dlg, "morphologyCheck")->isChecked());
        QVERIFY(Find<QCheckBox>(&dlg, "spellingCheck")->isChecked());
        Find<QCheckBox>(&dlg, "fixLayoutCheck")->setChecked(true);
        Find<QCheckBox>(&dlg, "spellingCheck")->setChecked(false);
        Find<QCheckBox>(&dlg, "foldYoCheck")->setChecked(true);
        dlg.accept();
        QCOMPARE(Raw(s, "Search", "FoldYo"), std::string("1"));
        QCOMPARE(Raw(s, "Search", "FixLayout"), std::string("1"));
        QCOMPARE(Raw(s, "Search", "Morphology"), std::string("0"));
        QCOMPARE(Raw(s, "Search", "Spelling"), std::string("0"));
    }

    // Every checkbox is toggled, the question radio chosen, another file picked and the bot colour
    // changed. Cancel must then leave no settings file, and the session's mind path, bot colour
    // and transcript line colour must stay as they were.
    void settingsCancelWritesAndChangesNothing() {
        Chat chat;
        QVERIFY(chat.session->Start());
        chat.Say("Привет.");
        CSettingsDlg dlg(*chat.session, nullptr);
        dlg.setColourChooser([](QWidget*, tn3::Colour* c) {
            *c = 0x0000FF;
            return true;
        });
        // Injected choosers replace the nested file and colour dialogs, so no modal window opens
        // and the test never blocks.
        dlg.setFileChooser([](QWidget*, const QString&) { return QString("/tmp/other.dat"); });
        for (auto* box : dlg.findChildren<QCheckBox*>())
            box->toggle();
        Click(&dlg, "questionRadio");
        Click(&dlg, "openButton");
        auto* list = Find<QListWidget>(&dlg, "colourList");
        // Emitting itemActivated directly stands in for a double click on the bot row.
        emit list->itemActivated(list->item(1));
        // The dialog holds the new colour itself. The session is touched only on OK.
        QCOMPARE(dlg.botColour(), tn3::Colour{0x0000FF});
        Click(&dlg, "cancelButton");
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!chat.SettingsFileExists());
        QCOMPARE(chat.session->mindPath(), chat.Path("mind.dat"));
        QCOMPARE(chat.session->transcript().GetColour(1), tn3::Colour{16711680});
        QCOMPARE(chat.session->botColor(), tn3::Colour{16711680});
    }

    // What the settings file says of the session's mind file and colours
    // reaches the session on OK only: opening the dialog and cancelling it
    // leaves the session as it was.
    void settingsReachTheSessionOnOkOnly() {
        // The same setup runs once with cancel and once with OK. Each pass builds a fresh Chat, so
        // nothing carries over between them.
        for (const bool ok : {false, true}) {
            Chat chat;
            QVERIFY(chat.session->Start());
            chat.Say("Привет.");
            tn3::SettingsStore& s = chat.session->settings();
            s.WriteProfileString("Basic", "MindFile", tn3::PathToCp1251(chat.Path("другая.dat")));
            s.WriteProfileInt("Colors", "User", 0x00FF00);
            s.WriteProfileInt("Colors", "Bot", 0x0000FF);
            CSettingsDlg dlg(*chat.session, nullptr);
            // The dialog reads the stored keys, not the session. The field and the colour show the
            // hand-written values while the session still has mind.dat and its old colours.
            QCOMPARE(Find<QLineEdit>(&dlg, "mindFileEdit")->text(),
                     QString::fromStdString(chat.Path("другая.dat").string()));
            QCOMPARE(dlg.userColour(), tn3::Colour{0x00FF00});
            QCOMPARE(chat.session->mindPath(), chat.Path("mind.dat"));
            QCOMPARE(chat.session->userColor(), tn3::Colour{0});
            QCOMPARE(chat.session->botColor(), tn3::Colour{16711680});
            if (!ok) {
                dlg.reject();
                QCOMPARE(chat.session->mindPath(), chat.Path("mind.dat"));
                QCOMPARE(chat.session->botColor(), tn3::Colour{16711680});
                continue;
            }
            Find<QLineEdit>(&dlg, "mindFileEdit")->clear();  // keeps the path read
            dlg.accept();
            // OK pushes the stored path and both stored colours into the session.
            QCOMPARE(chat.session->mindPath(), chat.Path("другая.dat"));
            QCOMPARE(chat.session->userColor(), tn3::Colour{0x00FF00});
            QCOMPARE(chat.session->botColor(), tn3::Colour{0x0000FF});
            // The lines keep their colours: the dialog showed no change to them.
            QCOMPARE(chat.session->transcript().GetColour(0), tn3::Colour{0});
            QCOMPARE(chat.session->transcript().GetColour(1), tn3::Colour{16711680});
        }
    }

    // Clicks toggle the defaults, where AutoEnd, Training and UseNow are on. Turning AutoEnd off
    // disables both radios, and turning Training off disables UseNow. A disabled control still
    // writes on OK the value it held when it was disabled.
    void settingsEnablingRulesKeepValuesOfDisabledControls() {
        Chat chat;
        QVERIFY(chat.session->Start());
        CSettingsDlg dlg(*chat.session, nullptr);
        auto* autoEnd = Find<QCheckBox>(&dlg, "autoEndCheck");
        auto* training = Find<QCheckBox>(&dlg, "trainingCheck");
        auto* useNow = Find<QCheckBox>(&dlg, "useNowCheck");
        auto* period = Find<QRadioButton>(&dlg, "periodRadio");
        auto* question = Find<QRadioButton>(&dlg, "questionRadio");
        QVERIFY(period->isEnabled() && question->isEnabled() && useNow->isEnabled());

        QTest::mouseClick(question, Qt::LeftButton);
        QTest::mouseClick(autoEnd, Qt::LeftButton);
        QVERIFY(!period->isEnabled() && !question->isEnabled());
        QTest::mouseClick(useNow, Qt::LeftButton);  // off while enabled
        QTest::mouseClick(training, Qt::LeftButton);
        QVERIFY(!useNow->isEnabled());
        QTest::mouseClick(training, Qt::LeftButton);
        QVERIFY(useNow->isEnabled());
        QTest::mouseClick(training, Qt::LeftButton);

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
        chat.session->settings().WriteProfileInt("Dialog", "AddToMem", 0);
        CSettingsDlg dlg(*chat.session, nullptr);
        auto* addToMem = Find<QCheckBox>(&dlg, "addToMemCheck");
        auto* field = Find<QLineEdit>(&dlg, "mindFileEdit");
        QVERIFY(!addToMem->isChecked());
        // AddToMem is set by hand so the later checks can show that Reset and Open leave it alone.
        QTest::mouseClick(addToMem, Qt::LeftButton);

        Click(&dlg, "resetButton");
        // Reset puts the bare name, not a full path, into the field.
        QCOMPARE(field->text(), QString("mind.dat"));
        QVERIFY(addToMem->isChecked());

        const QString chosen = QString::fromStdString(chat.Path("база.dat").string());
        QString filterSeen;
        // The chooser records the filter it was given and returns a full path. An empty return,
        // used below, counts as cancelling.
        dlg.setFileChooser([&](QWidget*, const QString& filter) {
            filterSeen = filter;
            return chosen;
        });
        Click(&dlg, "openButton");
        QCOMPARE(field->text(), chosen);
        // Only the start of the filter is compared, in its Windows pipe form.
        QVERIFY(filterSeen.startsWith(QStringLiteral("Базы реплик Тараруна(*.dat)")));
        QVERIFY(addToMem->isChecked());

        dlg.setFileChooser([](QWidget*, const QString&) { return QString(); });
        Click(&dlg, "openButton");  // cancelled: the field keeps its path
        QCOMPARE(field->text(), chosen);

        dlg.accept();
        // On OK the session switches to the chosen file, and the key stores that file's path in
        // Windows-1251.
        QCOMPARE(chat.session->mindPath(), chat.Path("база.dat"));
        QCOMPARE(Raw(chat.session->settings(), "Basic", "MindFile"),
                 tn3::PathToCp1251(chat.Path("база.dat")));
        QCOMPARE(Raw(chat.session->settings(), "Dialog", "AddToMem"), std::string("1"));
    }

    // The key already names mind.dat. Emptying the field and pressing OK must keep both the
    // session's path and the key's value rather than clear them.
    void settingsEmptyMindFileFieldKeepsPathAndKey() {
        Chat chat;
        QVERIFY(chat.session->Start());
        chat.session->settings().WriteProfileString("Basic", "MindFile",
                                                    tn3::PathToCp1251(chat.Path("mind.dat")));
        CSettingsDlg dlg(*chat.session, nullptr);
        Find<QLineEdit>(&dlg, "mindFileEdit")->clear();
        dlg.accept();
        QCOMPARE(chat.session->mindPath(), chat.Path("mind.dat"));
        QCOMPARE(Raw(chat.session->settings(), "Basic", "MindFile"),
                 tn3::PathToCp1251(chat.Path("mind.dat")));
    }

    // before is the colour a side starts with, and key is the Colors entry that OK writes for it.
    // The text column pins each row's label.
    void settingsNewColourRecoloursLinesOfOneSide_data() {
        QTest::addColumn<int>("row");  // 0: the user's colour, 1: the bot's
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("before");
        QTest::addColumn<QString>("key");
        QTest::newRow("user") << 0
                              << QStringLiteral(
                                     "Ваших   (щелкните здесь дважды, чтобы изменить этот цвет)")
                              << 0u << "User";
        QTest::newRow("bot") << 1
                             << QStringLiteral(
                                    "Тараруна (щелкните здесь дважды, чтобы изменить этот цвет)")
                             << 16711680u << "Bot";
    }

    // Two exchanges give four transcript lines alternating user and bot, so line i belongs to side
    // i % 2. Picking a colour changes only the list item until OK. After OK, every line of the
    // chosen side is recoloured, the other side keeps its colour, the session's colour and key
    // change, and new lines use the new colour.
    void settingsNewColourRecoloursLinesOfOneSide() {
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(uint, before);
        QFETCH(QString, key);
        const tn3::Colour kGreen = 0x00FF00;
        // When row 0 picks the user's colour, the bot's lines keep 16711680. When row 1 picks the
        // bot's, the user's lines keep 0.
        const tn3::Colour other = row == 0 ? 16711680 : 0;  // the side that keeps its colour
        Chat chat;
        QVERIFY(chat.session->Start());
        chat.Say("Привет.");
        chat.Say("Хорошо.");
        tn3::Transcript& t = chat.session->transcript();
        QCOMPARE(t.GetCount(), 4);
        CSettingsDlg dlg(*chat.session, nullptr);
        // Set to a value neither side starts with, so the later comparison proves the chooser was
        // handed the side's current colour.
        tn3::Colour offered = 0xFFFFFFFF;
        dlg.setColourChooser([&](QWidget*, tn3::Colour* c) {
            offered = *c;
            *c = kGreen;
            return true;
        });
        auto* list = Find<QListWidget>(&dlg, "colourList");
        QCOMPARE(list->item(row)->text(), text);
        emit list->itemActivated(list->item(row));
        QCOMPARE(offered, tn3::Colour{before});
        QCOMPARE(list->item(row)->data(tn3::gui::TranscriptModel::kColourRole).toUInt(), kGreen);
        QCOMPARE(t.GetColour(row), tn3::Colour{before});  // nothing before OK
        dlg.accept();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(t.GetColour(i), i % 2 == row ? kGreen : other);
        QCOMPARE(row == 0 ? chat.session->userColor() : chat.session->botColor(), kGreen);
        // 65280 is kGreen, 0x00FF00, written in decimal, the form the key stores.
        QCOMPARE(Raw(chat.session->settings(), "Colors", key.toLatin1().constData()),
                 std::string("65280"));
        // Lines said from now on take the new colour.
        chat.Say("Привет.");
        // After the third Say the last two lines are user then bot, so GetCount()-2+row picks the
        // recoloured side and GetCount()-1-row picks the other.
        QCOMPARE(t.GetColour(t.GetCount() - 2 + row), kGreen);
        QCOMPARE(t.GetColour(t.GetCount() - 1 - row), other);
    }

    // The chooser writes 0x123456 and then returns false. The user colour must stay 0, so a value
    // written before a cancel is ignored.
    void settingsCancelledColourDialogKeepsTheColour() {
        Chat chat;
        QVERIFY(chat.session->Start());
        CSettingsDlg dlg(*chat.session, nullptr);
        dlg.setColourChooser([](QWidget*, tn3::Colour* c) {
            *c = 0x123456;  // a chooser that scribbles and then reports cancel
            return false;
        });
        auto* list = Find<QListWidget>(&dlg, "colourList");
        emit list->itemActivated(list->item(0));
        QCOMPARE(dlg.userColour(), tn3::Colour{0});
    }

    // Return on the focused colour list must open the chooser once and not trigger the OK button.
    // The dialog stays open and no settings file is written.
    void settingsEnterOnColourListOpensTheColourDialogOnly() {
        Chat chat;
        QVERIFY(chat.session->Start());
        CSettingsDlg dlg(*chat.session, nullptr);
        int asked = 0;
        dlg.setColourChooser([&](QWidget*, tn3::Colour* c) {
            ++asked;
            *c = 0x0000FF;
            return true;
        });
        dlg.show();
        // The dialog must be active for the key click to reach the list.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        auto* list = Find<QListWidget>(&dlg, "colourList");
        list->setFocus();
        list->setCurrentRow(0);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(asked, 1);
        QCOMPARE(dlg.userColour(), tn3::Colour{0x0000FF});
        QVERIFY(dlg.isVisible());
        QVERIFY(!chat.SettingsFileExists());
    }

    // Grabs the shown list as an image and samples pixels across the selected bot row. The row's
    // own colours must still show there rather than only the palette's highlight.
    void settingsColourListIsReadable() {
        Chat chat;
        QVERIFY(chat.session->Start());
        CSettingsDlg dlg(*chat.session, nullptr);
        dlg.show();
        auto* list = Find<QListWidget>(&dlg, "colourList");
        list->setCurrentRow(1);
        const QImage img = list->grab().toImage();
        const QRect line1 = list->visualItemRect(list->item(1));
        // The selected bot line lies on its own blue with yellow text.
        QSet<QRgb> colours;
        for (int x = line1.left(); x < line1.right(); ++x)
            colours.insert(
                img.pixel(x + list->frameWidth(), line1.center().y() + list->frameWidth()));
        QVERIFY(colours.contains(qRgb(0, 0, 255)));
        QVERIFY(colours.contains(qRgb(255, 255, 0)));
    }
};

// QTEST_MAIN builds the QApplication that the dialog's widgets need.
QTEST_MAIN(SettingsDlgTest)
#include "settings_dlg_test.moc"
