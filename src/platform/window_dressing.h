#pragma once
// The look every window shares: the small tile drawn over the whole window. Picture buttons
// (toolkit/picture_button.h) carry the button look themselves.
//
// A window class calls applyWindowDressing(*this, ...) once in its constructor; painting and
// resizing then tile the background by themselves.

#include <QColor>
#include <QFont>
#include <QPixmap>

#include "platform/toolkit/form.h"

namespace lrv {

// How a window's tiling reports a picture it cannot draw.
enum class TileReport {
    Silent,              // most windows: nothing
    CommonBox,           // the main window: the common error box, name "TileBackground"
    UnderCaptionAndEnd,  // the splash: a box titled with its caption, then the program ends
};

// The shared tile picture (":/pictures/tile.svg", drawn at build time); null when it cannot be
// loaded.
QPixmap backgroundTile();

// Gives `form` the tiled background and the way its tiling reports errors.
void applyWindowDressing(Form& form, TileReport report = TileReport::Silent);

// A font of the window designs, in points.
QFont designFont(const QString& family, qreal points, bool bold = false);
// A colour of the window designs, written as &HBBGGRR: blue in the high byte.
QColor designColor(unsigned bgr);

}  // namespace lrv
