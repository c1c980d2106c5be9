/*
 * Turns the command-line words into start-up settings: palavraDeComando normalises one word, and
 * decidePartida uses the first word for developer mode and the second for the identifier swap. It
 * then settles installer mode and the edition through NTIPOAPP, which is read before and after
 * being set. The edition it returns is the value NTIPOAPP holds at the end.
 */
#include "shell/partida.h"

#include "shell/servicos.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/mensagens.h"

namespace vorlap {

namespace {

// Trims spaces only, not tabs; an all-space text gives "". Example: "  AB " gives first 2, last 3,
// so substr(2, 2) is "AB".
std::string apara(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// "#TROCAID=orig,dest" in the word: the two identifiers, cut to five characters; both empty
// unless both are given.
void trocaId(const std::string& word) {
    CIDCANDORIG.clear();
    CIDCANDDEST.clear();
    const std::string key = "#TROCAID=";
    const auto at = word.find(key);
    if (at == std::string::npos) return;
    std::string ids = word.substr(at + key.size());
    // The pair ends at the first space after the key. Example: "#TROCAID=1234567,AB X" gives
    // "1234567,AB", so orig is "12345" and dest is "AB".
    ids = ids.substr(0, ids.find(' '));
    const auto comma = ids.find(',');
    if (comma == std::string::npos) return;
    const std::string orig = ids.substr(0, comma).substr(0, 5);
    const std::string dest = ids.substr(comma + 1).substr(0, 5);
    if (orig.empty() || dest.empty()) return;
    CIDCANDORIG = orig;
    CIDCANDDEST = dest;
    INFORMACAO("ID de Candidata " + CIDCANDORIG + " será trocado por "_w + CIDCANDDEST +
               " ao abrir avaliação."_w);
}

} // namespace

std::string palavraDeComando(const char* argument) {
    if (!argument) return {};
    return apara(CMAIUSCULAS(fromUtf8(argument)));
}

Partida decidePartida(const std::string& firstWord, const std::string& secondWord) {
    Partida p;
    p.instalador = NTIPOAPP(std::nullopt) == 0;
    LDEBUG() = firstWord.find("#ZAPRO!") != std::string::npos;
    CIDCANDORIG.clear();
    CIDCANDDEST.clear();
    if (LDEBUG()) {
        trocaId(secondWord);
        DEBUGLOG();
        // Developer mode runs as the program unless the Installer choice below is taken.
        p.instalador = false;
        if (NTIPOAPP(std::nullopt) == 0) {
            int edition = 1;
            if (LEXIBESEGREDOS()) {
                switch (NPERGMODAL("ComportamentoExe", "Zapro!",
                                   "Como este executável deve se comportar?"_w,
                                   {"Vorlane normal", "Vorlane Quenmora", "Instalador"})) {
                case 2:
                    edition = 2;
                    break;
                case 3:
                    edition = 0;
                    p.instalador = true;
                    break;
                default:
                    break;
                }
            }
            if (edition) NTIPOAPP(edition);
        }
    }
    // "QUENMORA" gives edition 2; any other word gives 1.
    if (p.instalador) NTIPOAPP(firstWord == "QUENMORA" ? 2 : 1);
    p.edicao = NTIPOAPP(std::nullopt);
    return p;
}

} // namespace vorlap
