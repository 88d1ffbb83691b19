// Window tests of the drawn pictures: the toolbar's image strip, the busy
// cursor and the program icon.
#include <QSet>
#include <QTest>

#include "gui/art.h"

class ArtTest : public QObject {
    Q_OBJECT

  private slots:
    void toolbarStripHasTwentyDistinctImages() {
        const QImage strip = tn3::gui::ToolbarStrip().toImage();
        // Twenty 16x16 cells side by side give a 320x16 strip.
        QCOMPARE(strip.size(), QSize(320, 16));
        QSet<QByteArray> seen;
        for (int i = 0; i < 20; ++i) {
            const QImage cell = strip.copy(i * 16, 0, 16, 16);
            int inked = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    inked += qAlpha(cell.pixel(x, y)) > 128;
            QVERIFY2(inked >= 30, qPrintable(QString("image %1 is nearly empty").arg(i)));
            // The raw bytes of each cell serve as the set key, so 20 entries means no two cells
            // are bit-for-bit identical.
            seen.insert(
                QByteArray(reinterpret_cast<const char*>(cell.constBits()), cell.sizeInBytes()));
        }
        QCOMPARE(seen.size(), 20);
    }

    void busyCursorAndIcon() {
        const QCursor cursor = tn3::gui::BusyCursor();
        QCOMPARE(cursor.pixmap().size(), QSize(32, 32));
        // The hot spot lies near the middle of the 32x32 picture.
        QCOMPARE(cursor.hotSpot(), QPoint(15, 15));
        const QIcon icon = tn3::gui::AppIcon();
        const QList<QSize> sizes = icon.availableSizes();
        for (int s : {16, 32, 48, 256})
            QVERIFY(sizes.contains(QSize(s, s)));
    }
};

QTEST_MAIN(ArtTest)
#include "art_test.moc"
