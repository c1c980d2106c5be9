#pragma once
// LGERATEXTO, the frame of every text export: the file is chosen, created, written by the
// caller's generator under a wait window and opened in the text editor, whose program is watched
// without holding the program up (when it fails, the examiner is told where the file is);
// LSELFONTE, the font chooser.

#include "support/nativefiles.h"

#include <functional>
#include <string>

namespace vorlap {

class JANELA;

// Writes into the open file; true when the text is complete.
using BlocoGeraTexto = std::function<bool(FileHandle file)>;

// The generator's answer; false when the examiner cancelled or the file could not be created.
bool LGERATEXTO(const std::string& settingKey, const BlocoGeraTexto& generator,
                const std::string& notice, const std::string& title, const std::string& waitText);

// The message of a text file that cannot be created.
std::string cMsgArquivoNaoCriado(const std::string& path);
// The message of a finished text file that nothing opened: where it was written (the full
// path).
std::string cMsgTextoNaoAberto(const std::string& path);

// Lets the examiner choose a face, size, bold and italic; true (the four values set) on "Ok",
// false with the four values untouched otherwise.
bool LSELFONTE(JANELA* owner, std::string& face, int& size, bool& bold, bool& italic);

} // namespace vorlap
