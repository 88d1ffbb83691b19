/*
 * Shows a Transcript in a list view that tracks it. TranscriptModel keeps its own copy of the
 * transcript's lines, kept in step by the transcript's observer callbacks, and serves each line's
 * text and colour. ColourLineDelegate paints each line in that colour. CColorListBox ties the
 * view's current row to the transcript's selection in both directions. The model's changing_ flag
 * and the view's followingCore_ flag stop each direction from echoing back into the other.
 */
#include "color_list_box.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "qt_shell.h"

namespace tn3::gui {

// A Colour holds red in its low byte, green in the next and blue in the third; e.g. 0x0000FF00
// becomes (0,255,0). The top byte is ignored.
QColor ToQColor(Colour colour) {
    return QColor(static_cast<int>(colour & 0xFFu), static_cast<int>((colour >> 8) & 0xFFu),
                  static_cast<int>((colour >> 16) & 0xFFu));
}

// Inverts each channel and drops the top byte; e.g. red 0x000000FF becomes 0x00FFFF00, that is
// (0,255,255).
QColor InverseColour(Colour colour) {
    return ToQColor(~colour & 0x00FFFFFFu);
}

// ---- model ----

TranscriptModel::TranscriptModel(Transcript& transcript, QObject* parent)
    : QAbstractListModel(parent), transcript_(transcript), lines_(transcript.lines()) {
    // The transcript reports every insert, removal, clear and selection change to this model. The
    // destructor removes it again so the transcript never calls a dead model.
    transcript_.SetObserver(this);
}

TranscriptModel::~TranscriptModel() {
    transcript_.SetObserver(nullptr);
}

int TranscriptModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant TranscriptModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(lines_.size())) {
        return {};
    }
    const Transcript::Line& line = lines_[static_cast<size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return FromCp(line.text);
        case kColourRole:
            return QVariant::fromValue(static_cast<uint>(line.colour));
        default:
            return {};
    }
}

void TranscriptModel::OnLineInserted(int index) {
    // The transcript must already hold the new line at index. An index equal to the copy's size
    // appends. Any other index is ignored.
    if (index < 0 || index > static_cast<int>(lines_.size()) || index >= transcript_.GetCount()) {
        return;
    }
    // changing_ spans begin/end so that the view's own current-row moves during the insert are not
    // written back to the transcript.
    changing_ = true;
    beginInsertRows(QModelIndex(), index, index);
    lines_.insert(lines_.begin() + index, transcript_.lines()[static_cast<size_t>(index)]);
    endInsertRows();
    changing_ = false;
    // The view may have moved its current row while the rows shifted, so the transcript's
    // selection is sent again to put it back.
    emit coreSelectionChanged(transcript_.GetCurSel());
}

void TranscriptModel::OnLineRemoved(int index) {
    if (index < 0 || index >= static_cast<int>(lines_.size())) {
        return;
    }
    changing_ = true;
    beginRemoveRows(QModelIndex(), index, index);
    lines_.erase(lines_.begin() + index);
    endRemoveRows();
    changing_ = false;
    emit coreSelectionChanged(transcript_.GetCurSel());
}

void TranscriptModel::OnCleared() {
    changing_ = true;
    beginResetModel();
    // A reset copies the whole line list again rather than clearing it, so lines the transcript
    // keeps after a clear still show.
    lines_ = transcript_.lines();
    endResetModel();
    changing_ = false;
    emit coreSelectionChanged(transcript_.GetCurSel());
}

void TranscriptModel::OnSelectionChanged(int index) {
    emit coreSelectionChanged(index);
}

// ---- delegate ----

int ColourLineDelegate::LineHeight(const QFontMetrics& metrics) {
    // Never below 16 pixels: a 12-pixel font gives max(12,13)+3 = 16, an 18-pixel font gives 21.
    return std::max(metrics.height(), 13) + 3;
}

QSize ColourLineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    const QFontMetrics& fm = option.fontMetrics;
    // Width of the whole text plus 2. With no wrapping or eliding, this lets the horizontal scroll
    // bar reach the end of long lines.
    return QSize(fm.horizontalAdvance(text) + 2, LineHeight(fm));
}

void ColourLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    if (!index.isValid()) {
        return;
    }
    const Colour colour = index.data(TranscriptModel::kColourRole).toUInt();
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool enabled = option.state.testFlag(QStyle::State_Enabled);
    const QPalette& pal = option.palette;

    painter->save();
    if (selected) {
        // A selected line is filled with its own colour, and its text is drawn in the inverse
        // colour below.
        painter->fillRect(option.rect, ToQColor(colour));
    }
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = option.rect;
        focus.backgroundColor = selected ? ToQColor(colour) : pal.color(QPalette::Base);
        const QWidget* widget = option.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }

    QColor text;
    if (selected) {
        // Colour 0 does not draw black: it takes the palette's text colours, highlighted or
        // normal.
        text = colour == 0 ? pal.color(QPalette::Active, QPalette::HighlightedText)
                           : InverseColour(colour);
    } else if (!enabled) {
        text = pal.color(QPalette::Disabled, QPalette::WindowText);
    } else {
        text = colour == 0 ? pal.color(QPalette::Active, QPalette::WindowText) : ToQColor(colour);
    }
    painter->setPen(text);
    painter->setFont(option.font);
    QRect r = option.rect;
    const QString line = index.data(Qt::DisplayRole).toString();
    // The rectangle grows to the text's width so that drawText does not clip a line wider than the
    // visible row.
    r.setWidth(std::max(r.width(), option.fontMetrics.horizontalAdvance(line) + 2));
    painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
    painter->restore();
}

// ---- view ----

CColorListBox::CColorListBox(Transcript& transcript, QWidget* parent)
    : QListView(parent), model_(new TranscriptModel(transcript, this)) {
    setModel(model_);
    setItemDelegate(new ColourLineDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setUniformItemSizes(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    // The padding shows the list's paper, not the window behind it.
    setViewportMargins(kPadding, kPadding, kPadding, kPadding);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    connect(model_, &TranscriptModel::coreSelectionChanged, this, &CColorListBox::SelectRow);
    // While lines come and go, the view moves its current line by itself; that
    // is no choice of the user's: the model tells the core's selection after
    // every change, and the view's own moves meanwhile are not passed on.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                // Skips moves made by SelectRow and those the view makes while the model changes
                // rows.
                if (followingCore_ || model_->changing()) {
                    return;
                }
                // The user picked a line: the transcript's selection follows.
                const int row = current.isValid() ? current.row() : -1;
                // followingCore_ is set while writing, so the transcript's selection callback
                // reaches SelectRow and returns there at once.
                if (row != model_->transcript().GetCurSel()) {
                    followingCore_ = true;
                    model_->transcript().SetCurSel(row);
                    followingCore_ = false;
                }
            });
    // The view starts on the transcript's current selection.
    SelectRow(transcript.GetCurSel());
}

bool CColorListBox::event(QEvent* event) {
    // The list's own paint event draws its frame (the lines are the viewport's).
    const bool handled = QListView::event(event);
    // Runs after the base class has painted. While the list has focus, it draws a two-pixel
    // highlight frame along the widget's outer edge.
    if (event->type() == QEvent::Paint && hasFocus()) {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Active, QPalette::Highlight));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
    return handled;
}

void CColorListBox::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    // update() repaints the whole widget, so the focus frame drawn in event() appears or
    // disappears.
    update();  // the frame, not only the lines
}

void CColorListBox::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    update();
}

void CColorListBox::SelectRow(int row) {
    if (followingCore_ || model_->changing()) {
        return;
    }
    followingCore_ = true;
    // A row of -1 or out of range gives an invalid index. The selection and the current row are
    // then cleared.
    const QModelIndex index = model_->index(row, 0);
    if (index.isValid()) {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    } else {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    }
    followingCore_ = false;
}

}  // namespace tn3::gui
