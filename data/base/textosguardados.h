#pragma once
// The texts kept at the end of a session with nobody to answer (the desktop session ended, the
// display was lost): what a window held typed and could not store where it belongs, because it
// does not validate (a comment without its topic, a row without its role) or because its
// record is held by another copy. Each is a file of its own in the evaluation's folder,
// enciphered as every stored text is, that names where it was typed. The next opening of the
// evaluation by the same examiner shows each once, so that the examiner can copy it, and then
// removes it. A text whose table keeps a backup of unsaved typing (the conclusions and the
// introductions) goes to that backup instead, and only its editor offers it back.

#include <string>
#include <vector>

namespace vorlap {

struct TextoGuardado {
    std::string cArquivo; // the file that holds it
    int nEx = 0;          // the examiner who typed it
    std::string cOrigem;  // where it was typed: the window and the item or the record
    std::string cTexto;   // what was typed (the texts of a row one after the other)
};

// Keeps what the logged examiner typed in the open evaluation; true when it is on the disk
// (written, flushed, in place under its name). An empty text keeps nothing (true).
bool LGUARDATEXTO(const std::string& origin, const std::string& text);
// The texts kept in the folder for the examiner, in the order they were kept; a file of the
// name's pattern that is not such a text is left out.
std::vector<TextoGuardado> aTextosGuardados(const std::string& folder, int examiner);
// Removes a kept text; true when it is gone.
bool lDescartaTextoGuardado(const TextoGuardado& kept);
// Shows each text kept in the open evaluation for its examiner, once, in a window that names
// where it was typed and lets it be copied (MOSTRATEXTORECUPERADO), then removes it.
void OFERECETEXTOSGUARDADOS();

// The window "Texto recuperado" (MOSTRATEXTO) of a text that the program could not store where
// it belongs, shown once so that the examiner can copy it: its label names where the text
// belongs (`origin`) and why it is shown (`why`, one line), then that it is not shown again.
void MOSTRATEXTORECUPERADO(const std::string& id, const std::string& origin, const std::string& why,
                           const std::string& text);

// One named part of a kept text: the name, a colon, a line break, the text; "" for a text
// of blanks only. The parts of a row are joined with a blank line between them.
std::string cParteGuardada(const std::string& name, const std::string& text);
std::string cJuntaPartes(const std::vector<std::string>& parts);

} // namespace vorlap
