/*
 * Runs four evaluation windows, one per kind 1–4, each opened from the activity code in kTipos.
 * REGAVALCICLO opens the question and answer tables and relates them for the current candidate and
 * examiner. It then builds a browser over the questions and, below it, a CELULAAVALCICLO that
 * edits the answer of the current row. Every row change goes through segueLinha: the cell saves
 * the answer shown and loads the new one, and if that save fails the list moves back. The cell
 * locks the answer it shows, and each write notifies the browser through the action registered at
 * opening. Each kind keeps its state in a static JanelaAval, which LREGAVALCICLOFIM resets on
 * close; kind 2 also chooses the examiner being evaluated, through LTROCAEXAVALIADO.
 */
#include "editors/avalciclo.h"

#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/recortes.h"
#include "data/base/registros.h"
#include "data/base/textosguardados.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/navegador/swbrowser.h"
#include "data/tabelas/basevorlane.h"
#include "data/textos/avcicpergdbf.h"
#include "data/textos/avcicrespdbf.h"
#include "platform/table/workarea.h"
#include "scoring/entradasform.h"
#include "support/colour.h"
#include "support/text1252.h"
#include "support/valuetext.h"
#include "toolkit/bitmap.h"
#include "toolkit/combo.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/radio.h"

#include <QPointer>
#include <algorithm>
#include <memory>

namespace vorlap {

using namespace dados;

namespace {

// LEOPCOES reads at most this many options, in addition to the empty entry at index 0.
constexpr std::size_t kMaxOpcoes = 99; // OPCAO is two digits

const std::string& msgNaoSalvou() {
    static const std::string m =
        "Não foi possível salvar o parecer e o comentário para a questão."_w;
    return m;
}

// One row per kind, in kind order (kind = index + 1): the activity code that opens the window, the
// dialog and browser id, the form the form button opens, and the activity code passed with that
// form for every kind but 2.
struct Tipo {
    int atividade;
    const char* id;
    const char* form;
    int atividadeForm;
};
constexpr Tipo kTipos[] = {{2610, "RegARG", "FORMAVAL", 3100},
                           {2620, "RegAEX", "FORMAVEX", 3110},
                           {2630, "RegASR", "FORMAVAL", 3120},
                           {2640, "RegAP", "FORMAVAL", 3130}};

// The state of one window, one per kind; aberta tells whether the rest is in use. The whole is
// reset to a default JanelaAval on close, on a failed opening and when kind 2 has no one to
// evaluate.
struct JanelaAval {
    bool aberta = false;
    // A QPointer turns null once the dialog is destroyed, which lets REGAVALCICLO tell a live
    // window from stale state.
    QPointer<CAIXADIALOGOVORLANE> dlg;
    SWBROWSER* brw = nullptr;
    AVCICPERGDBF* perg = nullptr;
    AVCICRESPDBF* resp = nullptr;
    // Work areas opened on the two tables (0 when not open); acao is the notification handle
    // removed on close.
    int areaPerg = 0, areaResp = 0, acao = 0;
    std::unique_ptr<CELULAAVALCICLO> cel;
    int ex = 0; // the examiner the answers are about
    // Kind 2 only: the examiners that can be evaluated, which excludes the logged-in one; exVar is
    // the value bound to the examiner combo.
    std::vector<int> exs;
    std::shared_ptr<Value> exVar;
    ROTULO* nome = nullptr;
};

JanelaAval& janela(int kind) {
    static JanelaAval j[4];
    // Kinds outside 1..4 are clamped: 0 shares the slot of kind 1, and 7 shares the slot of kind
    // 4.
    return j[std::clamp(kind, 1, 4) - 1];
}

std::string nomeEx() {
    return OPARMSIS ? OPARMSIS->cNomeEX : std::string("Examinador");
}

void tabelas(int kind, AVCICPERGDBF*& perg, AVCICRESPDBF*& resp) {
    perg = nullptr;
    resp = nullptr;
    if (!OBASESIS) return;
    // The default branch covers kind 4 and any other value; without OBASESIS both stay null, which
    // REGAVALCICLO reports as unavailable.
    switch (kind) {
    case 1:
        perg = OBASESIS->oARGperg.get();
        resp = OBASESIS->oARGresp.get();
        break;
    case 2:
        perg = OBASESIS->oAEXperg.get();
        resp = OBASESIS->oAEXresp.get();
        break;
    case 3:
        perg = OBASESIS->oASRperg.get();
        resp = OBASESIS->oASRresp.get();
        break;
    default:
        perg = OBASESIS->oAPperg.get();
        resp = OBASESIS->oAPresp.get();
        break;
    }
}

std::string titulo(int kind) {
    switch (kind) {
    case 1:
        return "Avaliação de Apresentação do "_w + (OPARMSIS ? OPARMSIS->cIniRG : "");
    case 2:
        return "Avaliação de Desempenho dos "_w + CTRADUZTOKEN("Examinadores");
    case 3:
        return "Avaliação de Desempenho de "_w + (OPARMSIS ? OPARMSIS->cNomeEXSR : "");
    default:
        return "Avaliação do Processo"_w;
    }
}

std::string botaoForm(int kind) {
    switch (kind) {
    case 1:
        return "Form. A" + (OPARMSIS ? OPARMSIS->cIniRG : std::string());
    case 2:
        return "Form. AEX";
    case 3:
        return "Form. ASR";
    default:
        return "Form. AP";
    }
}

// The answer related to the current question (0: none).
long respostaRelacionada(int answersArea) {
    table::WorkArea* r = table::area(answersArea);
    // The current row of the answers area; eof or a non-positive recNo gives 0, which makes
    // Conteudo empty and hide the cell.
    return r && !r->eof() && r->recNo() > 0 ? r->recNo() : 0;
}

int exLogado() {
    // The positive NUMEX held in the control table wins; otherwise NEXSIS is used.
    if (OBASESIS && OBASESIS->oCtrl) {
        const Value v = OBASESIS->oCtrl->uValor("NUMEX", Value());
        if (v.isNumber() && v.number() > 0) return static_cast<int>(v.number());
    }
    return NEXSIS;
}

// The cell follows the list: the answer of the current row; when the answer shown cannot be
// saved the list goes back to its question.
void segueLinha(JanelaAval& j) {
    static bool voltando = false; // the list going back calls here again
    // The flag is static, so all four windows share it.
    if (!j.cel || !j.brw || voltando) return;
    // The save of the answer shown, on its way to the row clicked, tells the list, whose
    // recount reports the row again: the loading under way follows it, so nothing goes back.
    if (j.cel->lSalvando) return;
    // Conteudo saves the answer shown, then loads the one for the new row; true means the cell now
    // follows the row.
    if (j.cel->Conteudo(respostaRelacionada(j.areaResp))) return;
    // While the flag is set, a row move made by Situa re-enters through the browser callbacks and
    // returns at once; Fim clears the flag on every exit, including the early return below.
    voltando = true;
    struct Fim {
        ~Fim() { voltando = false; }
    } fim;
    table::WorkArea* q = table::area(j.areaPerg);
    if (!q || j.cel->cCodQ.empty()) return;
    AreaSelecionada keep;
    // Seeks in order 1 the question whose answer could not be saved, and moves the list back to it
    // so the row shown matches the cell.
    if (lBuscaNaOrdem(*q, 1, j.cel->cCodQ, 3)) j.brw->Situa();
}

} // namespace

void LEOPCOES(const std::string& optionsText, const std::string& percentsText,
              std::vector<std::string>& options, std::vector<double>& percents) {
    // Index 0 is the no-option entry (empty text, percent -1), so each option's position in the
    // vectors equals its stored OPCAO number.
    options = {""};
    percents = {-1};
    const Value o = UVALOREXP(optionsText);
    if (!o.isArray()) return;
    const Value p = UVALOREXP(percentsText);
    const std::size_t n = std::min(o.size(), kMaxOpcoes);
    // The evaluated arrays are read 1-based; for example, options {"Sim","Não"} with percents
    // {100,0} give options {"", "Sim", "Não"} and percents {-1, 100, 0}.
    for (std::size_t i = 1; i <= n; ++i) {
        options.push_back(o.at(i).isTextOrMemo() ? o.at(i).text() : std::string());
        const Value& v = p.isArray() ? p.at(i) : Value();
        // A non-text option gives an empty entry; a missing or non-numeric percent gives -1.
        percents.push_back(v.isNumber() ? v.number() : -1);
    }
}

// --- the cell --------------------------------------------------------------------------------

CELULAAVALCICLO* CELULAAVALCICLO::Cria(JANELA* dialog, SWBROWSER* browser, int questionsArea,
                                       int answersArea, AVCICRESPDBF* answers) {
    // Keeps the browser, the two areas and the answers table the cell works with, then builds its
    // controls inside one group.
    oBrw = browser;
    nAreaPerg = questionsArea;
    nAreaResp = answersArea;
    oAvalResp = answers;
    oGrupo = SWGRUPO("Questão selecionada"_w, true, dialog);
    oBotSalvar =
        (new BOTAOBITMAP)
            ->Cria(
                folhaBotoesComando(), 3, {}, [this] { lSalva(); }, TAM_AUTO, TAM_AUTO, oGrupo, true,
                false, "Clique para salvar o parecer e o comentário em edição"_w,
                "Salvar parecer e comentário"_w);
    // These bound values are fresh and not kept anywhere: the cell reads the typed option and
    // comment back from the controls, through nOpcaoEditada and cObsEditada.
    oGetTexto = SWMEMO(vinculoDe(std::make_shared<Value>(std::string())), POS_ESQUERDA, -35, -2,
                       true, oGrupo, "Questão que precisa de seu parecer"_w);
    oCbxOpcao = (new BOTAOCOMBO)
                    ->Cria(vinculoDe(std::make_shared<Value>(0.0)), {""}, Array{Value(0.0)}, {}, {},
                           -10, TAM_AUTO, oGrupo, true, false,
                           "Indique seu parecer sobre a questão"_w, "Parecer sobre a questão"_w);
    oGetObs =
        SWMEMO(vinculoDe(std::make_shared<Value>(std::string())), POS_ESQUERDA, -20, -3, false,
               oGrupo, "Informe opcionalmente um comentário específico sobre a questão"_w,
               "Comentário sobre a questão (opcional)"_w);
    // The save button goes top-left, with the question text to its right up to the border. The
    // comment goes below the text and to the right of the option combo. The combo lines up with
    // the text's left edge and is centred on the comment.
    oBotSalvar->InfoPos(POS_ESQUERDA, oGrupo, 0, POS_TOPO, oGrupo, 0);
    oGetTexto->InfoPos(POS_DEPOIS, oBotSalvar, 8, POS_TOPO, oGrupo, 0);
    oGetTexto->InfoTam(TAM_ATEBORDA, 0, 0, 0);
    oGetObs->InfoPos(POS_DEPOIS, oCbxOpcao, 4, POS_ABAIXO, oGetTexto, 4);
    oGetObs->InfoTam(TAM_ATEBORDA, 0, 0, 0);
    oCbxOpcao->InfoPos(POS_ESQUERDA, oGetTexto, 0, POS_CENTRO, oGetObs, 0);
    return this;
}

int CELULAAVALCICLO::nOpcaoEditada() const {
    // Conteudo gives the combo the values 0..n, the option indices, so its value is the chosen
    // OPCAO.
    return oCbxOpcao ? static_cast<int>(oCbxOpcao->uValor().number()) : 0;
}

std::string CELULAAVALCICLO::cObsEditada() const {
    return oGetObs ? oGetObs->cTexto() : std::string();
}

bool CELULAAVALCICLO::Conteudo(long record) {
    // A reload is refused while a save runs.
    if (lSalvando) return false;
    // The same record again: nothing to do, and what is typed stays.
    if (record != 0 && record == nReg) return true;
    // The answer shown is saved first; if that fails the cell keeps it, and segueLinha moves the
    // list back.
    if (!lSalva()) return false;
    // The previous answer's lock is released before another one is taken.
    if (lTravado && oAvalResp) oAvalResp->nDestrava(nReg);
    lTravado = false;
    table::WorkArea* q = table::area(nAreaPerg);
    nTipoQ = q && !q->eof() ? static_cast<int>(nCampo(*q, "TIPOQ")) : 0;
    // Question types 1 and 3 take no answer (the list paints their rows apart), and neither does a
    // row with no answer record; the cell empties and hides.
    if (record == 0 || nTipoQ == 1 || nTipoQ == 3 || !oAvalResp) {
        nReg = 0;
        cCodQ.clear();
        oBotSalvar->Habilita(false);
        oGetTexto->Exibe(false);
        oCbxOpcao->Exibe(false);
        oGetObs->Exibe(false);
        return true;
    }
    nReg = record;
    // A refused lock does not stop the loading; lSalva tries the lock again before writing.
    lTravado = oAvalResp->lTrava(record);
    {
        AreaSelecionada keep;
        AreaPropria a(*oAvalResp, 0);
        // If the record cannot be reached, the cell is left with no answer (nReg 0) and the lock
        // just taken is released.
        if (!a.ok() || !a->goTo(record)) {
            nReg = 0;
            if (lTravado) oAvalResp->nDestrava(record);
            lTravado = false;
            return true;
        }
        // These fields are the reference lSalva uses to tell that the record was written
        // elsewhere.
        nNumCand = static_cast<int>(nCampo(*a, "NUMCAND"));
        nEx = static_cast<int>(nCampo(*a, "NUMEX"));
        cCodQ = cCampo(*a, "CODQ");
        nOpcao = static_cast<int>(nCampo(*a, "OPCAO"));
        cObs = cCampoDecripto(*a, "TEXTO");
    }
    std::vector<std::string> options{""};
    anPercs = {-1};
    // Only type 2 offers options; every other type keeps the lone empty entry and a hidden combo.
    if (nTipoQ == 2)
        LEOPCOES(q->fieldGet("OPCOES").text(), q->fieldGet("PERCS").text(), options, anPercs);
    Array values(options.size());
    for (std::size_t i = 0; i < options.size(); ++i)
        values[i] = static_cast<double>(i);
    // A stored option outside the list shows as none: with options {"", A, B}, a stored 5 shows 0.
    const int shown = nOpcao >= 0 && static_cast<std::size_t>(nOpcao) < options.size() ? nOpcao : 0;
    oCbxOpcao->NovasOpcoes(options, values, {}, Value(static_cast<double>(shown)), true);
    oGetTexto->cTexto(cCodQ + " - " + q->fieldGet("TEXTO").text());
    oGetObs->cTexto(cObs);
    oBotSalvar->Habilita(true);
    oGetTexto->Exibe(true);
    oCbxOpcao->Exibe(nTipoQ == 2);
    oGetObs->Exibe(true);
    return true;
}

bool CELULAAVALCICLO::lSalva() {
    // With nothing loaded, the answer counts as saved.
    if (nReg == 0 || !oAvalResp) return true;
    // A nested call while a save is running returns false; Fim clears the flag on every exit.
    if (lSalvando) return false;
    lSalvando = true;
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{lSalvando};
    if (!lTravado) lTravado = oAvalResp->lTrava(nReg);
    if (!lTravado) {
        INFORMACAO(msgNaoSalvou());
        return false;
    }
    // Questions that are not multiple choice always store option 0.
    const int option = nTipoQ == 2 ? nOpcaoEditada() : 0;
    const std::string obs = cObsEditada();
    AreaSelecionada keep;
    AreaPropria a(*oAvalResp, 1);
    if (!a.ok()) return false;
    // True while the current row is still this candidate's, examiner's and question's answer, not
    // at eof and not deleted.
    const auto guarda = [&] {
        return !a->eof() && !a->deleted() && static_cast<int>(nCampo(*a, "NUMCAND")) == nNumCand &&
               static_cast<int>(nCampo(*a, "NUMEX")) == nEx && cCampo(*a, "CODQ") == cCodQ;
    };
    a->goTo(nReg);
    if (!guarda()) {
        // The record no longer holds this answer (an integrity pass or a merge moved it): the
        // answer is sought by its key, or added as the set-up of the answers adds it.
        oAvalResp->nDestrava(nReg);
        lTravado = false;
        const std::string key = cChaveResposta(nNumCand, nEx, cCodQ);
        // Seeks the answer by its key; if it is absent, nNovoRegistroSeFalta adds it with option
        // 0, percent -1 and an empty comment, checking through the lambda that it is still
        // missing.
        long record = lBusca(*a, key) ? a->recNo() : 0;
        if (record == 0) {
            const int cand = nNumCand, ex = nEx;
            const std::string code = cCodQ;
            record = nNovoRegistroSeFalta(
                *oAvalResp, *a, [&] { return !lBusca(*a, key); },
                [cand, ex, code](table::WorkArea& w) {
                    return w.fieldPut("NUMCAND", cand) && w.fieldPut("NUMEX", ex) &&
                           w.fieldPut("CODQ", code) && w.fieldPut("OPCAO", 0) &&
                           w.fieldPut("PERC", -1) && GravaCripto(w, "TEXTO", "");
                });
            // A negative result with the key now found takes the record that was found.
            if (record < 0 && lBusca(*a, key)) record = a->recNo();
        }
        // The found or added record must be locked before it becomes the cell's record.
        if (record <= 0 || !(lTravado = oAvalResp->lTrava(record))) {
            INFORMACAO(msgNaoSalvou());
            return false;
        }
        nReg = record;
        a->goTo(nReg);
    }
    const int storedOption = static_cast<int>(nCampo(*a, "OPCAO"));
    const std::string storedObs = cCampoDecripto(*a, "TEXTO");
    // If nothing differs from what is stored, there is no write; only the reference values are
    // updated.
    if (option == storedOption && obs == storedObs) {
        nOpcao = option;
        cObs = obs;
        return true;
    }
    // Written elsewhere since this window read it, though the lock was held: replaced only
    // when the user says so; otherwise what was typed stays in the window.
    if ((storedOption != nOpcao || storedObs != cObs) &&
        dados::nPerguntaAlteradoFora("resposta", true, "janela", false) != 1)
        return false;
    // The percent of the chosen option, or -1 for no option or one out of range; for example,
    // option 2 with anPercs {-1, 100, 50} stores 50.
    const double perc = option > 0 && static_cast<std::size_t>(option) < anPercs.size()
                            ? anPercs[static_cast<std::size_t>(option)]
                            : -1;
    const bool ok = lGravaRegistro(
        *oAvalResp, *a, nReg,
        [&](table::WorkArea& w) {
            return w.fieldPut("OPCAO", option) && w.fieldPut("PERC", perc) &&
                   GravaCripto(w, "TEXTO", obs);
        },
        true);
    if (!ok) {
        INFORMACAO(msgNaoSalvou());
        return false;
    }
    // The written values become the new reference for the next save.
    nOpcao = option;
    cObs = obs;
    // Notifies the answers table's listeners; the action registered by REGAVALCICLO passes this to
    // the browser's TrataAtz. segueLinha ignores the row report that follows, because lSalvando is
    // still set.
    oAvalResp->NotificaAtz(nAreaResp, nReg, 2);
    return true;
}

void CELULAAVALCICLO::RecebeFoco() {
    if (nReg == 0) return;
    // Focus goes to the option combo while a multiple-choice question has no option chosen, and to
    // the comment otherwise.
    if (nTipoQ == 2 && nOpcaoEditada() == 0)
        oCbxOpcao->RecebeFoco();
    else
        oGetObs->RecebeFoco();
}

void CELULAAVALCICLO::Fim() {
    // Releases the lock and drops the record without saving; the callers save first.
    if (lTravado && oAvalResp) oAvalResp->nDestrava(nReg);
    lTravado = false;
    nReg = 0;
}

// --- the window ------------------------------------------------------------------------------

JANELA* oJanelaAvalCiclo(int kind) {
    // Null while the window of that kind is closed.
    return janela(kind).aberta ? janela(kind).dlg.data() : nullptr;
}
CELULAAVALCICLO* oCelulaAvalCiclo(int kind) {
    return janela(kind).aberta ? janela(kind).cel.get() : nullptr;
}
int nExAvaliado() {
    // Only the kind 2 window has an evaluated examiner; 0 otherwise.
    return janela(2).aberta ? janela(2).ex : 0;
}

bool LREGAVALCICLOFIM(int kind) {
    JanelaAval& j = janela(kind);
    // This is also the dialog's close callback: returning false keeps the dialog open.
    if (!j.aberta) return true;
    // An answer that cannot be saved is dropped only when the user confirms.
    if (j.cel && !j.cel->lSalva() &&
        !LCONFIRMACAO("Descartar o parecer e o comentário digitados nesta questão?"_w, 4, true))
        return false;
    // The teardown runs in this order: the cell releases its lock, the browser is suspended, the
    // notification action goes, the relation is cleared, both areas close, and the state resets.
    if (j.cel) j.cel->Fim();
    if (j.brw) j.brw->Suspende();
    if (j.resp && j.acao) j.resp->RemoveAcaoNotificacao(j.acao);
    if (j.perg) {
        j.perg->Relaciona(0, 0, 0, 0);
        if (j.areaPerg) j.perg->lFecha(j.areaPerg);
    }
    if (j.resp && j.areaResp) j.resp->lFecha(j.areaResp);
    j.cel.reset();
    j = JanelaAval{};
    return true;
}

bool LTROCAEXAVALIADO(int examiner) {
    JanelaAval& j = janela(2);
    if (!j.aberta || !j.cel) return false;
    if (examiner == j.ex) return true;
    // An examiner outside the list built at opening is refused.
    if (std::find(j.exs.begin(), j.exs.end(), examiner) == j.exs.end()) return false;
    if (!j.cel->lSalva()) {
        *j.exVar = Value(static_cast<double>(j.ex));
        return false;
    }
    j.ex = examiner;
    *j.exVar = Value(static_cast<double>(examiner));
    // Relating the questions to the new examiner's answers, then refreshing and following the row,
    // loads that examiner's answer into the cell.
    j.perg->Relaciona(j.areaPerg, j.areaResp, NCANDSIS, examiner);
    j.brw->Refresca();
    segueLinha(j);
    if (j.nome) j.nome->cTexto(CSTRINGPROTEGIDA(examiner, OBASESIS->oExam->cNomeEx(examiner)));
    return true;
}

void REGAVALCICLO(int activity, std::optional<int> examiner) {
    int kind = 0;
    // The activity code picks the kind; an unknown code opens nothing.
    for (int k = 0; k < 4; ++k)
        if (kTipos[k].atividade == activity) kind = k + 1;
    if (kind == 0) return;
    JanelaAval& j = janela(kind);
    if (j.aberta) {
        // A live dialog is restored and focused; a null QPointer means the dialog is gone, so the
        // stale state is torn down and the window opens again.
        if (CAIXADIALOGOVORLANE* d = j.dlg.data()) {
            d->nEstado(1);
            d->RecebeFoco();
            return;
        }
        LREGAVALCICLOFIM(kind);
    }
    AVCICPERGDBF* perg = nullptr;
    AVCICRESPDBF* resp = nullptr;
    tabelas(kind, perg, resp);
    // Kind 2 also needs the examiners table, for its list and names.
    if (!perg || !resp || !OBASESIS->oExam) {
        funcaoIndisponivel(activity);
        return;
    }
    j.aberta = true;
    j.perg = perg;
    j.resp = resp;
    // The logged-in examiner; kind 2 replaces it below with the examiner being evaluated.
    j.ex = exLogado();
    std::vector<std::string> nomes;
    if (kind == 2) {
        std::vector<int> numbers;
        std::vector<std::string> descriptions;
        OBASESIS->oExam->Examinadores(numbers, descriptions, 0, true);
        // Kind 2 evaluates the other examiners: the logged-in one is left out, names are paired by
        // index, and a missing name becomes empty text.
        for (std::size_t i = 0; i < numbers.size(); ++i)
            if (numbers[i] != j.ex) {
                j.exs.push_back(numbers[i]);
                nomes.push_back(i < descriptions.size() ? descriptions[i] : std::string());
            }
        if (j.exs.empty()) {
            j = JanelaAval{};
            INFORMACAO("Não existe nenhum outro "_w + nomeEx() + " na equipe para ser avaliado!");
            return;
        }
        // The requested examiner when it is in the list, otherwise the first one.
        j.ex = examiner && std::find(j.exs.begin(), j.exs.end(), *examiner) != j.exs.end()
                   ? *examiner
                   : j.exs.front();
    }
    AreaSelecionada caller;
    j.areaPerg = perg->nAbre(false, true);
    j.areaResp = resp->nAbre();
    // A failed opening closes whichever area did open and resets the slot, so the window counts as
    // closed.
    if (j.areaPerg == 0 || j.areaResp == 0) {
        ERRO("Não foi possível abrir as tabelas do questionário."_w);
        if (j.areaPerg) perg->lFecha(j.areaPerg);
        if (j.areaResp) resp->lFecha(j.areaResp);
        j = JanelaAval{};
        return;
    }
    // Questions in order 1 from the top, related to the answers of the current candidate and
    // examiner.
    table::area(j.areaPerg)->setOrder(1);
    table::area(j.areaPerg)->goTop();
    perg->Relaciona(j.areaPerg, j.areaResp, NCANDSIS, j.ex);
    // The action looks up the window by kind at each call, because the browser is created later
    // and replaced on each reopening.
    j.acao = resp->nAcaoNotificacao([kind](int a, long r, int k) {
        if (janela(kind).brw) janela(kind).brw->TrataAtz(a, r, k);
    });

    const Tipo& t = kTipos[kind - 1];
    int state = 1;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(
        t.id, titulo(kind), true, true, JANELAAPLICATIVO::principal(),
        [kind] { return LREGAVALCICLOFIM(kind); }, state);
    j.dlg = dlg;
    // The end of a session with nobody to answer: the answer shown is saved as the closing
    // saves it, without a question; one that cannot be saved is kept for the next opening.
    dlg->bSalvaSemUsuario = [kind] {
        JanelaAval& w = janela(kind);
        CELULAAVALCICLO* c = w.aberta ? w.cel.get() : nullptr;
        if (!c || c->lSalva()) return;
        // The option text is kept only for a multiple-choice question with an option chosen; the
        // question code goes into the title so each question is kept separately.
        const std::string option = c->nTipoQ == 2 && c->oCbxOpcao && c->nOpcaoEditada() > 0
                                       ? c->oCbxOpcao->cTextoSel()
                                       : std::string();
        LGUARDATEXTO(titulo(kind) + " - questão "_w + c->cCodQ,
                     cJuntaPartes({cParteGuardada("Parecer", option),
                                   cParteGuardada("Comentário"_w, c->cObsEditada())}));
    };
    CONTROLE* above = nullptr;
    if (kind == 2) {
        ROTULO* label = SWROTULO(nomeEx() + " avaliado", POS_DIREITA, TAM_AUTO, TAM_AUTO, dlg);
        // Bound to the combo, starting on the evaluated examiner.
        j.exVar = std::make_shared<Value>(static_cast<double>(j.ex));
        Array values;
        for (int n : j.exs)
            values.push_back(Value(static_cast<double>(n)));
        COMBOBOX* cbx = SWCOMBOBOX(
            nomes, values, vinculoDe(j.exVar), TAM_AUTO, // the longest name read whole
            [](const Array&) {
                JanelaAval& w = janela(2);
                // A choice in the combo switches the examiner; a refused switch sets exVar back,
                // and with it the combo.
                if (w.exVar) LTROCAEXAVALIADO(static_cast<int>(w.exVar->number()));
                return Value();
            },
            dlg, "Selecione o "_w + nomeEx() + " cujo desempenho deseja avaliar");
        j.nome = SWROTULO(CSTRINGPROTEGIDA(j.ex, OBASESIS->oExam->cNomeEx(j.ex)), POS_ESQUERDA, -25,
                          TAM_AUTO, dlg);
        label->InfoPos(POS_ESQUERDA, dlg, 0, POS_CENTRO, cbx, 0);
        cbx->InfoPos(POS_DEPOIS, label, 4, POS_TOPO, dlg, 0);
        j.nome->InfoPos(POS_DEPOIS, cbx, 4, POS_CENTRO, cbx, 0);
        above = cbx;
    }
    ROTULO* intro = SWROTULO(
        "Para cada questão abaixo, indique seu parecer e informe um comentário opcional:"_w,
        POS_CENTRO, TAM_AUTO, TAM_AUTO, dlg);
    if (above)
        intro->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, above, 8);
    else
        intro->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    intro->InfoTam(TAM_ATEBORDA, 0, 0, 0);

    // Captured by value for the colour callback.
    const int areaPerg = j.areaPerg;
    const long azul = NRGB(64, 64, 255), branco = NRGB(255, 255, 255);
    SWBROWSER* brw =
        (new SWBROWSER)
            ->Cria(
                t.id, perg, j.areaPerg, perg->anIndCampo({"CODQ", "TEXTO", "OPCAO", "OBS"}), -50,
                -5, std::nullopt, std::nullopt, std::nullopt, 0, {}, {}, 0, {}, std::nullopt,
                [kind](int) { segueLinha(janela(kind)); },
                [kind](const Value&) { segueLinha(janela(kind)); }, {}, {}, dlg, {}, {},
                [areaPerg, azul, branco](int) {
                    table::WorkArea* q = table::area(areaPerg);
                    if (q && !q->eof()) {
                        const int tipo = static_cast<int>(nCampo(*q, "TIPOQ"));
                        // Rows of types 1 and 3, which take no answer, get the colour pair {white,
                        // blue}.
                        if (tipo == 1 || tipo == 3)
                            return Value(Array{Value(static_cast<double>(branco)),
                                               Value(static_cast<double>(azul))});
                    }
                    return Value();
                });
    brw->oDlb->DefineAltLinha(2);
    j.brw = brw;
    brw->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, intro, 8);
    brw->InfoTam(1, 1, 1, 1);
    j.cel = std::make_unique<CELULAAVALCICLO>();
    j.cel->Cria(dlg, brw, j.areaPerg, j.areaResp, resp);
    // The cell's group sits under the browser, stretched to the border.
    j.cel->oGrupo->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, brw->oDlb, 8);
    j.cel->oGrupo->InfoTam(TAM_ATEBORDA, 0, 0, 0);

    dlg->NovoGrupo();
    BOTAO* form = SWBOTAO(
        botaoForm(kind),
        [kind] {
            JanelaAval& w = janela(kind);
            // The form opens only after the answer shown is saved; kind 2 passes the evaluated
            // examiner, the other kinds pass their form activity code as text.
            if (!w.cel || !w.cel->lSalva()) return;
            const Tipo& tp = kTipos[kind - 1];
            if (kind == 2)
                ACIONAFORM(tp.form, std::nullopt, w.ex);
            else
                ACIONAFORM(tp.form, std::to_string(tp.atividadeForm));
        },
        -6, dlg);
    form->InfoPos(POS_ESQUERDA, dlg, 0, POS_BASE, dlg, 0);
    SWBOTSAI(dlg);
    // Loads the first row's answer into the cell before the dialog opens.
    segueLinha(j);
    dlg->Abre(false, state);
}

} // namespace vorlap
