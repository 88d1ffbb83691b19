/*
 * Edits the [External] settings in a modal dialog. The constructor builds the controls, lays them
 * out and loads the stored values into them. It then installs the default file chooser and warning
 * box, and only after that connects the signals and sets which controls are enabled. Nothing
 * reaches the SettingsStore until accept passes its checks and writes every key at once. The
 * chooser and warning are std::function members, so a caller can swap them after construction and
 * before any click reaches OnBrowse or accept.
 */
#include "gui/external_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/chat_session.h"
#include "gui/qt_shell.h"
#include "settings/keys.h"

namespace tn3::gui {

namespace {

namespace k = tn3::keys;

// Parses a whole number as typed: blanks around it, an optional sign, digits.
bool ParseSeconds(const QString& text, int* out) {
    // Fails, leaving *out untouched, on an empty field, any non-digit or a value outside int: " 5
    // " gives 5, while "5s" and "" give false.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (ok)
        *out = v;
    return ok;
}

}  // namespace

CExternalDlg::CExternalDlg(tn3::SettingsStore& s, QWidget* parent) : QDialog(parent), settings_(s) {
    setObjectName("externalDialog");
    setWindowTitle(QStringLiteral("Настройка внешнего ввода и вывода"));
    // The order matters: LayOut needs the widgets, and the signals are connected only after
    // ShowSettings, so loading the values fires no slot; UpdateEnabling then sets the first
    // enabled state once.
    MakeControls();
    LayOut();
    ShowSettings();
    SetDefaultChoosers();
    Connect();
    UpdateEnabling();
}

void CExternalDlg::MakeControls() {
    read_ = new QCheckBox(QStringLiteral("Читать реплику пользователя из файла:"), this);
    read_->setObjectName("readCheck");
    onF4_ = new QRadioButton(QStringLiteral("по нажатию клавиши F4"), this);
    onF4_->setObjectName("methodF4Radio");
    byTimer_ = new QRadioButton(QStringLiteral("по таймеру каждые"), this);
    byTimer_->setObjectName("methodTimerRadio");
    // The group is exclusive by default and its ids double as the stored method values, so
    // checkedId gives 0, 1, or -1 when neither button is on.
    methods_ = new QButtonGroup(this);
    methods_->addButton(onF4_, 0);
    methods_->addButton(byTimer_, 1);
    timeOut_ = new QLineEdit(this);
    timeOut_->setObjectName("timeOutEdit");
    timeOut_->setMaximumWidth(60);
    noEnter_ = new QCheckBox(QStringLiteral("Выводить реплику Тараруна без нажатия  Enter"), this);
    noEnter_->setObjectName("noEnterCheck");
    write_ = new QCheckBox(QStringLiteral("Записывать реплику Тараруна в файл"), this);
    write_->setObjectName("writeCheck");
    extFile_ = new QLineEdit(this);
    extFile_->setObjectName("extFileEdit");
    extFile_->setMinimumWidth(260);
    reset_ = new QPushButton(QStringLiteral("Сброс"), this);
    reset_->setObjectName("resetButton");
    // Neither side button may become the default when it takes the focus, so Enter in a field
    // always presses OK and goes through accept's checks.
    reset_->setAutoDefault(false);
    browse_ = new QPushButton(QStringLiteral("Обзор..."), this);
    browse_->setObjectName("browseButton");
    browse_->setAutoDefault(false);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName("okButton");
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName("cancelButton");
}

void CExternalDlg::LayOut() {
    auto* input = new QGroupBox(QStringLiteral("Внешний ввод"), this);
    auto* inputGrid = new QGridLayout(input);
    inputGrid->addWidget(read_, 0, 0, 1, 4);
    inputGrid->addWidget(onF4_, 1, 1, 1, 3);
    inputGrid->addWidget(byTimer_, 2, 1);
    inputGrid->addWidget(timeOut_, 2, 2);
    inputGrid->addWidget(new QLabel(QStringLiteral("сек."), this), 2, 3);
    inputGrid->addWidget(noEnter_, 3, 0, 1, 4);
    // The empty narrow column 0 indents the method choices under the read box; the stretch in
    // column 3 keeps the seconds field and its label packed to the left.
    inputGrid->setColumnMinimumWidth(0, 16);
    inputGrid->setColumnStretch(3, 1);

    auto* output = new QGroupBox(QStringLiteral("Внешний вывод"), this);
    auto* outputBox = new QVBoxLayout(output);
    outputBox->addWidget(write_);

    auto* file = new QGroupBox(QStringLiteral("Файл для внешнего ввода и вывода"), this);
    auto* fileBox = new QVBoxLayout(file);
    fileBox->addWidget(extFile_);
    auto* fileButtons = new QHBoxLayout;
    fileButtons->addStretch();
    fileButtons->addWidget(reset_);
    fileButtons->addWidget(browse_);
    fileBox->addLayout(fileButtons);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(input);
    layout->addWidget(output);
    layout->addWidget(file);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CExternalDlg::ShowSettings() {
    // The values as the file holds them; the switches show what they do.
    read_->setChecked(tn3::Get(settings_, k::kRead) != 0);
    method_ = tn3::Get(settings_, k::kMethod);
    // A stored method other than 0 or 1 leaves both buttons off; method_ keeps the value so that
    // accept can write it back unchanged.
    if (method_ == 0)
        onF4_->setChecked(true);
    if (method_ == 1)
        byTimer_->setChecked(true);
    timeOut_->setText(QString::number(tn3::Get(settings_, k::kTimeOut)));
    noEnter_->setChecked(tn3::IsOn(settings_, k::kNoEnter));
    write_->setChecked(tn3::IsOn(settings_, k::kWrite));
    extFile_->setText(FromCp(tn3::Get(settings_, k::kExtFile)));
}

void CExternalDlg::SetDefaultChoosers() {
    chooseFile_ = ChooseFileToOpen;
    warn_ = [](QWidget* p, const QString& text) {
        QMessageBox box(QMessageBox::Warning, QString::fromUtf8(tn3::kAppCaption), text,
                        QMessageBox::Ok, p);
        box.exec();
    };
}

void CExternalDlg::Connect() {
    connect(read_, &QCheckBox::toggled, this, &CExternalDlg::UpdateEnabling);
    connect(onF4_, &QRadioButton::toggled, this, &CExternalDlg::UpdateEnabling);
    connect(byTimer_, &QRadioButton::toggled, this, &CExternalDlg::UpdateEnabling);
    connect(reset_, &QPushButton::clicked, this, &CExternalDlg::OnReset);
    connect(browse_, &QPushButton::clicked, this, &CExternalDlg::OnBrowse);
    connect(ok_, &QPushButton::clicked, this, &CExternalDlg::accept);
    connect(cancel_, &QPushButton::clicked, this, &CExternalDlg::reject);
}

QString CExternalDlg::FileFilter() {
    // "*" rather than "*.*": on this system a file name need not hold a dot.
    return QStringLiteral("Все файлы (*)");
}

void CExternalDlg::UpdateEnabling() {
    const bool read = read_->isChecked();
    onF4_->setEnabled(read);
    byTimer_->setEnabled(read);
    noEnter_->setEnabled(read);
    // With no method chosen the field stays usable, as with the timer.
    timeOut_->setEnabled(read && !onF4_->isChecked());
}

void CExternalDlg::OnReset() {
    extFile_->setText(QString::fromUtf8(k::kExtFile.def));
}

void CExternalDlg::OnBrowse() {
    // The chooser returns an empty string on cancel, and that leaves the field as it was.
    const QString path = chooseFile_(this, FileFilter());
    if (!path.isEmpty())
        extFile_->setText(path);
}

void CExternalDlg::accept() {
    int seconds = 0;
    // The seconds field is checked even when reading is off or F4 is chosen, so a bad value there
    // blocks saving any of the settings.
    if (!ParseSeconds(timeOut_->text(), &seconds)) {
        warn_(this, QStringLiteral("Please enter an integer."));
        // Only the parse failure moves the focus and selects the text; the below-1 case just warns
        // and leaves the focus where it is.
        timeOut_->setFocus();
        timeOut_->selectAll();
        return;
    }
    if (seconds < 1) {
        warn_(this, QStringLiteral("Чтение по таймеру не может быть меньше 1 секунды!"));
        return;
    }
    int method = method_;
    // Example: a stored method 7 with no button touched gives checkedId -1, so 7 is written again;
    // a click on the F4 button gives 0.
    if (methods_->checkedId() >= 0)
        method = methods_->checkedId();
    tn3::Put(settings_, k::kRead, read_->isChecked() ? 1 : 0);
    tn3::Put(settings_, k::kMethod, method);
    tn3::Put(settings_, k::kTimeOut, seconds);
    tn3::Put(settings_, k::kNoEnter, noEnter_->isChecked() ? 1 : 0);
    tn3::Put(settings_, k::kWrite, write_->isChecked() ? 1 : 0);
    tn3::Put(settings_, k::kExtFile, ToCp(extFile_->text()));
    // Closes with Accepted only after all six keys are written.
    QDialog::accept();
}

}  // namespace tn3::gui
