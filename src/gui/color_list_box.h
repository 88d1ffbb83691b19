// CColorListBox: the transcript as a list view in which every line is drawn in
// its own colour, so that the user's lines and the bot's lines stand apart.
//
// The view shows a tn3::Transcript of the core and observes it (the core tells
// every change right after it happens; the model keeps a copy of the lines so
// that Qt sees each change between its begin and end calls). The selection
// follows Transcript::GetCurSel, and a click on a line sets the transcript's
// selection. Drawing rules:
// - an unselected line: its colour on the list's background; colour 0 is drawn
//   in the palette's WindowText, a disabled list draws grey;
// - the selected line: a background of its own colour, the text in the inverse
//   colour (255 minus each of red, green, blue); for colour 0 the text is the
//   palette's HighlightedText;
// - a focus frame around the current line while the list has the focus, as
//   the style draws it (some styles only after keyboard navigation);
// - the list's own frame in the palette's Highlight while it has the focus,
//   so the focus shows however it came and with no line at all;
// - a few pixels of padding between the frame and the lines;
// - text from the line's left edge, one line, never wrapped or elided, drawn as
//   it stands (an "&" is shown, not taken as a mnemonic); lines wider than the
//   view are reached with the horizontal scroll bar.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <vector>

#include "conversation/transcript.h"

namespace tn3::gui {

// A colour packed as 0x00BBGGRR turned into a QColor, and its inverse.
QColor ToQColor(Colour colour);
QColor InverseColour(Colour colour);

// The transcript as a Qt list model (one column, read-only).
class TranscriptModel : public QAbstractListModel, public TranscriptObserver {
    Q_OBJECT
  public:
    static constexpr int kColourRole = Qt::UserRole + 1;  // the line's Colour as uint

    // Observes the transcript until destroyed.
    explicit TranscriptModel(Transcript& transcript, QObject* parent = nullptr);
    ~TranscriptModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void OnLineInserted(int index) override;
    void OnLineRemoved(int index) override;
    void OnCleared() override;
    void OnSelectionChanged(int index) override;

    Transcript& transcript() { return transcript_; }
    // True while a change of the transcript is being passed on to the views.
    bool changing() const { return changing_; }

  signals:
    // The core selected a line (-1: none).
    void coreSelectionChanged(int index);

  private:
    Transcript& transcript_;
    std::vector<Transcript::Line> lines_;
    bool changing_ = false;
};

// Draws one line by the rules above.
class ColourLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The fixed height of every line for a font.
    static int LineHeight(const QFontMetrics& metrics);
};

class CColorListBox : public QListView {
    Q_OBJECT
  public:
    CColorListBox(Transcript& transcript, QWidget* parent = nullptr);

    TranscriptModel* transcriptModel() const { return model_; }

    // Pixels between the frame and the lines on every side.
    static constexpr int kPadding = 3;

  protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void SelectRow(int row);

    TranscriptModel* model_;
    bool followingCore_ = false;
};

}  // namespace tn3::gui
