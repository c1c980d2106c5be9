/*
 * Edits an item's macro-factor levels, with a description box for each level and the item's
 * resulting percentage below. Cria restores the stored levels, builds one description box, list
 * and label per macro-factor, locks the lists that a stored 0 forces, and then refreshes
 * everything once. Each list change calls Atualiza, which applies the rules for the changed
 * macro-factor to the other lists, refreshes the description and recomputes the percentage.
 * lAplicaRegras is shared by every editor in the program. While it is false, the rules are not
 * applied, so values set by the rules themselves do not start further rule passes.
 */
#include "scoring/getponpercmacfat.h"

#include "data/base/termos.h"
#include "scoring/catalogo.h"
#include "scoring/pqa.h"
#include "support/text1252.h"
#include "support/valuetext.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"

#include <algorithm>
#include <cmath>

namespace vorlap {

namespace {

// False while the rules of one change are being applied.
bool lAplicaRegras = true;

// Turns a value into a whole level, or -1 for none. Non-numbers, infinities, NaN and negatives
// give -1, and a number is rounded: 49.6 gives 50 and 2.4 gives 2.
int nivel(const Value& v) {
    if (!v.isNumber() || !std::isfinite(v.number()) || v.number() < 0) return -1;
    return static_cast<int>(std::lround(v.number()));
}

} // namespace

GETPONPERCMACFAT* GETPONPERCMACFAT::Cria(CONTINENTE* dialog, const std::string&, double,
                                         const std::string& detail,
                                         std::vector<std::string> macroFactors,
                                         const std::vector<int>& levels, AcaoDesc descriptions,
                                         AcaoRegras rules, AcaoPerc percentage, Textos texts) {
    nMacFats = macroFactors.size();
    acIdMacFat = std::move(macroFactors);
    bcDescPerc = std::move(descriptions);
    bRegras = std::move(rules);
    bCalcPercItem = std::move(percentage);
    // The stored levels as they are (a level that is not a choice stays in the detail).
    const Value stored = UVALOREXP(detail);
    anPercMacFat.assign(nMacFats, Value(-1));
    // Numeric entries are copied by position, and the rest stay -1. For example, a stored array
    // {25, "x"} with three macro-factors gives {25, -1, -1}.
    if (stored.isArray())
        for (std::size_t i = 0; i < nMacFats && i < stored.size(); ++i)
            if (stored.array()[i].isNumber()) anPercMacFat[i] = stored.array()[i];
    // Every description starts empty. The refresh at the end of Cria fills them from the levels.
    acDescPerc.assign(nMacFats, Value(std::string()));

    MOLDURA::Cria(4, TAM_MINIMIZA, TAM_AUTO, TAM_AUTO, TAM_AUTO, dialog);
    for (std::size_t i = 0; i < nMacFats; ++i)
        CriaSayCbxGet(levels, i, texts);
    oSayPerc = SWROTULO("", POS_ESQUERDA, TAM_AUTO, TAM_AUTO, this);
    // The result label goes below the last description box, or at the top of the frame when there
    // are no macro-factors.
    if (!aoGetDesc.empty())
        oSayPerc->InfoPos(POS_ESQUERDA, this, 0, POS_ABAIXO, aoGetDesc.back(), 4);
    else
        oSayPerc->InfoPos(POS_ESQUERDA, this, 0, POS_TOPO, this, 0);
    oSayPerc->InfoTam(TAM_ATEBORDA, 0, 0, 0);

    // A stored 0 keeps the lists it forces locked when they still hold 0.
    if (bRegras)
        for (std::size_t i = 0; i < nMacFats; ++i) {
            if (nivel(anPercMacFat[i]) != 0) continue;
            for (const auto& [target, value] : bRegras(acIdMacFat[i], 0)) {
                if (value != 0) continue;
                const auto it = std::find(acIdMacFat.begin(), acIdMacFat.end(), target);
                if (it == acIdMacFat.end()) continue;
                const std::size_t t = static_cast<std::size_t>(it - acIdMacFat.begin());
                if (nivel(anPercMacFat[t]) == 0) aoCbxPerc[t]->Habilita(false);
            }
        }

    // The first refresh runs with the rules switched off, and the previous state of the flag is
    // restored after it.
    const bool saved = lAplicaRegras;
    lAplicaRegras = false;
    Atualiza();
    lAplicaRegras = saved;
    return this;
}

void GETPONPERCMACFAT::CriaSayCbxGet(const std::vector<int>& levels, std::size_t index,
                                     const Textos& texts) {
    const std::string& id = acIdMacFat[index];
    const std::string name = CTEXTOFATOR(id, 1);
    std::vector<std::string> labels{""};
    Array values{Value(-1)};
    // Only levels that have a non-empty description become choices. Without a description action,
    // the list offers just the empty choice.
    for (int level : levels) {
        if (!bcDescPerc || bcDescPerc(id, level).empty()) continue;
        labels.push_back(std::to_string(level) + "%");
        values.emplace_back(level);
    }
    CAIXAEDICAOMEMO* desc =
        SWMEMO(vinculo(acDescPerc[index]), POS_ESQUERDA, -20, -3, true, this,
               "Descrição do percentual de "_w + name + " escolhido para " + texts.cOItem);
    // Description boxes stack downward 4 apart from the top right. The list is placed before its
    // box and the name label before its list.
    if (aoGetDesc.empty())
        desc->InfoPos(POS_DIREITA, this, 0, POS_TOPO, this, 0);
    else
        desc->InfoPos(POS_DIREITA, aoGetDesc.back(), 0, POS_ABAIXO, aoGetDesc.back(), 4);
    COMBOBOX* cbx = SWCOMBOBOX(
        labels, values, vinculo(anPercMacFat[index]), -2.5,
        [this, index](const Array&) -> Value {
            Atualiza(index);
            return {};
        },
        this, "Indique percentual de "_w + name + " para " + texts.cOItem);
    cbx->InfoPos(POS_ANTES, desc, 4, POS_CENTRO, desc, 0);
    ROTULO* say = SWROTULO(name, POS_DIREITA, TAM_AUTO, TAM_AUTO, this);
    say->InfoPos(POS_ANTES, cbx, 4, POS_CENTRO, cbx, 0);
    aoGetDesc.push_back(desc);
    aoCbxPerc.push_back(cbx);
    aoSayMacFat.push_back(say);
}

std::vector<int> GETPONPERCMACFAT::niveis() const {
    std::vector<int> out;
    for (const Value& v : anPercMacFat)
        out.push_back(nivel(v));
    return out;
}

void GETPONPERCMACFAT::Atualiza(std::optional<std::size_t> index) {
    // Rules apply only for a change of a valid index while the flag is set. The flag is cleared
    // while the other lists are changed, so an Atualiza reached through those changes refreshes
    // but applies no rules.
    if (index && *index < nMacFats && lAplicaRegras && bRegras) {
        lAplicaRegras = false;
        const auto rules = bRegras(acIdMacFat[*index], nivel(anPercMacFat[*index]));
        for (std::size_t i = 0; i < nMacFats; ++i) {
            const auto rule = std::find_if(rules.begin(), rules.end(),
                                           [&](const auto& r) { return r.first == acIdMacFat[i]; });
            if (rule == rules.end()) continue;
            // A rule of -1 unlocks and empties a list only if it was locked, so a list the user
            // set keeps its choice. A rule of 0 or more locks the list at that value. Example: A
            // set to 0 with {B, 0} locks B at 0. A later choice of 50 with {B, -1} unlocks B and
            // empties it.
            if (rule->second < 0) {
                if (!aoCbxPerc[i]->lHabilitado(true)) {
                    aoCbxPerc[i]->Habilita(true);
                    aoCbxPerc[i]->uValor(Value(-1));
                }
            } else {
                aoCbxPerc[i]->Habilita(false);
                aoCbxPerc[i]->uValor(Value(rule->second));
            }
        }
        lAplicaRegras = true;
    }
    for (std::size_t i = 0; i < nMacFats; ++i) {
        if (index && i != *index) continue;
        // An empty level clears the description, both in the bound value and in the box.
        const int level = nivel(anPercMacFat[i]);
        const std::string text =
            level < 0 || !bcDescPerc ? std::string() : bcDescPerc(acIdMacFat[i], level);
        acDescPerc[i] = Value(text);
        if (i < aoGetDesc.size()) aoGetDesc[i]->cTexto(text);
    }
    // Without a percentage action, nPercItemPQA computes the result from the same levels, with -1
    // for each empty one.
    nPercItem = bCalcPercItem ? bCalcPercItem(niveis()) : nPercItemPQA(niveis());
    if (oSayPerc) oSayPerc->cTexto("Percentual resultante: " + CSTRPERC(nPercItem, 3, 0, true));
}

double GETPONPERCMACFAT::nValPerc() {
    return nPercItem;
}

std::string GETPONPERCMACFAT::cValDetPon() {
    Array a;
    // Levels are kept by position, and anything that is not a number is written as -1. This lets a
    // later Cria put each level back into its list.
    for (const Value& v : anPercMacFat)
        a.push_back(v.isNumber() ? v : Value(-1));
    return CSTRCOMPILAVEL(Value(std::move(a)));
}

} // namespace vorlap
