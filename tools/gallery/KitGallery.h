#pragma once

#include <QImage>
#include <QString>

#include "design/theme/ThemeKind.h"

namespace orvel::gallery {

// The kit's building blocks in one page: buttons, rows and cards, page and form blocks, avatars,
// a sheet handle, a snack notice, a page stack and the gesture components, in the theme of `kind`.
// A null image when the page cannot be built; `error` then says why.
QImage kitSheet(design::OrvelThemeKind kind, QString* error = nullptr);

// The page itself, for tests that look at its items.
QByteArray kitGalleryQml();

}  // namespace orvel::gallery
