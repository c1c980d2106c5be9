#pragma once
// The five drawing objects that the owner-drawn controls share, by use count:
//   1 pen in the button-highlight colour (light edge of 3D frames), 2 pen in the button-shadow
//   colour, 3 black pen, 4 brush in the button-face colour, 5 white brush.
// The first use creates them; releasing the last use deletes them.

#include "support/gdi.h"

namespace vorlap {

void W32GDIINI();
HGDIOBJ HW32GDIHANDLE(int number); // 0 when they do not exist or the number is not 1 to 5
void W32GDIFIM();

int sharedGdiUseCount();

} // namespace vorlap
