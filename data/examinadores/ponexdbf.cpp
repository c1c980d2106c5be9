/*
 * Keeps one score row per candidate, examiner and item, holding an original set (PERC1, DETPON1,
 * DHATZ1) and a revised set (PERC2, DETPON2, DHATZ2). lChkRegsEx adds missing rows with both
 * scores at -1 and deletes duplicates. lVrfEdita checks a score taken from the editor frame, and
 * lFimEdita or AutoCalcPerc write it. A write to the original set also fills the revised set while
 * DHATZ2 is blank, so the revision mirrors the original until one is stamped. cTextoPerc,
 * lMudouPerc and Conta read the rows back, and the grid columns use the blocks registered in Cria.
 */
#include "data/examinadores/ponexdbf.h"

#include "data/base/blocos.h"
#include "data/base/registro.h"
#include "data/base/registros.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/examinadores/sispon.h"
#include "support/text1252.h"
#include "toolkit/controle.h"
#include "toolkit/mensagens.h"

namespace vorlap {

using namespace dados;

namespace {

// Details longer than this are refused by lVrfEdita and AutoCalcPerc rather than written.
constexpr std::size_t kMaxDetalhe = 200; // DETPON1 and DETPON2

std::string item(const table::WorkArea& a) {
    return semBrancosDireita(cCampo(a, "CODCRIT"));
}

int numExDoPonto(const table::WorkArea& a) {
    return static_cast<int>(nCampo(a, "NUMEX"));
}

} // namespace

PONEXDBF& PONEXDBF::Cria(BASEVORLANE* registry, std::string_view folder, int user,
                         SISPON* scoring) {
    oBase = registry;
    oSisPon = scoring;
    registraFuncoesProtecao();
    // Builds the grid block of one score set. The revised column shows the no-score text (-1)
    // until DHATZ2 is stamped, because PERC2 only mirrors PERC1 before then.
    auto perc = [this](bool revised) {
        return [this, revised](const Array&) -> Value {
            const table::WorkArea* a = linhaAtual();
            if (!a || a->eof() || !oSisPon) return std::string();
            if (revised && semBrancos(cCampo(*a, "DHATZ2")).empty())
                return oSisPon->cTxtPerc(1, item(*a), -1, {}, false);
            const char* p = revised ? "PERC2" : "PERC1";
            const char* d = revised ? "DETPON2" : "DETPON1";
            return oSisPon->cTxtPerc(1, item(*a), nCampo(*a, p), semBrancosDireita(cCampo(*a, d)),
                                     false);
        };
    };
    nBlocoP1 = NREGBLOCO(perc(false));
    nBlocoP2 = NREGBLOCO(perc(true));
    nBlocoIni = NREGBLOCO([this](const Array&) -> Value {
        const table::WorkArea* a = linhaAtual();
        if (!a || a->eof()) return std::string();
        const int n = numExDoPonto(*a);
        const std::string own = oBase && oBase->oExam ? oBase->oExam->cIniciais(n) : std::string();
        return CINIEXPROTEGIDA(n, own);
    });
    auto campo = [](const char* name) {
        return [name](const Array&) -> Value {
            const table::WorkArea* a = linhaAtual();
            return a && !a->eof() ? a->fieldGet(name) : Value();
        };
    };
    auto zeros = [](const char* name, int width) {
        return [name, width](const Array&) -> Value {
            const table::WorkArea* a = linhaAtual();
            return a && !a->eof()
                       ? Value(CZEROSESQ(static_cast<long long>(nCampo(*a, name)), width))
                       : Value();
        };
    };
    auto stamp = [](const char* name) {
        return [name](const Array&) -> Value {
            const table::WorkArea* a = linhaAtual();
            return a && !a->eof() ? Value(CDHPARATXT(semBrancosDireita(cCampo(*a, name))))
                                  : Value();
        };
    };
    // Each block number is captured by value after being registered above, so each column calls
    // the block that exists at creation.
    const Block p1 = [n = nBlocoP1](const Array&) { return UEVALBLOCO(n); };
    const Block p2 = [n = nBlocoP2](const Array&) { return UEVALBLOCO(n); };
    const Block ini = [n = nBlocoIni](const Array&) { return UEVALBLOCO(n); };
    std::vector<CAMPODBF> fields{
        {"NUMCAND", "N", 4, 0, zeros("NUMCAND", 4), "Cand.", 3, POS_DIREITA, POS_CENTRO, true,
         "str(NUMCAND,4)", zeros("NUMCAND", 4)},
        {"NUMEX", "N", 5, 0, zeros("NUMEX", 5), "Nº "_w + cIniEx(), 2.8, POS_DIREITA, POS_CENTRO,
         true, "str(NUMEX,5)", zeros("NUMEX", 5)},
        {"CODCRIT", "C", 7, 0, campo("CODCRIT"), CTRADUZTOKEN("Item"), 3, POS_CENTRO, POS_CENTRO,
         true, "CODCRIT", campo("CODCRIT")},
        {"PERC1", "N", 5, 1, p1, "%", 4.5, POS_DIREITA, POS_CENTRO, true, CCHAMABLOCO(nBlocoP1),
         p1},
        {"DETPON1", "C", 200, 0},
        {"DHATZ1", "C", 14, 0, stamp("DHATZ1"), "Ult. atz.", 9, POS_ESQUERDA, POS_CENTRO, true,
         "DHATZ1", stamp("DHATZ1")},
        {"PERC2", "N", 5, 1, p2, "% Rev", 4.5, POS_DIREITA, POS_CENTRO, true, CCHAMABLOCO(nBlocoP2),
         p2},
        {"DETPON2", "C", 200, 0},
        {"DHATZ2", "C", 14, 0, stamp("DHATZ2"), "Ult. atz.", 9, POS_ESQUERDA, POS_CENTRO, true,
         "DHATZ2", stamp("DHATZ2")},
        {"INIEX", "V", 0, 0, ini, "Exam.", 3.5, POS_CENTRO, POS_CENTRO, true,
         CCHAMABLOCO(nBlocoIni), ini},
    };
    // PONEX1 orders by examiner then item, and PONEX2 by candidate, examiner and item; the keys
    // sought below are built to the same widths.
    SHAREDDBF::Cria("PONEX", folder, std::move(fields),
                    {{"PONEX1", "str(NUMEX, 5) + CODCRIT"},
                     {"PONEX2", "str(NUMCAND, 4) + str(NUMEX, 5) + CODCRIT"}},
                    {{"Pontuações por "_w + dados::cNomeEx(), {"INIEX", "CODCRIT"}},
                     {"Pontuações por "_w + CTRADUZTOKEN("item"), {"CODCRIT", "INIEX"}}},
                    user);
    return *this;
}

void PONEXDBF::Fim() {
    // Numbers are zeroed after removal so the members name no removed block.
    for (int* n : {&nBlocoP1, &nBlocoP2, &nBlocoIni}) {
        ELIMBLOCO(*n);
        *n = 0;
    }
    SHAREDDBF::Fim();
}

bool PONEXDBF::lChkRegsEx(int candidate, int examiner) {
    // Examiner 0 means the current user; if there is none either, nothing is checked.
    if (examiner == 0) examiner = nUsuario;
    if (examiner == 0) return false;
    // Without a criteria table the item list is empty, and the call succeeds once the area opens.
    const std::vector<std::string> items =
        oBase && oBase->oCrit ? oBase->oCrit->acCodCrit(1, -1) : std::vector<std::string>{};
    AreaPropria a(*this, 2);
    if (!a.ok()) return false;
    // Key prefix in PONEX2 order, followed by the code padded to CODCRIT's 7 characters.
    const std::string prefix = cStrN(candidate, 4) + cStrN(examiner, 5);
    for (const std::string& code : items) {
        const std::string key = prefix + cPad(code, 7);
        auto found = [&] { return lBusca(*a, key); };
        if (!found()) {
            const std::string empty = oSisPon ? oSisPon->cDetPonVazio(1, code) : std::string();
            // The row is added only if nNovoRegistroSeFalta still finds it missing, so a row
            // another session has just added is not doubled. A result of 0 fails the whole check.
            // A positive result is the added record and needs no duplicate scan. A negative one
            // adds nothing, so the item goes on only if a new seek now finds the row.
            const long made = nNovoRegistroSeFalta(
                *this, *a, [&] { return !found(); },
                [&](table::WorkArea& w) {
                    return w.fieldPut("NUMCAND", candidate) && w.fieldPut("NUMEX", examiner) &&
                           w.fieldPut("CODCRIT", code) && w.fieldPut("PERC1", -1) &&
                           w.fieldPut("DETPON1", empty) && w.fieldPut("PERC2", -1) &&
                           w.fieldPut("DETPON2", empty);
                });
            if (made == 0) return false;
            if (made > 0) continue;
            if (!found()) return false;
        }
        // Every further row of the same examiner and item is a duplicate.
        for (a->skip(); !a->eof(); a->skip()) {
            // Rows of one key sit together in this order, so the scan after the found row ends at
            // the first row of another key.
            if (static_cast<int>(nCampo(*a, "NUMCAND")) != candidate ||
                numExDoPonto(*a) != examiner || item(*a) != code)
                break;
            const long r = a->recNo();
            if (!lGravaRegistro(*this, *a, r, [](table::WorkArea& w) { return w.deleteRecord(); }))
                return false;
        }
    }
    return true;
}

bool PONEXDBF::lVrfEdita(int examiner, const std::string& code, bool, EDITORPON* frame) {
    // The frame's own check runs first; a null frame is refused.
    if (!frame || !frame->lVerifica()) return false;
    const double score = frame->nValPerc();
    const std::string detail = frame->cValDetPon();
    if (!lPercValido(score) || detail.size() > kMaxDetalhe) {
        ERRO(
            "Pontuação inválida para "_w + CTRADUZTOKEN("o item") + " " + code + ": " +
            "o percentual deve estar entre 0 e 100 e o detalhamento ter no máximo 200 caracteres."_w);
        return false;
    }
    // acTstPonREX returns warning lines and sets grave when they forbid the score. With no scoring
    // object there are no lines, so oSisPon is non-null wherever the lines are used below.
    bool grave = false;
    const std::vector<std::string> lines =
        oSisPon ? oSisPon->acTstPonREX(examiner, code, score, detail, grave)
                : std::vector<std::string>{};
    if (lines.empty()) return true;
    const std::string bullets = CTXTBULLETS("", lines);
    // Warnings that are not grave leave the choice to the user; grave ones bring an alert and a
    // refusal.
    if (!grave)
        return LCONFIRMACAO("Atenção:\r\r"_w + bullets + "\r\rDeseja atribuir a pontuação "_w +
                            oSisPon->cTxtPercDet(1, code, score, detail) + " mesmo assim?");
    ALERTA("Atenção:\r\r"_w + bullets + "\r\rNão é possível atribuir pontuação para "_w +
           CTRADUZTOKEN("o item") + " agora."_w);
    return false;
}

bool PONEXDBF::lFimEdita(int area, long record, bool revised, EDITORPON* frame, bool confirmed) {
    // Cancelled or without a frame, there is nothing to write, and that counts as success.
    if (!confirmed || !frame) return true;
    AreaSelecionada caller;
    table::WorkArea* a = table::area(area);
    if (!a) return false;
    table::selectArea(area);
    // The area's current record is restored after the write, so the caller's grid keeps its
    // position.
    const long before = a->recNo();
    const double score = nUmaDecimal(frame->nValPerc());
    const std::string detail = frame->cValDetPon();
    const std::string now = CDHATUAL();
    // The slot is held by the dialog since it opened.
    const bool ok = lGravaRegistro(
        *this, *a, record,
        [&](table::WorkArea& w) {
            // A revision writes only the second set. An original writes the first set and, while
            // DHATZ2 is blank, the second too: a first score of 70 leaves PERC1 and PERC2 both at
            // 70 until a revision is stamped.
            if (revised)
                return w.fieldPut("DHATZ2", now) && w.fieldPut("PERC2", score) &&
                       w.fieldPut("DETPON2", detail);
            bool k = w.fieldPut("DHATZ1", now) && w.fieldPut("PERC1", score) &&
                     w.fieldPut("DETPON1", detail);
            if (semBrancos(cCampo(w, "DHATZ2")).empty())
                k = w.fieldPut("PERC2", score) && w.fieldPut("DETPON2", detail) && k;
            return k;
        },
        true);
    if (before > 0) a->goTo(before);
    if (!ok) {
        ALERTA("Não foi possível gravar a pontuação. "_w +
               "Verifique se a pasta da avaliação está acessível e tente novamente."_w);
        return false;
    }
    NotificaAtz(area, record, 2);
    return true;
}

void PONEXDBF::AutoCalcPerc(int examiner, int candidate, const std::string& code) {
    if (!oSisPon) return;
    double score = -1;
    std::string detail;
    if (!oSisPon->lAutoCalcPerc(examiner, candidate, code, score, detail)) return;
    // Rounded before the range check so the value checked is the value stored.
    score = nUmaDecimal(score);
    if (!lPercValido(score) || detail.size() > kMaxDetalhe) {
        ERRO("Pontuação automática inválida para "_w + CTRADUZTOKEN("o item") + " " + code + ".");
        return;
    }
    AreaPropria a(*this, 1);
    // The row is sought by examiner and item only; if there is no such row, the call ends without
    // a message.
    if (!a.ok() || !lBusca(*a, cStrN(examiner, 5) + cPad(code, 7))) return;
    const long record = a->recNo();
    // A lock held elsewhere means the item's score is open in an editor, so the automatic score is
    // dropped with a notice instead of overwriting it.
    if (!lTrava(record)) {
        INFORMACAO("Não foi possível atribuir pontuação automática para "_w +
                   CTRADUZTOKEN("o item") + " " + code + ", pois a pontuação "_w +
                   CTRADUZTOKEN("do item") + " deve estar em edição no momento."_w);
        return;
    }
    const std::string now = CDHATUAL();
    const bool ok = lGravaRegistro(
        *this, *a, record,
        [&](table::WorkArea& w) {
            bool k = w.fieldPut("PERC1", score) && w.fieldPut("DETPON1", detail) &&
                     w.fieldPut("DHATZ1", now);
            // Same mirroring rule as lFimEdita: the revised set follows the original while no
            // revision has been stamped.
            if (semBrancos(cCampo(w, "DHATZ2")).empty())
                k = w.fieldPut("PERC2", score) && w.fieldPut("DETPON2", detail) && k;
            return k;
        },
        true);
    // Unlocked whether or not the write succeeded; only a successful write is announced.
    nDestrava(record);
    if (ok) NotificaAtz(a.numero(), record, 2);
}

std::string PONEXDBF::cTextoPerc(int area, bool revised, bool simple, int examiner,
                                 const std::string& code) {
    if (!oSisPon) return {};
    // Area 0 with examiner 0 asks for the item's no-score text (-1). A given area is read at its
    // current row; otherwise the examiner's row for the item is sought in an area of its own. A
    // missing area or row gives the no-score text. Unlike the grid column, the revised set is read
    // as stored, whatever DHATZ2 holds.
    if (area == 0 && examiner == 0) return oSisPon->cTxtPerc(1, code, -1, {}, simple);
    auto text = [&](const table::WorkArea& a) {
        if (a.eof()) return oSisPon->cTxtPerc(1, code, -1, {}, simple);
        return oSisPon->cTxtPerc(1, item(a), nCampo(a, revised ? "PERC2" : "PERC1"),
                                 semBrancosDireita(cCampo(a, revised ? "DETPON2" : "DETPON1")),
                                 simple);
    };
    if (area != 0) {
        const table::WorkArea* a = table::area(area);
        return a ? text(*a) : oSisPon->cTxtPerc(1, code, -1, {}, simple);
    }
    AreaPropria a(*this, 1);
    if (!a.ok()) return oSisPon->cTxtPerc(1, code, -1, {}, simple);
    a->seek(std::string_view(cStrN(examiner, 5) + cPad(code, 7)));
    if (!a->found()) return oSisPon->cTxtPerc(1, code, -1, {}, simple);
    return text(*a);
}

bool PONEXDBF::lMudouPerc(int area) {
    // False with no row. Otherwise true when the two sets differ in score or in the untrimmed
    // detail text.
    const table::WorkArea* a = table::area(area);
    if (!a || a->eof()) return false;
    return nCampo(*a, "PERC1") != nCampo(*a, "PERC2") ||
           cCampo(*a, "DETPON1") != cCampo(*a, "DETPON2");
}

void PONEXDBF::Conta(int examiner, int candidate, bool revised, bool scoringOnly, int& total,
                     int& empty) {
    // Counts the rows of the given examiner, or of every examiner oExam lists for the candidate
    // (only the scoring ones when scoringOnly). Each examiner's rows are found by the NUMEX prefix
    // alone. A row is empty when PERC1 is -1 and, if revised, PERC2 is too: PERC1 -1 with PERC2 50
    // counts as empty for the original but not for the revision.
    total = empty = 0;
    std::vector<int> examiners;
    if (examiner != 0)
        examiners.push_back(examiner);
    else if (oBase && oBase->oExam)
        examiners = scoringOnly ? oBase->oExam->anNumExPont(candidate)
                                : oBase->oExam->anNumExCand(candidate);
    AreaPropria a(*this, 1);
    if (!a.ok()) return;
    for (const int e : examiners) {
        a->seek(std::string_view(cStrN(e, 5)), true);
        for (; !a->eof() && numExDoPonto(*a) == e; a->skip()) {
            ++total;
            if (nCampo(*a, "PERC1") == -1 && (!revised || nCampo(*a, "PERC2") == -1)) ++empty;
        }
    }
}

} // namespace vorlap
