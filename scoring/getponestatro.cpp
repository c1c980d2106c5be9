/*
 * Runs the entry page of the results items: one page per results factor, where the examiner types
 * the counts of the asked indicator statistics, and a line with the item percentage. Cria reads
 * the saved detail into one entry per factor, builds a button and a page per factor, then
 * recomputes each factor from its counts. Every keystroke runs lCalc, which reads the counts,
 * applies the factor's rule, stores the percentage or a warning flag and refreshes both labels
 * through Resultado. cValDetPon writes counts and percentages back as detail text; a factor under
 * a warning is saved and averaged as -1.
 */
#include "scoring/getponestatro.h"

#include "scoring/catalogo.h"
#include "scoring/percentuais.h"
#include "support/text1252.h"
#include "support/valuetext.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"

namespace vorlap {

// The global scoring object's factor ids of kind 2, or the default results factors when there is
// no object or it lists none.
std::vector<std::string> ACIDFATESTATRO() {
    std::vector<std::string> ids = OSISPON ? OSISPON->acIdFator(2) : std::vector<std::string>{};
    return ids.empty() ? acFatoresResultado() : ids;
}

GETPONESTATRO* GETPONESTATRO::Cria(CONTINENTE* dialog, const std::string& item, double,
                                   const std::string& detail, std::vector<std::string> factors,
                                   int totalPoints, std::string itemWord) {
    acIdFat = std::move(factors);
    total_ = totalPoints;
    flags_ = CONDSESTATRO(totalPoints);
    palavraItem_ = std::move(itemWord);
    cItem = item;
    // Read with the value-text parser only: a detail may come from another examiner's file.
    entradas_ = aeLeDetalheEstat(UVALOREXP(detail), acIdFat);
    anPercFat.clear();
    alAvisoFat.assign(acIdFat.size(), false);

    MOLDURA::Cria(4, TAM_MINIMIZA, TAM_AUTO, TAM_AUTO, TAM_AUTO, dialog);
    oSaySelFat = SWROTULO("Entrar estatísticas de indicadores de:"_w, POS_ESQUERDA, TAM_AUTO,
                          TAM_AUTO, this);
    oSaySelFat->InfoPos(POS_ESQUERDA, this, 0, POS_TOPO, this, 0);
    CriaBotSelFat();
    for (std::size_t i = 0; i < acIdFat.size(); ++i) {
        // entradas_ holds one entry per factor in factor order, so index i matches acIdFat; the
        // saved percentage stands only until lCalc below replaces it.
        anPercFat.push_back(entradas_[i].nPerc);
        const std::string& id = acIdFat[i];
        if (id == "m")
            CriaCtrlMlhr(i + 1);
        else if (id == "j")
            CriaCtrlCmpt(i + 1);
        else if (id == "l")
            CriaCtrlCprm(i + 1);
        else
            CriaCtrlPotn(i + 1);
    }
    NovoGrupo();
    oSayPerc = SWROTULO("", POS_CENTRO, TAM_AUTO, TAM_AUTO, this);
    // At the bottom: the frame's height search keeps it clear of the tallest group.
    oSayPerc->InfoPos(POS_ESQUERDA, this, 0, POS_BASE, this, 0);
    oSayPerc->InfoTam(TAM_ATEBORDA, 0, 0, 0);
    // Every factor's percentage is recomputed from its counts at opening; a factor that yields a
    // warning keeps the saved percentage but counts as -1 through its warning flag.
    for (std::size_t i = 0; i < acIdFat.size(); ++i)
        lCalc(i + 1);
    // With no factor, position 0 skips the factor labels and only the item label is set, which
    // shows dashes because an empty list gives -1.
    if (acIdFat.empty())
        Resultado(2, 0, Value(std::string()));
    else
        SelFat(1);
    return this;
}

void GETPONESTATRO::CriaBotSelFat() {
    for (std::size_t i = 0; i < acIdFat.size(); ++i) {
        const std::size_t pos = i + 1;
        BOTAO* b = SWBOTAO(
            "  " + CTEXTOFATOR(acIdFat[i], 1) + "  ", [this, pos] { SelFat(pos); }, TAM_AUTO, this);
        if (aoBotSelFat.empty())
            b->InfoPos(POS_ESQUERDA, this, 0, POS_ABAIXO, oSaySelFat, 8);
        else
            b->InfoPos(POS_DEPOIS, aoBotSelFat.back(), 4, POS_TOPO, aoBotSelFat.back(), 0);
        aoBotSelFat.push_back(b);
    }
}

void GETPONESTATRO::CriaCtrlMlhr(std::size_t pos) {
    CriaCtrl(pos);
}
void GETPONESTATRO::CriaCtrlCmpt(std::size_t pos) {
    CriaCtrl(pos);
}
void GETPONESTATRO::CriaCtrlCprm(std::size_t pos) {
    CriaCtrl(pos);
}
void GETPONESTATRO::CriaCtrlPotn(std::size_t pos) {
    CriaCtrl(pos);
}

// One page of the family: the heading, per asked statistic a label and a 3-digit field bound
// to its text, and the result label; every keystroke runs the factor's rule.
void GETPONESTATRO::CriaCtrl(std::size_t pos) {
    const std::string& id = acIdFat[pos - 1];
    const EntradaEstat& entry = entradas_[pos - 1];
    MOLDURA* grp = SWMOLDURA(3, true, this);
    // A label and its field stand in groups of their own: the width keeps them apart, while
    // the rows stand closer than a group's gap.
    grp->Espacamentos(std::nullopt, std::nullopt, 8, 0);
    // Every page stands at the same place under the buttons; SelFat shows one at a time.
    if (!aoBotSelFat.empty())
        grp->InfoPos(POS_ESQUERDA, this, 0, POS_ABAIXO, aoBotSelFat.front(), 4);
    else
        grp->InfoPos(POS_ESQUERDA, this, 0, POS_ABAIXO, oSaySelFat, 4);
    grp->InfoTam(TAM_ATEBORDA, 0, 0, 0);
    ROTULO* heading = SWROTULO("Estatísticas de indicadores de "_w + CTEXTOFATOR(id, 1) + ":",
                               POS_ESQUERDA, TAM_AUTO, TAM_AUTO, grp);
    heading->InfoPos(POS_ESQUERDA, grp, 0, POS_TOPO, grp, 0);
    CONTROLE* above = heading;
    for (int n = 1; n <= NQTDESTATFAT(id); ++n) {
        const std::string code = cCodEstatRo(id, n);
        // Every statistic gets its text, the unasked ones too, so their saved counts reach
        // contagens and cValDetPon.
        acQtd[code] = Value(CCAMPOQTD(entry.anQtd[static_cast<std::size_t>(n - 1)]));
        if (!lEstatPedida(id, n, flags_)) continue;
        ROTULO* say = SWROTULO(CNOMEESTATRO(id, n), POS_ESQUERDA, TAM_AUTO, TAM_AUTO, grp);
        grp->NovoGrupo();
        CAIXAEDICAO* get = SWTEXTO(vinculo(acQtd[code]), 2, -2, false, false, grp);
        // 8 under the heading for the first field, 12 where a new block begins, 4 otherwise.
        const int gap = above == heading ? 8 : lIniciaBloco(id, n) ? 12 : 4;
        get->InfoPos(POS_DIREITA, grp, 0, POS_ABAIXO, above, gap);
        say->InfoPos(POS_ESQUERDA, grp, 8, POS_CENTRO, get, 0);
        get->bAcao([this, pos] { lCalc(pos); });
        aoSay[code] = say;
        aoGet[code] = get;
        above = get;
    }
    grp->NovoGrupo();
    ROTULO* result = SWROTULO("", POS_DIREITA, TAM_AUTO, TAM_AUTO, grp);
    result->InfoPos(POS_ESQUERDA, grp, 0, POS_BASE, grp, 0);
    result->InfoTam(TAM_ATEBORDA, 0, 0, 0);
    // Pages are appended in call order, so Cria must build them in factor order for aoGrpFat[pos -
    // 1] to be that factor's page.
    aoGrpFat.push_back(grp);
    aoSayFat.push_back(heading);
    aoSayResult.push_back(result);
}

void GETPONESTATRO::SelFat(std::size_t pos) {
    if (pos < 1 || pos > aoGrpFat.size()) return;
    // The first selection sets the visibility of every page; later ones only hide the previous
    // page and show the new one.
    if (nFatSelecionado == 0) {
        for (std::size_t i = 0; i < aoGrpFat.size(); ++i)
            aoGrpFat[i]->Exibe(i + 1 == pos);
    } else if (nFatSelecionado != pos) {
        aoGrpFat[nFatSelecionado - 1]->Exibe(false);
        aoGrpFat[pos - 1]->Exibe(true);
    }
    nFatSelecionado = pos;
}

std::vector<int> GETPONESTATRO::contagens(std::size_t pos) const {
    const std::string& id = acIdFat[pos - 1];
    std::vector<int> counts;
    for (int n = 1; n <= NQTDESTATFAT(id); ++n) {
        const std::string code = cCodEstatRo(id, n);
        const auto get = aoGet.find(code);
        // An asked statistic reads its field's live text and an unasked one reads the stored
        // detail text, -1 when missing; e.g. "12" gives 12, a blank field -1.
        if (get != aoGet.end()) {
            counts.push_back(NSTOREQTD(get->second->cTexto()));
        } else {
            const auto v = acQtd.find(code);
            counts.push_back(v != acQtd.end() && v->second.isText() ? NSTOREQTD(v->second.text())
                                                                    : -1);
        }
    }
    return counts;
}

bool GETPONESTATRO::lCalcMlhr(std::size_t pos) {
    return lCalc(pos);
}
bool GETPONESTATRO::lCalcCmpt(std::size_t pos) {
    return lCalc(pos);
}
bool GETPONESTATRO::lCalcCprm(std::size_t pos) {
    return lCalc(pos);
}
bool GETPONESTATRO::lCalcPotn(std::size_t pos) {
    return lCalc(pos);
}

bool GETPONESTATRO::lCalc(std::size_t pos) {
    if (pos < 1 || pos > acIdFat.size()) return false;
    const std::string& id = acIdFat[pos - 1];
    const std::vector<int> counts = contagens(pos);
    // Asked fields' stored texts are rewritten in the 3-character form, e.g. "7" becomes "  7" and
    // a non-numeric entry becomes blanks.
    for (int n = 1; n <= static_cast<int>(counts.size()); ++n)
        if (aoGet.count(cCodEstatRo(id, n)))
            acQtd[cCodEstatRo(id, n)] = Value(CCAMPOQTD(counts[static_cast<std::size_t>(n - 1)]));
    const ResultadoEstat r = regraEstatRo(id, total_, counts);
    // A warning leaves anPercFat untouched and only sets the flag, so the factor counts as -1
    // until a later keystroke clears it.
    if (r.nTipo == 3) {
        alAvisoFat[pos - 1] = true;
        Resultado(3, pos, Value(r.cTexto));
        return false;
    }
    alAvisoFat[pos - 1] = false;
    anPercFat[pos - 1] = r.nPerc;
    if (r.nTipo == 1)
        Resultado(1, pos, Value(r.nPerc));
    else
        Resultado(2, pos, Value(r.cTexto));
    // True only when a percentage was computed; a message (kind 2) stores -1.
    return r.nTipo == 1;
}

void GETPONESTATRO::Resultado(int kind, std::size_t pos, const Value& value) {
    // Positions outside the pages, such as 0, skip the factor label; the item label is refreshed
    // in every case.
    if (pos >= 1 && pos <= aoSayResult.size()) {
        std::string text;
        if (kind == 1) {
            std::string n =
                std::to_string(value.isNumber() ? static_cast<int>(value.number()) : -1);
            // Right-aligned in 3, e.g. 75 gives " 75" and 100 stays "100".
            if (n.size() < 3) n.insert(0, 3 - n.size(), ' ');
            text =
                "Percentual resultante para "_w + CTEXTOFATOR(acIdFat[pos - 1], 1) + ": " + n + "%";
        } else if (kind == 2) {
            text = value.isTextOrMemo() ? value.text() : std::string();
        } else {
            text = "Atenção: "_w + (value.isTextOrMemo() ? value.text() : std::string());
        }
        aoSayResult[pos - 1]->cTexto(text);
    }
    // The item percentage in tenths: factors at 70 and 75 give 725; any factor at -1 gives -1 and
    // the dashes.
    const int item = nPercItemEstat(percentuais());
    if (oSayPerc)
        oSayPerc->cTexto("Percentual resultante para " + palavraItem_ + " " + cItem + ": " +
                         (item < 0 ? std::string("------") : cDecimosLargura(item, 5, 1) + "%"));
}

std::vector<int> GETPONESTATRO::percentuais() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < anPercFat.size(); ++i)
        out.push_back(alAvisoFat[i] ? -1 : anPercFat[i]);
    return out;
}

double GETPONESTATRO::nValPerc() {
    // Uses the same tenths value as the item label, so a factor at -1 or under a warning affects
    // this too.
    return deDecimos(nPercItemEstat(percentuais()));
}

std::string GETPONESTATRO::cValDetPon() {
    const std::vector<int> percs = percentuais();
    std::vector<EntradaEstat> entries;
    for (std::size_t i = 0; i < acIdFat.size(); ++i) {
        EntradaEstat e;
        e.cId = acIdFat[i];
        e.nPerc = percs[i];
        // Counts come from contagens, so unasked statistics keep their saved values in the detail.
        e.anQtd = contagens(i + 1);
        entries.push_back(std::move(e));
    }
    return cGravaDetalheEstat(entries);
}

} // namespace vorlap
