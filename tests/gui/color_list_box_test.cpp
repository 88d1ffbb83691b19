// The transcript list: each line in its colour, the selected line on its own
// colour with the inverse text, colour 0 in the palette's colours, no wrapping,
// and the selection kept in step with the core's transcript both ways.
#include <QScrollBar>
#include <QTest>

#include "color_list_box.h"

using namespace tn3;
using namespace tn3::gui;

// Checks CColorListBox against a live Transcript by showing the view and then driving either the
// core or the mouse. Results are read back from the model or from pixels grabbed from the
// viewport. CountOnRow is the shared pixel probe: the colour tests count exact-colour pixels
// inside a row's visual rectangle instead of asking the delegate. Each test builds its own
// Transcript and view, and waits for the window to be exposed before any grab or click.
class ColorListBoxTest : public QObject {
    Q_OBJECT

  private:
    // Pixels of exactly this colour along the middle of a line.
    static int CountOnRow(CColorListBox& view, int row, const QColor& colour) {
        // Flushes pending repaints, such as those after SetCurSel, so the grab shows the current
        // selection.
        QCoreApplication::processEvents();
        const QImage shot = view.viewport()->grab().toImage();
        const QRect r = view.visualRect(view.model()->index(row, 0));
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            // A long line's rectangle can run past the viewport, so x is clamped to 0 and to the
            // image width to keep pixelColor inside the grabbed image.
            for (int x = std::max(0, r.left()); x <= std::min(r.right(), shot.width() - 1); ++x) {
                // Equality is exact with no tolerance, so antialiased edge pixels never count; the
                // callers therefore ask for only more than 10 text pixels.
                if (shot.pixelColor(x, y) == colour) {
                    ++n;
                }
            }
        }
        return n;
    }

  private slots:
    void linesDrawnByTheColourRules_data() {
        QTest::addColumn<uint>("colour");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QColor>("background");  // invalid: the list's own
        QTest::addColumn<QColor>("text");
        const QPalette pal;
        const QColor windowText = pal.color(QPalette::Active, QPalette::WindowText);
        const QColor highlighted = pal.color(QPalette::Active, QPalette::HighlightedText);
        QTest::newRow("user line, colour 0") << 0u << false << QColor() << windowText;
        // Colours are plain uints with red in the low byte: 0xFF0000 is drawn as QColor(0, 0,
        // 255), and 0x0000FF as red.
        QTest::newRow("bot line, blue") << 0xFF0000u << false << QColor() << QColor(0, 0, 255);
        QTest::newRow("selected bot line: yellow on blue")
            << 0xFF0000u << true << QColor(0, 0, 255) << QColor(255, 255, 0);
        // Colour 0 is the one exception to the inverse rule: when selected it goes on black with
        // the palette's highlighted text.
        QTest::newRow("selected colour 0: highlight text on black")
            << 0u << true << QColor(0, 0, 0) << highlighted;
        // 0x010101 is the value nearest to 0 and must not be treated as colour 0, which would draw
        // it in windowText.
        QTest::newRow("almost black is drawn exactly")
            << 0x010101u << false << QColor() << QColor(1, 1, 1);
        // Inverse text is 255 minus each channel: (1,1,1) gives (254,254,254), blue gives yellow,
        // and red gives cyan.
        QTest::newRow("almost black selected: inverse text")
            << 0x010101u << true << QColor(1, 1, 1) << QColor(254, 254, 254);
        QTest::newRow("red, selected: cyan text")
            << 0x0000FFu << true << QColor(255, 0, 0) << QColor(0, 255, 255);
    }

    void linesDrawnByTheColourRules() {
        QFETCH(uint, colour);
        QFETCH(bool, selected);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        Transcript t;
        // Row 0 lets SetCurSel(0) leave the row under test unselected while something else is
        // selected; the dense letters give plenty of solid ink pixels.
        t.AddLine("MMMM IIII HHHH", 0x00FF00);  // a green neighbour
        t.AddLine("MMMM IIII HHHH", colour);
        CColorListBox view(t);
        view.resize(300, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        t.SetCurSel(selected ? 1 : 0);
        // The row's area in pixels. A background must fill more than half of it, so a colour that
        // appears only behind the glyphs fails.
        const int area = view.visualRect(view.model()->index(1, 0)).width() *
                         view.visualRect(view.model()->index(1, 0)).height();
        QVERIFY(CountOnRow(view, 1, text) > 10);
        if (background.isValid()) {
            QVERIFY(CountOnRow(view, 1, background) > area / 2);
        } else {
            // An invalid background means the row is unselected, so it must show the list's Base
            // colour.
            QVERIFY(CountOnRow(view, 1, view.palette().color(QPalette::Base)) > area / 2);
        }
    }

    void longLinesAreNotWrappedButScrolled() {
        Transcript t;
        t.AddLine("short", 0);
        // 300 'W' characters are far wider than the 200-pixel view.
        t.AddLine(std::string(300, 'W'), 0xFF0000);
        CColorListBox view(t);
        view.resize(200, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();
        const QRect first = view.visualRect(view.model()->index(0, 0));
        const QRect second = view.visualRect(view.model()->index(1, 0));
        // Equal heights show that the long line stayed on one line instead of wrapping.
        QCOMPARE(first.height(), second.height());
        // A scroll range above 1000 pixels shows that the width went into horizontal scrolling.
        QVERIFY(view.horizontalScrollBar()->maximum() > 1000);
    }

    void selectionFollowsTheCoreAndTheUser() {
        Transcript t;
        for (const char* line : {"one.", "two.", "three.", "four."}) {
            t.AddLine(line, 0);
        }
        CColorListBox view(t);
        view.resize(200, 150);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // From core to view, setting the transcript's selection moves both the current index and
        // the selection.
        t.SetCurSel(2);
        QCOMPARE(view.currentIndex().row(), 2);
        QVERIFY(view.selectionModel()->isRowSelected(2, QModelIndex()));

        // From view to core, a click at the centre of row 1 must update GetCurSel.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          view.visualRect(view.model()->index(1, 0)).center());
        QCOMPARE(t.GetCurSel(), 1);

        // Deleting the selected line leaves no selection, in the core and on screen.
        t.DeleteLine(1);
        QCOMPARE(t.GetCurSel(), -1);
        QVERIFY(!view.selectionModel()->hasSelection());
        QCOMPARE(view.model()->rowCount(), 3);

        // Recolouring by delete and insert shows the new colour.
        t.DeleteLine(0);
        t.InsertLine(0, "one.", 0x0000FF);
        t.SetCurSel(0);
        // kColourRole carries the raw uint, so 0x0000FF reads back unchanged.
        QCOMPARE(view.model()->index(0, 0).data(TranscriptModel::kColourRole).toUInt(), 0x0000FFu);
        QCOMPARE(view.model()->index(0, 0).data().toString(), QStringLiteral("one."));

        // Clearing empties the model and the core's selection together.
        t.ResetContent();
        QCOMPARE(view.model()->rowCount(), 0);
        QCOMPARE(t.GetCurSel(), -1);
    }

    void anAmpersandIsShownAsTyped() {
        // Each line is drawn as it stands: "&" is no mnemonic mark here.
        Transcript t;
        t.AddLine("AB", 0);
        t.AddLine("A&B", 0);
        t.AddLine("A&&B", 0);
        CColorListBox view(t);
        view.resize(200, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage shot = view.viewport()->grab().toImage();
        const QColor paper = view.palette().color(QPalette::Base);
        // The rightmost column with ink in a line: the drawn text's width.
        auto right = [&](int row) {
            const QRect r = view.visualRect(view.model()->index(row, 0));
            int last = -1;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = 0; x < std::min(r.right(), shot.width()); ++x) {
                    // Any pixel other than Base counts as ink, so the last such column is where
                    // the drawn text ends.
                    if (shot.pixelColor(x, y) != paper) {
                        last = std::max(last, x);
                    }
                }
            }
            return last;
        };
        // Each line adds a visible '&', so its ink must end more than 3 pixels further right; a
        // mnemonic would hide the single '&' and fold '&&' into one.
        QVERIFY(right(1) > right(0) + 3);
        QVERIFY(right(2) > right(1) + 3);
    }

    void windows1251TextIsShownInUnicode() {
        Transcript t;
        // The transcript holds Windows-1251 bytes, and the model's display text must be their
        // Unicode decoding.
        t.AddLine("\xcf\xf0\xe8\xe2\xe5\xf2 & \xb8", 0);  // "Привет & ё"
        CColorListBox view(t);
        QCOMPARE(view.model()->index(0, 0).data().toString(), QStringLiteral("Привет & ё"));
    }
};

QTEST_MAIN(ColorListBoxTest)
#include "color_list_box_test.moc"
