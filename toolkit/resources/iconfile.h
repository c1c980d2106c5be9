#pragma once
// The 32 x 32, 16-colour icon file the picture tools write: 766 bytes (directory, header,
// palette, pixels bottom-up, mask).

#include <QImage>
#include <string>

namespace vorlap {

// The icon of a 32 x 32 image. Pixels whose alpha is below half are transparent: colour 0 and
// set in the mask; the others take the nearest of the 16 colours of the classic palette.
std::string iconFile16(const QImage& image);

} // namespace vorlap
