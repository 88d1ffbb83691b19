/*
 * Builds the settings dialog over a ChatSession's settings store. The constructor makes the
 * controls, lays them out in groups, loads every value from the store and then wires the signals.
 * Edits stay in the widgets and in the working colours userColour_ and botColour_ until OK. accept
 * then writes them back to the store and updates the session's mind path and line colours; Cancel
 * leaves everything as read. Every nested dialog goes through the replaceable chooseFile_ and
 * chooseColour_, and an event filter on the colour list stops Enter from also pressing the default
 * button.
 */
#include "gui/settings_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/chat_session.h"
#include "gui/color_list_box.h"
#include "gui/qt_shell.h"
#include "settings/keys.h"
#include "text/cp1251.h"
#include "text/file_io.h"

namespace tn3::gui {

namespace {

namespace k = tn3::keys;

// Packs the colour with red in the low byte, green in the next byte and blue in bits 16 to 23;
// e.g. red 255, green 128, blue 0 gives 0x0080FF.
tn3::Colour FromQColor(const QColor& c) {
    return static_cast<tn3::Colour>(c.red()) | (static_cast<tn3::Colour>(c.green()) << 8) |
           (static_cast<tn3::Colour>(c.blue()) << 16);
}

// Row 0 shows the user's colour and row 1 the bot's; OnColourLineActivated and ShowColourLine both
// rely on this order.
const char* const kLineTexts[2] = {
    "Ваших   (щелкните здесь дважды, чтобы изменить этот цвет)",
    "Тараруна (щелкните здесь дважды, чтобы изменить этот цвет)",
};

}  // namespace

CSettingsDlg::CSettingsDlg(tn3::ChatSession& s, QWidget* parent) : QDialog(parent), session_(s) {
    setObjectName("settingsDialog");
    setWindowTitle(QStringLiteral("Настройки"));
    // The order matters: LayOut places widgets that MakeControls and MakeColourList create, and
    // ShowSettings fills list rows that must already exist.
    MakeControls();
    MakeColourList();
    LayOut();
    ShowSettings();
    SetDefaultChoosers();
    Connect();
    // Signals are connected only after the values are shown, so the setChecked calls in
    // ShowSettings reach no slot; UpdateEnabling therefore runs once by hand to match the loaded
    // state.
    UpdateEnabling();
}

void CSettingsDlg::MakeControls() {
    // Each control gets an object name, by which findChild can reach it from outside the dialog.
    auto check = [this](const char* text, const char* name) {
        auto* box = new QCheckBox(QString::fromUtf8(text), this);
        box->setObjectName(name);
        return box;
    };
    auto button = [this](const char* text, const char* name) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(name);
        return b;
    };
    addToMem_ = check("Добавить диалог в базу реплик при завершении общения без предупреждения",
                      "addToMemCheck");
    saveToFile_ =
        check("Сохранять диалог в файл журнала при завершении общения", "saveToFileCheck");
    autoEnd_ = check(
        "Исправлять отсутствие знака препинания в конце реплики без предупреждения, добавляя: ",
        "autoEndCheck");
    period_ = new QRadioButton(QStringLiteral("\".\" (точку)"), this);
    period_->setObjectName("periodRadio");
    question_ = new QRadioButton(QStringLiteral("\"?\" (знак вопроса)"), this);
    question_->setObjectName("questionRadio");
    // The group makes the two marks exclusive of each other.
    auto* marks = new QButtonGroup(this);
    marks->addButton(question_, 0);
    marks->addButton(period_, 1);
    training_ = check("Включить режим обучения во время общения", "trainingCheck");
    useNow_ = check("Использовать выученные реплики в текущем диалоге", "useNowCheck");
    selfTalk_ = check("Разрешить Тараруну отвечать самому себе", "selfTalkCheck");
    thoughtsOn_ = check("Разрешить Тараруну \"произносить\" мысли вслух", "thoughtsOnCheck");
    mindFile_ = new QLineEdit(this);
    mindFile_->setObjectName("mindFileEdit");
    reset_ = button("Сброс", "resetButton");
    // With autoDefault off, these buttons do not become the default when focused, so Enter still
    // goes to the OK button.
    reset_->setAutoDefault(false);
    open_ = button("Открыть...", "openButton");
    open_->setAutoDefault(false);
    dupCheck_ = check("Удалять дубликаты дуплетов при загрузке базы реплик", "dupCheckCheck");
    fixLayout_ =
        check("Понимать реплики, набранные в латинской раскладке или транслитом", "fixLayoutCheck");
    morphology_ =
        check("Узнавать слова в других формах (падежах, лицах, числах)", "morphologyCheck");
    spelling_ = check("Исправлять опечатки по словарю русского языка", "spellingCheck");
    foldYo_ = check("Считать «ё» и «е» одной буквой", "foldYoCheck");
    ok_ = button("Ага", "okButton");
    // As the default button it is pressed by Enter in the dialog, which runs accept.
    ok_->setDefault(true);
    cancel_ = button("Отмена", "cancelButton");
}

void CSettingsDlg::MakeColourList() {
    colours_ = new QListWidget(this);
    colours_->setObjectName("colourList");
    // Each line in its own colour, drawn as the transcript draws its lines.
    colours_->setItemDelegate(new ColourLineDelegate(colours_));
    // There are no scroll bars because ShowSettings sizes the list to show both rows whole.
    colours_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    colours_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Uniform sizes let the height of row 0 stand for both rows in that sizing.
    colours_->setUniformItemSizes(true);
    for (const char* text : kLineTexts)
        colours_->addItem(QString::fromUtf8(text));
}

QGroupBox* CSettingsDlg::DialogGroup() {
    auto* group = new QGroupBox(QStringLiteral("Диалог"), this);
    auto* box = new QVBoxLayout(group);
    box->addWidget(addToMem_);
    box->addWidget(saveToFile_);
    return group;
}

QGroupBox* CSettingsDlg::InputGroup() {
    auto* group = new QGroupBox(QStringLiteral("Ввод реплик"), this);
    auto* box = new QVBoxLayout(group);
    box->addWidget(autoEnd_);
    auto* markRow = new QHBoxLayout;
    markRow->addSpacing(20);
    markRow->addWidget(period_);
    markRow->addSpacing(20);
    markRow->addWidget(question_);
    markRow->addStretch();
    box->addLayout(markRow);
    box->addWidget(training_);
    auto* useNowRow = new QHBoxLayout;
    useNowRow->addSpacing(20);
    useNowRow->addWidget(useNow_);
    box->addLayout(useNowRow);
    box->addWidget(selfTalk_);
    return group;
}

QGroupBox* CSettingsDlg::MindGroup() {
    auto* group = new QGroupBox(QStringLiteral("База реплик"), this);
    auto* box = new QVBoxLayout(group);
    box->addWidget(thoughtsOn_);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Загружать базу реплик из:"), this));
    fileRow->addStretch();
    fileRow->addWidget(reset_);
    fileRow->addWidget(open_);
    box->addLayout(fileRow);
    box->addWidget(mindFile_);
    box->addWidget(dupCheck_);
    return group;
}

// The second chance of a line that nothing in the base answers as typed.
QGroupBox* CSettingsDlg::UnderstandingGroup() {
    auto* group = new QGroupBox(QStringLiteral("Понимание реплик"), this);
    auto* box = new QVBoxLayout(group);
    box->addWidget(fixLayout_);
    box->addWidget(morphology_);
    box->addWidget(spelling_);
    box->addWidget(foldYo_);
    return group;
}

void CSettingsDlg::LayOut() {
    auto* colourGroup = new QGroupBox(QStringLiteral("Цвет реплик:"), this);
    auto* colourBox = new QVBoxLayout(colourGroup);
    colourBox->addWidget(colours_);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok_);
    buttons->addStretch();
    buttons->addWidget(cancel_);

    // Top to bottom as the groups read.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DialogGroup());
    layout->addWidget(InputGroup());
    layout->addWidget(MindGroup());
    layout->addWidget(UnderstandingGroup());
    layout->addWidget(colourGroup);
    layout->addLayout(buttons);
}

void CSettingsDlg::ShowSettings() {
    // Copies every setting from the store into the controls. It also records the values that the
    // session's own state depends on, the mind path and the colours, for ApplySessionState.
    const tn3::SettingsStore& st = session_.settings();
    addToMem_->setChecked(tn3::IsOn(st, k::kAddToMem));
    saveToFile_->setChecked(tn3::IsOn(st, k::kSaveToFile));
    thoughtsOn_->setChecked(tn3::IsOn(st, k::kThoughtsOn));
    autoEnd_->setChecked(tn3::IsOn(st, k::kAutoEnd));
    // Any value but 1 adds "?", so the choice shows what the chat does.
    (tn3::IsOn(st, k::kPunctuation) ? period_ : question_)->setChecked(true);
    selfTalk_->setChecked(tn3::IsOn(st, k::kSelfTalk));
    training_->setChecked(tn3::IsOn(st, k::kTrainingOn));
    useNow_->setChecked(tn3::IsOn(st, k::kUseNow));
    // An empty MindFile would leave the session without a file to save the
    // knowledge base into; the current path is shown (and kept) instead.
    const std::string mind = tn3::Get(st, k::kMindFile, tn3::PathToCp1251(session_.mindPath()));
    if (!mind.empty())
        readMindPath_ = tn3::PathFromCp1251(mind);
    // The field shows the path read or, when there is none, the session's path, converted from
    // cp1251 for display.
    mindFile_->setText(FromCp(tn3::PathToCp1251(readMindPath_.value_or(session_.mindPath()))));
    // Unlike the other switches, DupCheck is tested for any nonzero value rather than through
    // IsOn.
    dupCheck_->setChecked(tn3::Get(st, k::kDupCheck) != 0);
    fixLayout_->setChecked(tn3::IsOn(st, k::kFixLayout));
    morphology_->setChecked(tn3::IsOn(st, k::kMorphology));
    spelling_->setChecked(tn3::IsOn(st, k::kSpelling));
    foldYo_->setChecked(tn3::IsOn(st, k::kFoldYo));
    // Each colour is kept twice: the read copy feeds ApplySessionState on OK, and the working copy
    // is the one the colour dialog changes.
    readUserColour_ = static_cast<tn3::Colour>(tn3::Get(st, k::kUserColor));
    readBotColour_ = static_cast<tn3::Colour>(tn3::Get(st, k::kBotColor));
    userColour_ = readUserColour_;
    botColour_ = readBotColour_;

    ShowColourLine(0);
    ShowColourLine(1);
    // Two lines high, and wide enough for the longer line.
    const int row = colours_->sizeHintForRow(0);
    const int frame = 2 * colours_->frameWidth();
    // E.g. rows 18 pixels high and a frame width of 1 give a height of 2*18+2 = 38 pixels.
    colours_->setFixedHeight(2 * row + frame);
    // The extra 8 pixels leave room beyond the text's own width hint.
    colours_->setMinimumWidth(colours_->sizeHintForColumn(0) + frame + 8);
}

void CSettingsDlg::SetDefaultChoosers() {
    // These are the defaults for normal use; setFileChooser and setColourChooser may replace them
    // after construction.
    chooseFile_ = ChooseFileToOpen;
    chooseColour_ = [](QWidget* p, tn3::Colour* colour) {
        const QColor c = QColorDialog::getColor(ToQColor(*colour), p);
        // QColorDialog returns an invalid colour on cancel; the colour is then left as it was, and
        // false tells the caller to keep it.
        if (!c.isValid())
            return false;
        *colour = FromQColor(c);
        return true;
    };
}

void CSettingsDlg::Connect() {
    connect(autoEnd_, &QCheckBox::toggled, this, &CSettingsDlg::UpdateEnabling);
    connect(training_, &QCheckBox::toggled, this, &CSettingsDlg::UpdateEnabling);
    connect(reset_, &QPushButton::clicked, this, &CSettingsDlg::OnResetMindFile);
    connect(open_, &QPushButton::clicked, this, &CSettingsDlg::OnOpenMindFile);
    // itemActivated follows the platform's activation gesture, such as a double click; Enter is
    // caught first by eventFilter.
    connect(colours_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { OnColourLineActivated(colours_->row(item)); });
    // Lets eventFilter see the list's key presses before the list handles them.
    colours_->installEventFilter(this);
    // OK goes through the overridden accept, which writes the settings before closing.
    connect(ok_, &QPushButton::clicked, this, &CSettingsDlg::accept);
    // Cancel is QDialog::reject alone, so nothing is written.
    connect(cancel_, &QPushButton::clicked, this, &CSettingsDlg::reject);
}

QString CSettingsDlg::MindFileFilter() {
    // "*" rather than "*.*": on this system a file name need not hold a dot.
    return QStringLiteral("Базы реплик Тараруна(*.dat);;Все файлы (*)");
}

bool CSettingsDlg::eventFilter(QObject* watched, QEvent* event) {
    // Enter on the colour list opens the colour dialog, and only that: the
    // list passes the key on after it, which would press "Ага" as well.
    if (watched == colours_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // With no current item Enter is still swallowed, so it never falls through to the
            // default button.
            if (QListWidgetItem* item = colours_->currentItem())
                OnColourLineActivated(colours_->row(item));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CSettingsDlg::UpdateEnabling() {
    // The punctuation choice applies only while autoEnd_ is on, and useNow_ only while training_
    // is on; disabled controls keep their checked state and are still written on OK.
    period_->setEnabled(autoEnd_->isChecked());
    question_->setEnabled(autoEnd_->isChecked());
    useNow_->setEnabled(training_->isChecked());
}

void CSettingsDlg::OnOpenMindFile() {
    // An empty result means the chooser was cancelled, and the field is then left as it was.
    const QString path = chooseFile_(this, MindFileFilter());
    if (!path.isEmpty())
        mindFile_->setText(path);
}

void CSettingsDlg::OnResetMindFile() {
    // Puts the key's default value in the field; nothing is saved until OK, and Cancel discards
    // it.
    mindFile_->setText(QString::fromUtf8(k::kMindFile.def));
}

void CSettingsDlg::OnColourLineActivated(int row) {
    // Rows other than 0 and 1 are ignored, so a stray index never picks a colour.
    if (row != 0 && row != 1)
        return;
    tn3::Colour& colour = row == 0 ? userColour_ : botColour_;
    // The chooser works on a copy, so a cancelled choice leaves the held colour untouched; the row
    // is redrawn either way.
    tn3::Colour chosen = colour;
    if (chooseColour_(this, &chosen))
        colour = chosen;
    ShowColourLine(row);
}

void CSettingsDlg::ShowColourLine(int row) {
    QListWidgetItem* item = colours_->item(row);
    if (!item)
        return;
    // The colour goes into the item under the transcript's colour role, where the delegate reads
    // it when painting.
    item->setData(TranscriptModel::kColourRole,
                  static_cast<uint>(row == 0 ? userColour_ : botColour_));
    // Only this row's rectangle is repainted.
    colours_->update(colours_->visualItemRect(item));
}

void CSettingsDlg::ApplySessionState() {
    // Resets the session to the mind path and colours as read, so the comparisons in accept
    // measure changes against the settings rather than against any earlier session state.
    if (readMindPath_)
        session_.setMindPath(*readMindPath_);
    session_.setColors(readUserColour_, readBotColour_);
}

void CSettingsDlg::accept() {
    // This must run first. Afterwards session_.userColor() and botColor() hold the read colours,
    // so RecolorLines below fires only for a colour changed here. E.g. read 0x0000FF and picked
    // 0x00FF00: the user lines are recoloured; picked the same: they are not.
    ApplySessionState();
    tn3::SettingsStore& st = session_.settings();
    tn3::Put(st, k::kAddToMem, addToMem_->isChecked() ? 1 : 0);
    tn3::Put(st, k::kSaveToFile, saveToFile_->isChecked() ? 1 : 0);
    tn3::Put(st, k::kThoughtsOn, thoughtsOn_->isChecked() ? 1 : 0);
    tn3::Put(st, k::kAutoEnd, autoEnd_->isChecked() ? 1 : 0);
    // A checked period button stores 1, and a checked question button stores 0.
    tn3::Put(st, k::kPunctuation, period_->isChecked() ? 1 : 0);
    tn3::Put(st, k::kSelfTalk, selfTalk_->isChecked() ? 1 : 0);
    tn3::Put(st, k::kTrainingOn, training_->isChecked() ? 1 : 0);
    tn3::Put(st, k::kUseNow, useNow_->isChecked() ? 1 : 0);
    // An empty field keeps the path and the key as they are. The new path is
    // used by the next reload and the next start; nothing is loaded now.
    const QString mind = mindFile_->text();
    // A field holding only spaces counts as empty, but a non-empty field is stored untrimmed.
    if (!mind.trimmed().isEmpty()) {
        // The path goes to the store and to the session in cp1251, the encoding ShowSettings reads
        // it back from.
        const std::string cp = ToCp(mind);
        session_.setMindPath(tn3::PathFromCp1251(cp));
        tn3::Put(st, k::kMindFile, cp);
    }
    tn3::Put(st, k::kDupCheck, dupCheck_->isChecked() ? 1 : 0);
    tn3::Put(st, k::kFixLayout, fixLayout_->isChecked() ? 1 : 0);
    tn3::Put(st, k::kMorphology, morphology_->isChecked() ? 1 : 0);
    tn3::Put(st, k::kSpelling, spelling_->isChecked() ? 1 : 0);
    tn3::Put(st, k::kFoldYo, foldYo_->isChecked() ? 1 : 0);
    tn3::Put(st, k::kUserColor, static_cast<int>(userColour_));
    tn3::Put(st, k::kBotColor, static_cast<int>(botColour_));
    // The second argument selects the lines to recolour, 0 for the user's and 1 for the bot's,
    // matching the list rows.
    if (userColour_ != session_.userColor())
        session_.RecolorLines(userColour_, 0);
    if (botColour_ != session_.botColor())
        session_.RecolorLines(botColour_, 1);
    // After recolouring, the session takes the new colours for the lines written from now on.
    session_.setColors(userColour_, botColour_);
    // Closes with the Accepted result only after everything has been written.
    QDialog::accept();
}

}  // namespace tn3::gui
