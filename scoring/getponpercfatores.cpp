/*
 * Edits an item's percentage as one drop-down list of percentages per macro-factor, with the
 * item's resulting percentage shown below the lists. Cria reads the stored detail into
 * anPercFator, and each list binds to one entry of it. Any list change, "Limpar" or "Recalcular"
 * ends in Atualiza, which hands every factor's tenths to the caller's percentage action and shows
 * the result. nValPerc and cValDetPon give back the item percentage and the per-factor tenths for
 * the dialog to keep.
 */
#include "scoring/getponpercfatores.h"

#include "scoring/percentuais.h"
#include "support/text1252.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"

namespace vorlap {

namespace {
constexpr int kMargemLadosEditor = 8;
} // namespace

GETPONPERCFATORES* GETPONPERCFATORES::Cria(CONTINENTE* dialog, const std::string& item,
                                           const std::string& detail, std::vector<Fator> factors,
                                           Textos texts, AcaoPerc percentage,
                                           AcaoProposta recalculation, AcaoSituacao situation) {
    cItem = item;
    for (const Fator& f : factors)
        acIdFator.push_back(f.cId);
    nFatores = factors.size();
    bCalcPercItem = std::move(percentage);
    anPercFator.clear();
    // The detail is read as tenths for nFatores factors and turned back into the values the lists
    // show. This has to happen before CriaSayCbxGet, which indexes anPercFator and binds each list
    // to its entry.
    for (int t : anLeDetalhe(detail, nFatores))
        anPercFator.emplace_back(deDecimos(t));

    MOLDURA::Cria(4, TAM_MINIMIZA, TAM_AUTO, TAM_AUTO, TAM_AUTO, dialog);
    // Its texts and buttons stand clear of its frame at the sides, as a message's do.
    Espacamentos(kMargemLadosEditor);

    oSayInfo = SWROTULO("Pontuação automática (pode ser alterada pelo usuário)"_w, POS_CENTRO,
                        TAM_AUTO, TAM_AUTO, this);
    oSayInfo->InfoPos(POS_ESQUERDA, this, 0, POS_TOPO, this, 0);
    oSayInfo->InfoTam(TAM_ATEBORDA, 0, 0, 0);

    oGrpPercs = SWMOLDURA(0, true, this);
    oGrpPercs->InfoPos(POS_CENTRO, this, 0, POS_ABAIXO, oSayInfo, 8);
    for (std::size_t i = 0; i < nFatores; ++i)
        CriaSayCbxGet(i, factors[i], texts);

    oSayPerc = SWROTULO("", POS_ESQUERDA, TAM_AUTO, TAM_AUTO, this);
    oSayPerc->InfoPos(POS_ESQUERDA, this, 0, POS_ABAIXO, oGrpPercs, 8);
    oSayPerc->InfoTam(TAM_ATEBORDA, 0, 0, 0);
    NovoGrupo();

    oBotLimpa = SWBOTAO(
        "Limpar", [this] { Limpa(); }, -6, this);
    oBotLimpa->InfoPos(POS_ESQUERDA, this, 0, POS_BASE, this, 0);
    BOTAO* last = oBotLimpa;
    // The "Recalcular" and "Situação" buttons exist only with their action. `last` chains each
    // button to the right of the one before, so "Situação" sits next to "Limpar" when there is no
    // recalculation.
    if (recalculation) {
        oBotAuto = SWBOTAO(
            "Recalcular", [this, recalculation] { Calcula(recalculation); }, -6, this,
            texts.lConsenso
                ? "Mudanças nos comentários recalculam a pontuação de consenso somente enquanto "
                  "ela não for gravada"_w
                : "Qualquer mudança nos comentários provoca recálculo automático da pontuação"_w,
            "Use para restaurar valores do cálculo automático"_w);
        oBotAuto->InfoPos(POS_DEPOIS, last, 4, POS_TOPO, last, 0);
        last = oBotAuto;
    }
    if (situation) {
        oBotResumo = SWBOTAO(
            "Situação"_w, [situation] { situation(); }, -6, this);
        oBotResumo->InfoPos(POS_DEPOIS, last, 4, POS_TOPO, last, 0);
    }
    // Atualiza builds its label from cItem_, so cItem_ must be set before the first Atualiza.
    cItem_ = texts.cItem;
    Atualiza();
    return this;
}

void GETPONPERCFATORES::CriaSayCbxGet(std::size_t index, const Fator& factor, const Textos& texts) {
    // The first choice is the empty entry, bound to -1. Each option p is labelled by its tenths
    // text plus "%".
    std::vector<std::string> labels{""};
    Array values{Value(-1)};
    for (double p : factor.anOpc) {
        labels.push_back(cDecimosSimples(paraDecimos(p)) + "%");
        values.emplace_back(p);
    }
    COMBOBOX* cbx = SWCOMBOBOX(
        labels, values, vinculo(anPercFator[index]), -2.5,
        [this, index](const Array&) -> Value {
            Atualiza(index);
            return {};
        },
        oGrpPercs, "Indique percentual de "_w + factor.cNome + " para " + texts.cOItem);
    // The first list is placed at the top right of the group, and each later one 4 below the list
    // before it. Its name label sits just before it.
    if (aoCbxPerc.empty())
        cbx->InfoPos(POS_DIREITA, oGrpPercs, 0, POS_TOPO, oGrpPercs, 0);
    else
        cbx->InfoPos(POS_DIREITA, aoCbxPerc.back(), 0, POS_ABAIXO, aoCbxPerc.back(), 4);
    ROTULO* say = SWROTULO(factor.cNome, POS_DIREITA, TAM_AUTO, TAM_AUTO, oGrpPercs);
    say->InfoPos(POS_ANTES, cbx, 4, POS_CENTRO, cbx, 0);
    aoCbxPerc.push_back(cbx);
    aoSayMacFat.push_back(say);
}

std::vector<int> GETPONPERCFATORES::decimos() const {
    std::vector<int> out;
    // A list left empty, or holding anything that is not a number, counts as the empty marker
    // kPercVazio.
    for (const Value& v : anPercFator)
        out.push_back(v.isNumber() ? paraDecimos(v.number()) : kPercVazio);
    return out;
}

// The index is ignored, and the whole item percentage is recomputed on every call. Without a
// percentage action the result is empty. The null check lets this run before oSayPerc has been
// built.
void GETPONPERCFATORES::Atualiza(std::optional<std::size_t>) {
    nPercItem = bCalcPercItem ? bCalcPercItem(decimos()) : kPercVazio;
    if (oSayPerc)
        oSayPerc->cTexto("Percentual resultante para " + cItem_ + " " + cItem + ": " +
                         cTxtPercExc(nPercItem, false));
}

void GETPONPERCFATORES::Limpa() {
    for (COMBOBOX* c : aoCbxPerc)
        c->uValor(Value(-1));
    Atualiza();
}

void GETPONPERCFATORES::Calcula(const AcaoProposta& recalculation) {
    // Without a recalculation action the proposal is empty and no list changes. A shorter proposal
    // fills only the first lists, and extra entries are ignored.
    const std::vector<int> proposal = recalculation ? recalculation() : std::vector<int>{};
    for (std::size_t i = 0; i < aoCbxPerc.size() && i < proposal.size(); ++i)
        aoCbxPerc[i]->uValor(Value(deDecimos(proposal[i])));
    Atualiza();
}

double GETPONPERCFATORES::nValPerc() {
    // nPercItem holds tenths, and deDecimos converts them to the value the dialog stores.
    return deDecimos(nPercItem);
}

std::string GETPONPERCFATORES::cValDetPon() {
    return cDetalheDecimos(decimos());
}

} // namespace vorlap
