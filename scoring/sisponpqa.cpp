/*
 * Implements the public-management programme. One factor table (four process macro-factors and
 * three results factors) goes to the base with factor set 1, and nNivel records the programme
 * level. Process and results items alike keep a list of levels and are edited in GETPONPERCMACFAT
 * with the choices 0 to 100 in steps of 20. That editor gets the level's description, which
 * depends on nNivel, and the level's rules. acTstPonREX reads the examiner's comments and passes
 * them, with the detail's levels and the sub-factor ids, to acAvisosPQA for the warnings.
 */
#include "scoring/sisponpqa.h"

#include "scoring/catalogo.h"
#include "scoring/getponpercmacfat.h"
#include "scoring/percentuais.h"
#include "scoring/pqa.h"
#include "support/recortes.h"
#include "support/valuetext.h"
#include "toolkit/janela.h"

namespace vorlap {

namespace {

std::vector<LINHAFATOR> tabelaPQA() {
    return {
        {"K", 1, {"A", "C"}}, {"L", 1, {"F", "G"}}, {"M", 1, {"D"}}, {"N", 1, {"W", "Y", "Q", "S"}},
        {"a", 2, {"a"}},      {"=", 2, {"c"}},      {"e", 2, {"e"}}};
}

// The levels of a detail (whole percentages), -1 where a level is missing or not a number.
std::vector<int> niveis(const std::string& detail, std::size_t count) {
    std::vector<int> out;
    // Readings come in tenths; a negative one marks a missing level and stays -1, and 600 becomes
    // level 60.
    for (int t : anLeDetalhe(detail, count))
        out.push_back(t < 0 ? -1 : t / 10);
    return out;
}

} // namespace

SISPONPQA::SISPONPQA(std::shared_ptr<CRITERIOSPON> criteria, std::shared_ptr<LEITURASPON> readers,
                     int programmeLevel)
    : SISPONBASE(std::move(criteria), std::move(readers), "MacFat", "", 4, 0, 1, tabelaPQA()),
      nNivel(programmeLevel) {}

std::string SISPONPQA::cDetPonVazio(int, const std::string& item) {
    const int type = criterios().nTipoCrit(item);
    // Items of another type get "{}", not the empty string the excellence model returns.
    if (type != 1 && type != 2) return "{}";
    // One -1 per factor of the item's own type, written as a compilable array literal.
    Array levels(acIdFator(type).size(), Value(-1));
    return CSTRCOMPILAVEL(Value(std::move(levels)));
}

std::string SISPONPQA::cTxtPercDet(int, const std::string& item, double score,
                                   const std::string& detail) {
    if (soBrancos(detail)) return cTxtPercDetPartes(paraDecimos(score), nullptr);
    const int type = criterios().nTipoCrit(item);
    // For an item of another type the whole detail is read without a fixed count; process and
    // results items read exactly as many values as their type has factors.
    std::vector<int> parts = anLeDetalheTodo(detail);
    if (type == 1 || type == 2) parts = anLeDetalhe(detail, acIdFator(type).size());
    return cTxtPercDetPartes(paraDecimos(score), &parts);
}

EDITORPON* SISPONPQA::oGetPon(int, JANELA* dialog, const std::string& item, double score,
                              const std::string& detail, int, int) {
    if (!dialog) return nullptr;
    const int type = criterios().nTipoCrit(item);
    if (type != 1 && type != 2) return nullptr;
    // The level is copied so that the description lambda captures a value rather than this.
    const int programme = nNivel;
    GETPONPERCMACFAT::Textos texts{criterios().cTraduz("o item")};
    return (new GETPONPERCMACFAT)
        ->Cria(
            dialog, item, score, detail, acIdFator(type), {0, 20, 40, 60, 80, 100},
            [programme](const std::string& id, int level) {
                return CMACFATPQADESCPERC(id, level, programme);
            },
            [](const std::string& id, int level) { return AAMACFATPQAREGRAS(id, level); }, {},
            texts);
}

std::vector<std::string> SISPONPQA::acTstPonREX(int examiner, const std::string& item, double,
                                                const std::string& detail, bool& grave) {
    grave = false;
    if (soBrancos(detail)) return {};
    // Any item that is not a results item, including an unknown code, is checked as a process
    // item.
    const int type = criterios().nTipoCrit(item) == 2 ? 2 : 1;
    const std::vector<int> levels = niveis(detail, acIdFator(type).size());
    std::vector<ComentarioProposta> comments;
    // Without readers the comments list stays empty and the warnings rest on the levels alone.
    if (LEITURASPON* readers = leituras())
        comments = readers->comentariosExaminador(examiner, item);
    // grave stays false on every path of this model.
    return acAvisosPQA(criterios().cTraduz("Item") + " " + item + " ", type, levels,
                       acIdSubfat(type), comments);
}

bool SISPONPQA::lTemAssistente(const std::string&, int) {
    return false;
}

} // namespace vorlap
