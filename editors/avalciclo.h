#pragma once
// The end-of-cycle questionnaires (2610 presentation of the report, 2620 performance of the
// fellow examiners, 2630 the senior examiner, 2640 the process): each a window listing the
// questions beside the examiner's answers, with an edit cell under the list for the answer of
// the selected question. The four can be open at once, each once.
//
// The cell holds the lock of the answer it shows, and saves it before another answer is shown,
// before a form opens, before the evaluated examiner changes and before the window closes; a
// save that fails keeps the option and the comment in the cell and refuses the move.

#include <optional>
#include <string>
#include <vector>

namespace vorlap {

class AVCICRESPDBF;
class BOTAOBITMAP;
class BOTAOCOMBO;
class CAIXAEDICAOMEMO;
class CAIXAGRUPO;
class JANELA;
class SWBROWSER;

class CELULAAVALCICLO {
public:
    SWBROWSER* oBrw = nullptr;
    int nAreaPerg = 0, nAreaResp = 0;
    AVCICRESPDBF* oAvalResp = nullptr;
    int nTipoQ = 0;
    long nReg = 0;         // the answer shown (0: none)
    bool lTravado = false; // the cell holds its lock
    bool lSalvando = false;
    CAIXAGRUPO* oGrupo = nullptr;
    BOTAOBITMAP* oBotSalvar = nullptr;
    CAIXAEDICAOMEMO* oGetTexto = nullptr;
    BOTAOCOMBO* oCbxOpcao = nullptr;
    CAIXAEDICAOMEMO* oGetObs = nullptr;
    std::string cCodQ;
    int nNumCand = 0, nEx = 0, nOpcao = 0;
    std::string cObs;
    std::vector<double> anPercs; // -1 for the empty option, then one per option

    CELULAAVALCICLO* Cria(JANELA* dialog, SWBROWSER* browser, int questionsArea, int answersArea,
                          AVCICRESPDBF* answers);
    // Saves the answer shown, then shows the given answer record (0: none). False when the
    // save was refused (the cell keeps its answer).
    bool Conteudo(long record);
    // Saves the answer shown: true when saved or nothing was to be saved.
    bool lSalva();
    void RecebeFoco();
    // Releases the lock and ends the group box.
    void Fim();

    // What the controls hold now: the option and the comment.
    int nOpcaoEditada() const;
    std::string cObsEditada() const;
};

// The option texts and percentages of an option question as stored (value texts, never
// evaluated): the empty option and -1 in front; a text that is not a list gives only the
// empty option, a missing or non-numeric percentage is -1, and at most 99 options are offered.
void LEOPCOES(const std::string& optionsText, const std::string& percentsText,
              std::vector<std::string>& options, std::vector<double>& percents);

// Opens the questionnaire of the activity (2610-2640; others do nothing). The examiner counts
// only for 2620: the colleague evaluated (the first of the others when not given or not one
// of them).
void REGAVALCICLO(int activity, std::optional<int> examiner = std::nullopt);
// The closing of the kind's window (1-4): false while the answer shown cannot be saved and
// the examiner keeps it.
bool LREGAVALCICLOFIM(int kind);

// The kind's open window and its cell (null when none); the examiner evaluated in AEX.
JANELA* oJanelaAvalCiclo(int kind);
CELULAAVALCICLO* oCelulaAvalCiclo(int kind);
int nExAvaliado();
// Chooses another colleague in the open AEX window (as its combo does); false when the
// answer shown could not be saved first.
bool LTROCAEXAVALIADO(int examiner);

} // namespace vorlap
