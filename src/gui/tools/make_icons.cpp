// tn3-make-icons: writes the program icon, as the window draws it, into the
// hicolor sizes of the desktop's icon theme, so the menu entry and the
// window show the same picture.
//
//   tn3-make-icons OUTDIR   writes OUTDIR/NxN/apps/tn3.png for every size
//
// Runs at build time on the offscreen platform; exit status 1 when a file
// cannot be written.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>

#include "art.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tn3-make-icons OUTDIR\n");
        return 2;
    }
    const QIcon icon = tn3::gui::AppIcon();
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
        const QString file = dir + QStringLiteral("/tn3.png");
        if (!QDir().mkpath(dir) || !icon.pixmap(size, size).save(file, "PNG")) {
            std::fprintf(stderr, "tn3-make-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
