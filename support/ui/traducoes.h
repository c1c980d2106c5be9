#pragma once
// Qt's own dialogs (the file and print dialogs, the standard buttons of its message boxes) speak
// the program's language: Qt's Brazilian Portuguese translations, installed once into the
// running application.

namespace vorlap {

// Loads "qtbase_pt_BR.qm" from Qt's translations folder into the application; false when there
// is no application or the file cannot be loaded (Qt's dialogs then keep their own texts).
bool instalaTraducoesQt();

} // namespace vorlap
