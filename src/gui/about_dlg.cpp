/*
 * Builds the About dialog in its constructor: an icon frame beside a column of labels, above a
 * centred OK button. The folders label is added only when the caller passes text. Every widget is
 * parented to the dialog or its frame, so Qt deletes them along with it.
 */
#include "gui/about_dlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/art.h"

CAboutDlg::CAboutDlg(QWidget* parent, const QString& folders) : QDialog(parent) {
    setObjectName("aboutDialog");
    setWindowTitle(QStringLiteral("О программе-собеседнике Тарарун"));
    setWindowIcon(tn3::gui::AppIcon());

    // The icon sits in an untitled frame at the top left, the texts beside it.
    auto* frame = new QGroupBox(this);
    auto* iconBox = new QVBoxLayout(frame);
    auto* icon = new QLabel(frame);
    // The 32-pixel rendering of the program icon.
    icon->setPixmap(tn3::gui::AppIcon().pixmap(32, 32));
    iconBox->addWidget(icon);

    auto* version = new QLabel(QStringLiteral("Тарарун 3.0.17.562 бета 1"), this);
    version->setObjectName("versionLabel");
    auto* about =
        new QLabel(QStringLiteral("Собеседник, который говорит по-русски и учится у вас."), this);
    about->setObjectName("aboutLabel");
    auto* texts = new QVBoxLayout;
    texts->addWidget(version);
    texts->addWidget(about);
    // An empty string adds no label, so no blank row appears.
    if (!folders.isEmpty()) {
        // Where settings and the knowledge base are kept, selectable to copy.
        auto* where = new QLabel(folders, this);
        where->setObjectName("foldersLabel");
        where->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(where);
    }
    // The stretch keeps the labels at the top, level with the top-aligned icon.
    texts->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(frame, 0, Qt::AlignTop);
    top->addSpacing(8);
    // Stretch factor 1 gives the text column any extra width.
    top->addLayout(texts, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(true);
    // As the default button, OK is pressed by Enter.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // The dialog is fixed at its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
