#pragma once
// The conclusions and introductions of the evaluation team's report: the window of the
// conclusions per criterion (edit 2500, view 2510), the general conclusion (2520, 2530) and
// the general introduction prepared before the visit (edit 2540, view 2560). At most one
// conclusions window and one introduction dialog exist at a time; asking for the other
// activity of an open one closes it first.

namespace vorlap {

class JANELA;
class SWBROWSER;

void CONCRIT(int activity);
void CONGER(int activity);
void INTROGER(int activity);

// The open conclusions window and its browser, or null.
JANELA* janelaConCrit();
SWBROWSER* browserConCrit();
// The open introduction dialog, or null.
JANELA* dialogoIntroGer();

} // namespace vorlap
