// The program's own pictures, drawn in code so the window needs no image
// files: the program icon, the toolbar's strip of twenty 16x16 button images
// and the busy cursor whose picture spells "думаю".
//
// Contract: every function returns a fresh value on each call; nothing is
// read from disk (the window itself prefers "tn3.ico" and "tn3.bmp" from the
// current directory when they load). Needs a QGuiApplication.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>

namespace tn3::gui {

// The program icon in several sizes (16 to 256 pixels).
QIcon AppIcon();

// Number and size of the toolbar images.
inline constexpr int kToolbarImageCount = 20;
inline constexpr int kToolbarImageSize = 16;

// 320x16: twenty 16x16 images in toolbar order: new dialog, load, save, add to
// memory | reload, import, update | eng->rus, rus->eng | get answer, undo,
// self-talk, read from file | external settings, settings | web, mail, help,
// about | exit. Transparent where nothing is drawn.
QPixmap ToolbarStrip();

// 32x32 with hot spot (15,15): the word "думаю" on a small bubble.
QCursor BusyCursor();

}  // namespace tn3::gui
