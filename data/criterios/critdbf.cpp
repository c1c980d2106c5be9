/*
 * Answers questions about the criteria tree that creation (Cria) fills: codes per level in table
 * order, their plan flags, the longest code length per level, the points level and the level
 * names. Code lookups, neighbour codes and selection lists work on those vectors alone.
 * Requirement texts are parsed, abbreviations expanded and tags replaced from the REQ memo. Single
 * field texts are read from the table by seeking the padded code. reqsCrit_ caches parsed
 * requirements per code, and areaLeitura_ lets one Leitura keep a read area open so that many
 * leCampo calls share it instead of opening and closing the table each time.
 */
#include "data/criterios/critdbf.h"

#include "data/base/blocos.h"
#include "data/base/recortes.h"
#include "data/base/registros.h"
#include "data/criterios/terminologia.h"
#include "platform/expr/expr.h"
#include "platform/table/fileio.h"
#include "platform/table/workarea.h"
#include "support/archive/recursos.h"
#include "support/files.h"
#include "support/lists.h"
#include "support/numtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "support/valuetext.h"
#include "toolkit/controle.h"
#include "toolkit/mensagens.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>
#include <unistd.h>

namespace vorlap {

using dados::semBrancos;
using dados::semBrancosDireita;

namespace {

// A memo holding only blanks or line breaks counts as empty, so such a requirement or explanation
// is treated as absent.
bool vazio(std::string_view text) {
    return CTRIMCRLF(text).empty();
}

// Codes ending in '*' are the wildcards added after the table was read. They have no record, so
// field reads for them are never attempted.
bool ehCoringa(std::string_view code) {
    return !code.empty() && code.back() == '*';
}

} // namespace

// --- the tree ----------------------------------------------------------------------------------

const std::vector<std::string>* CRITDBF::codigos(int level) const {
    // Level 0, negative levels and levels deeper than the tree give nullptr. Callers translate the
    // special negative levels through nNivel first.
    if (level < 1 || level > nNivMax || level > static_cast<int>(aaCodCrit.size())) return nullptr;
    return &aaCodCrit[static_cast<std::size_t>(level - 1)];
}

int CRITDBF::nPlanos() const {
    return nTotPlanos;
}

bool CRITDBF::lUsaPlano(int flags) const {
    // True only when every bit asked for is used by some code. Flags 0 always gives true.
    return (nFlagsPlano & flags) == flags;
}

// Negative levels name special levels: -1 is the points level, -2 the one below it, -3 the
// deepest. Other negatives give 0. With nNivPont 2, -2 gives 3.
int CRITDBF::nNivel(int level) const {
    switch (level) {
    case -1:
        return nNivPont;
    case -2:
        return nNivPont + 1;
    case -3:
        return nNivMax;
    default:
        return level > 0 ? level : 0;
    }
}

std::string CRITDBF::cNomeConjCrit() const {
    return cNomePacote;
}

// The plan's own name is tried first, then the name given for plan 0 as the default. For plan 1,
// level 2, plural, the ids tried are 121, then 21.
const CRITDBF::NomeNivel* CRITDBF::buscaNome(int plan, int level, bool plural) const {
    const int lv = nNivel(level);
    for (const int p : {plan, 0}) {
        const int id = nIDnome(p, lv, plural);
        for (const auto& e : aaNomeNivel)
            if (e.nID == id) return &e;
    }
    return nullptr;
}

std::string CRITDBF::cNomeNivel(int plan, int level, bool plural, bool article,
                                bool capital) const {
    const NomeNivel* e = buscaNome(plan, level, plural);
    if (!e) return "[ERRO]";
    std::string out = e->cNome;
    if (article) {
        // Gender 2 takes the feminine article. Any other gender, including a missing one, takes
        // the masculine.
        const char* art = e->nGenero == 2 ? (plural ? "as " : "a ") : (plural ? "os " : "o ");
        out = art + out;
    }
    // Only the first byte is raised, so with an article it is the article that is capitalised ("O
    // item").
    if (capital && !out.empty()) out[0] = CMAIUSCULAS(std::string_view(out).substr(0, 1))[0];
    return out;
}

std::string CRITDBF::InfoNomeNivel(int plan, int level, bool plural, std::string& name,
                                   int& gender) const {
    const NomeNivel* e = buscaNome(plan, level, plural);
    name = e ? e->cNome : "[ERRO]";
    gender = e ? e->nGenero : 0;
    return name;
}

int CRITDBF::nTamCodCrit(int level) const {
    const int lv = nNivel(level);
    // A level outside the tree has length 0, which makes the super code empty and the sub code the
    // whole code.
    if (lv < 1 || lv > static_cast<int>(anTamCod.size())) return 0;
    return anTamCod[static_cast<std::size_t>(lv - 1)];
}

std::string CRITDBF::cSuperCodCrit(std::string_view code, int level) const {
    // Level 0 means the points level. With lengths {1,3,5}, "A01.2" at level 2 gives "A01". A code
    // shorter than the level length is returned whole.
    const auto len = static_cast<std::size_t>(nTamCodCrit(level == 0 ? -1 : level));
    return std::string(code.substr(0, std::min(len, code.size())));
}

std::string CRITDBF::cSubCodCrit(std::string_view code, int level) const {
    const auto len = static_cast<std::size_t>(nTamCodCrit(level == 0 ? -1 : level));
    return semBrancosDireita(code.substr(std::min(len, code.size())));
}

// Matching ignores case and all blanks. With level 0 the first level whose longest code is at
// least as long as the wanted one is searched: lengths {1,3,5} and "A01" pick level 2. If none is
// long enough, the deepest level is used. The level chosen is written back even when nothing is
// found.
bool CRITDBF::lBuscaCodCrit(std::string_view code, int& level, int& flags) const {
    const std::string wanted = CMAIUSCULAS(semBrancos(code));
    if (level == 0) {
        level = nNivMax;
        for (int lv = 1; lv <= nNivMax; ++lv) {
            if (anTamCod[static_cast<std::size_t>(lv - 1)] >= static_cast<int>(wanted.size())) {
                level = lv;
                break;
            }
        }
    } else {
        level = nNivel(level);
    }
    const auto* codes = codigos(level);
    if (!codes) return false;
    for (std::size_t i = 0; i < codes->size(); ++i) {
        if (CMAIUSCULAS((*codes)[i]) == wanted) {
            // For an ancestor, these flags also carry the plans of the codes read under it.
            flags = aaFlagsPlano[static_cast<std::size_t>(level - 1)][i];
            return true;
        }
    }
    return false;
}

bool CRITDBF::lCodCritValido(std::string_view code, int plan, int level, int* levelSearched) const {
    int lv = level;
    int flags = 0;
    // Every bit of plan must be among the code's flags, so plan 0 accepts any code that is found.
    const bool found = lBuscaCodCrit(code, lv, flags) && (flags & plan) == plan;
    if (levelSearched) *levelSearched = lv;
    return found;
}

int CRITDBF::nPlanoCrit(std::string_view code) const {
    int level = 0, flags = 0;
    return lBuscaCodCrit(code, level, flags) ? flags : 0;
}

double CRITDBF::nTotalPontos() const {
    return nTotPont;
}

// aaQtdReqs is kept index-aligned with the points-level codes. An unknown item, or a tree with no
// points level, leaves all three counts at zero.
void CRITDBF::QtdReqsItem(std::string_view item, int& class1, int& class2, int& class3) const {
    class1 = class2 = class3 = 0;
    const auto* items = codigos(nNivPont);
    if (!items) return;
    const std::string wanted = semBrancos(item);
    for (std::size_t i = 0; i < items->size() && i < aaQtdReqs.size(); ++i) {
        if ((*items)[i] == wanted) {
            class1 = aaQtdReqs[i][0];
            class2 = aaQtdReqs[i][1];
            class3 = aaQtdReqs[i][2];
            return;
        }
    }
}

// The classes are numbered as lParseReqs gives them: PG 1, EV 2, CE 3.
std::string CRITDBF::cPrefixoReq(int reqClass) {
    switch (reqClass) {
    case 1:
        return "[PG]";
    case 2:
        return "[EV]";
    case 3:
        return "[CE]";
    default:
        return "[??]";
    }
}

// A blank code gives 0. Without a results test every code is type 1. Type 2 only when the test
// returns a logical true.
int CRITDBF::nTipoCrit(std::string_view code) const {
    const std::string c = semBrancos(code);
    if (c.empty()) return 0;
    if (!bEhCritResult) return 1;
    const Value v = bEhCritResult({Value(c)});
    return v.isLogical() && v.logical() ? 2 : 1;
}

// Cyclic: the first code steps back to the last. A blank or unknown code gives the first code.
std::string CRITDBF::cCodCritAnt(int level, std::string_view code) const {
    const auto* codes = codigos(nNivel(level));
    if (!codes || codes->empty()) return {};
    const std::string c = semBrancos(code);
    const auto it = c.empty() ? codes->end() : std::find(codes->begin(), codes->end(), c);
    if (it == codes->end()) return codes->front();
    return it == codes->begin() ? codes->back() : *(it - 1);
}

// Cyclic: the last code steps on to the first. A blank or unknown code gives the last code, the
// mirror of cCodCritAnt.
std::string CRITDBF::cCodCritSeg(int level, std::string_view code) const {
    const auto* codes = codigos(nNivel(level));
    if (!codes || codes->empty()) return {};
    const std::string c = semBrancos(code);
    const auto it = c.empty() ? codes->end() : std::find(codes->begin(), codes->end(), c);
    if (it == codes->end()) return codes->back();
    return it + 1 == codes->end() ? codes->front() : *(it + 1);
}

// Table order is kept. Wildcards carry flag 1, so they appear for plans 0 and 1 only.
std::vector<std::string> CRITDBF::acCodCrit(int plan, int level) const {
    std::vector<std::string> out;
    const int lv = nNivel(level);
    const auto* codes = codigos(lv);
    if (!codes) return out;
    const auto& flags = aaFlagsPlano[static_cast<std::size_t>(lv - 1)];
    for (std::size_t i = 0; i < codes->size(); ++i)
        if ((flags[i] & plan) == plan) out.push_back((*codes)[i]);
    return out;
}

// Only the remainder after the prefix is returned. An empty prefix returns every code of the plan
// whole.
std::vector<std::string> CRITDBF::acSubCodCrit(std::string_view prefix, int plan, int level) const {
    std::vector<std::string> out;
    for (const auto& c : acCodCrit(plan, level))
        if (c.compare(0, prefix.size(), prefix) == 0 && c.size() >= prefix.size())
            out.push_back(c.substr(prefix.size()));
    return out;
}

// --- selection lists
// ------------------------------------------------------------------------------

bool CRITDBF::lVrfLstCods(std::string_view text, CONTROLE* control, int plan, int level,
                          bool noneAllowed) const {
    // A control's text takes precedence over the text passed.
    const std::string list = control ? control->cTexto() : std::string(text);
    int lv = nNivel(level);
    if (lv == 0) lv = nNivMax;
    const std::string levelName = cNomeNivel(plan, lv, false);
    const std::string trimmed = semBrancos(CTRIMCRLF(list));
    const std::string upper = CMAIUSCULAS(trimmed);
    std::string message;
    if (upper == "NENHUM") {
        if (!noneAllowed)
            message = "É necessário indicar pelo menos um "_w + levelName + "." + "\r" +
                      "A palavra-chave '" + "TODOS" + "' pode ser empregada.";
    } else if (upper != "TODOS") {
        std::string rest = trimmed;
        // Checking stops at the first message. Each word must be a valid code for the plan at a
        // level no deeper than lv: with lv 2, a level-3 code is refused.
        while (message.empty() && !semBrancos(rest).empty()) {
            const std::string word = semBrancos(CPROXDALISTA(rest));
            if (word.empty()) continue;
            const std::string w = CMAIUSCULAS(word);
            int found = 0;
            if (w == "TODOS" || w == "NENHUM")
                message = "A palavra-chave '" + word + "' não está sendo usada corretamente."_w;
            else if (!lCodCritValido(word, plan, 0, &found))
                message = "'" + word + "' não seleciona nenhum "_w + levelName + " válido."_w;
            else if (found > lv)
                message = "'" + word + "' corresponde a um " + cNomeNivel(0, found, false) +
                          " e não serve para selecionar um "_w + levelName + ".";
        }
    }
    if (message.empty()) return true;
    // The first problem found is shown, and focus goes back to the control so it can be corrected.
    INFORMACAO(message);
    if (control) control->RecebeFoco();
    return false;
}

bool CRITDBF::lCodCritSel(std::string_view code, std::string_view list) const {
    const std::string trimmed = semBrancos(list);
    if (trimmed.empty() || CMAIUSCULAS(trimmed) == "TODOS") return true;
    const std::string c = CMAIUSCULAS(semBrancosDireita(code));
    const std::string framed = " " + CMAIUSCULAS(list) + " ";
    for (int lv = 1; lv <= static_cast<int>(anTamCod.size()); ++lv) {
        const auto len = static_cast<std::size_t>(anTamCod[static_cast<std::size_t>(lv - 1)]);
        if (len > c.size()) continue;
        if (framed.find(" " + c.substr(0, len) + " ") != std::string::npos) return true;
    }
    return false;
}

// Collapses every complete group of siblings into their parent, going from the given level up to
// level 2. A parent made at one level can then complete a group at the next. With level-1 length
// 1, "B A1 A2" becomes "B A" when A1 and A2 are all of A's children.
std::string CRITDBF::cLstSimples(std::string_view list, int level) const {
    std::vector<std::string> words;
    {
        std::string rest = CAJEITALISTA(list, ' ');
        while (!rest.empty()) {
            std::string w = CPROXDALISTA(rest);
            if (!w.empty()) words.push_back(std::move(w));
        }
    }
    for (int lv = nNivel(level); lv >= 2; --lv) {
        const auto* codes = codigos(lv);
        if (!codes) continue;
        const auto parentLen = static_cast<std::size_t>(anTamCod[static_cast<std::size_t>(lv - 2)]);
        std::size_t start = 0;
        while (start < codes->size()) {
            // Siblings are taken as consecutive runs sharing the parent prefix, so the codes must
            // be in code order for groups to be found whole.
            const std::string parent = (*codes)[start].substr(0, parentLen);
            std::size_t end = start;
            while (end < codes->size() && (*codes)[end].substr(0, parentLen) == parent)
                ++end;
            const auto first = codes->begin() + static_cast<std::ptrdiff_t>(start);
            const auto last = codes->begin() + static_cast<std::ptrdiff_t>(end);
            const bool complete = std::all_of(first, last, [&](const std::string& c) {
                return std::find(words.begin(), words.end(), c) != words.end();
            });
            if (complete) {
                std::size_t at = words.size();
                std::vector<std::string> kept;
                for (std::size_t i = 0; i < words.size(); ++i) {
                    if (std::find(first, last, words[i]) != last) {
                        if (at == words.size()) at = kept.size();
                    } else {
                        kept.push_back(words[i]);
                    }
                }
                // The parent takes the place of the first group member in the list.
                kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(std::min(at, kept.size())),
                            semBrancosDireita(parent));
                words = std::move(kept);
            }
            start = end;
        }
    }
    std::string out;
    for (const auto& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// Plural names run from the given level up to level 1, with " ou " before the last: "N3, N2 ou
// N1".
std::string CRITDBF::cTxtSaySel(int plan, int level) const {
    const int lv = nNivel(level);
    std::string out;
    for (int l = lv; l >= 1; --l) {
        if (l != lv) out += l == 1 ? " ou " : ", ";
        out += cNomeNivel(plan, l, true);
    }
    return out;
}

std::string CRITDBF::cMsgGetSel(int plan, int level) const {
    std::string examples;
    // At most two codes per level are shown as examples. Levels with no code for the plan are
    // skipped.
    for (int l = nNivel(level); l >= 1; --l) {
        const auto codes = acCodCrit(plan, l);
        if (codes.empty()) continue;
        std::string ex = codes[0];
        if (codes.size() >= 2) ex += "  " + codes[1];
        examples += (examples.empty() ? "" : "  ") + ex;
    }
    return "Lista de " + cTxtSaySel(plan, level) + " separados por espaço. Ex: "_w + examples;
}

// --- requirements
// ---------------------------------------------------------------------------------

bool CRITDBF::lParseReqs(std::string_view text, std::vector<int>& classes,
                         std::vector<std::string>& texts) {
    // Entries are split on ';'. The last '/' of an entry separates the text from the class word,
    // so the text may itself hold slashes. An entry with no '/' reuses the previous text and takes
    // the whole entry as its class word, so "Ata/PG;EV" gives texts {"Ata","Ata"} and classes
    // {1,2}.
    classes.clear();
    texts.clear();
    bool ok = true;
    std::string rest(text);
    std::string previous;
    // Blanks and line breaks left after the last separator are no entry.
    while (!CTRIMCRLF(rest).empty()) {
        const std::string entry = CPROXDALISTA(rest, ';');
        std::string reqText, word;
        const auto slash = entry.rfind('/');
        if (slash != std::string::npos) {
            reqText = CTRIMCRLF(std::string_view(entry).substr(0, slash));
            word = CMAIUSCULAS(CTRIMCRLF(std::string_view(entry).substr(slash + 1)));
        } else {
            reqText = previous;
            word = entry;
        }
        const int cls = word == "PG" ? 1 : word == "EV" ? 2 : word == "CE" ? 3 : 0;
        // A bad entry is still pushed, as class 0, so classes and texts stay the same length. A
        // first entry with no '/' always fails, since there is no previous text.
        if (cls == 0 || reqText.empty()) ok = false;
        classes.push_back(cls);
        texts.push_back(reqText);
        previous = reqText;
    }
    return ok;
}

// Abbreviations are replaced in list order, which creation sorts longest first. With "pg" mapped
// to "página", "pg pg" becomes "página página", and the "pg" inside each inserted "página" is not
// touched again.
std::string CRITDBF::cExpandeAbrevs(std::string_view text, const ListaAbrevs& list) {
    std::string out(text);
    for (const auto& [abbreviation, expansion] : list) {
        if (abbreviation.empty()) continue;
        // The search goes on after the inserted text, which is never expanded again.
        for (auto at = out.find(abbreviation); at != std::string::npos;
             at = out.find(abbreviation, at + expansion.size()))
            out.replace(at, abbreviation.size(), expansion);
    }
    return out;
}

// Plan, level and plural are packed as decimal digits: plan 2, level 3, plural gives 231.
int CRITDBF::nIDnome(int plan, int level, bool plural) {
    return plan * 100 + level * 10 + (plural ? 1 : 0);
}

// Keyed by the code with its blanks removed. A found code with a blank REQ is cached as empty.
// Parse errors keep whatever entries were parsed.
void CRITDBF::InfoReqsCrit(std::string_view code, std::vector<int>& classes,
                           std::vector<std::string>& texts) {
    classes.clear();
    texts.clear();
    const std::string wanted = semBrancos(code);
    if (auto it = reqsCrit_.find(wanted); it != reqsCrit_.end()) {
        classes = it->second.classes;
        texts = it->second.texts;
        return;
    }
    std::string req;
    if (!leCampo(code, "REQ", req)) return; // not found, or the table did not open: asked again
    if (!vazio(req)) static_cast<void>(lParseReqs(cExpandeAbrevs(req, abrevs_), classes, texts));
    reqsCrit_[wanted] = ReqsCrit{classes, texts};
}

// The text is trimmed first. Then \R, \REQ, #R and #REQ, in any case, are replaced with the n-th
// requirement of item+subCode, counting from 1. An n beyond the list leaves the tags alone. The
// result tells whether the text changed at all.
bool CRITDBF::lSubstTagReq(std::string_view item, std::string_view subCode, int n,
                           std::string& text) {
    bool changed = false;
    const std::string trimmed = CTRIMCRLF(text);
    if (trimmed != text) {
        text = trimmed;
        changed = true;
    }
    if (!lUsaReqs || n <= 0) return changed;
    std::vector<int> classes;
    std::vector<std::string> texts;
    InfoReqsCrit(semBrancosDireita(std::string(item) + std::string(subCode)), classes, texts);
    if (static_cast<std::size_t>(n) > texts.size()) return changed;
    const std::string& req = texts[static_cast<std::size_t>(n - 1)];
    for (const char tag : {'\\', '#'}) {
        std::size_t at = text.find(tag);
        while (at != std::string::npos) {
            // The tag's word is the whole run of ASCII letters after it, so "\Rx" reads as "RX"
            // and is not replaced.
            std::size_t end = at + 1;
            while (end < text.size() && ((text[end] >= 'A' && text[end] <= 'Z') ||
                                         (text[end] >= 'a' && text[end] <= 'z')))
                ++end;
            const std::string letters = CMAIUSCULAS(text.substr(at + 1, end - at - 1));
            if (letters == "R" || letters == "REQ") {
                text.replace(at, end - at, req);
                end = at + req.size();
                changed = true;
            }
            at = text.find(tag, end);
        }
    }
    return changed;
}

// --- texts of single codes
// -------------------------------------------------------------------------

bool CRITDBF::leCampo(std::string_view code, const char* column, std::string& value) {
    // Works only once the table exists and the code is not blank. The area of an open Leitura is
    // used if there is one; otherwise an area is opened just for this read.
    value.clear();
    const std::string wanted = semBrancos(code);
    if (!tabelaOk_ || wanted.empty()) return false;
    dados::AreaSelecionada caller;
    const int n = areaLeitura_ > 0 ? areaLeitura_ : nAbre(false, true);
    if (n == 0) return false;
    table::WorkArea* a = table::area(n);
    std::string key = wanted;
    // The key is padded with blanks to at least the code width before seeking. The found record's
    // code, without trailing blanks, must then equal the wanted one exactly.
    key.resize(std::max<std::size_t>(key.size(), kLargCodigo), ' ');
    bool found = false;
    if (a->seek(std::string_view(key)) &&
        semBrancosDireita(a->fieldGet(cCampoCod).text()) == wanted) {
        const Value v = a->fieldGet(column);
        value = v.isNumber() ? numberText(v.number()) : v.text();
        found = true;
    }
    // Only an area opened here is closed. A Leitura's area stays open for the next read.
    if (n != areaLeitura_) lFecha(n);
    return found;
}

// Keeps one read-only area open for a run of leCampo calls. If the table cannot open, areaLeitura_
// stays 0 and each read opens its own area.
CRITDBF::Leitura::Leitura(CRITDBF* crit) : crit_(crit) {
    // An inner one leaves the area to the outer one.
    if (!crit_ || !crit_->tabelaOk_ || crit_->areaLeitura_ > 0) return;
    dados::AreaSelecionada caller;
    area_ = crit_->nAbre(false, true);
    crit_->areaLeitura_ = area_;
}

table::WorkArea* CRITDBF::Leitura::area() const {
    return crit_ && crit_->areaLeitura_ > 0 ? table::area(crit_->areaLeitura_) : nullptr;
}

// areaLeitura_ is cleared before closing, so later reads open their own area again.
CRITDBF::Leitura::~Leitura() {
    if (area_ == 0) return;
    crit_->areaLeitura_ = 0;
    crit_->lFecha(area_);
}

std::string CRITDBF::cTextoCoringa() {
    return "(" + CTRADUZTOKEN("topico") + " especial para permitir comentário geral sobre "_w +
           CTRADUZTOKEN("o item") + ")";
}

// Wildcards are inserted only at the deepest level, so only that level is searched.
bool CRITDBF::lCoringaExiste(std::string_view code) const {
    int level = nNivMax, flags = 0;
    return nNivMax > 0 && lBuscaCodCrit(code, level, flags);
}

// Wildcards and codes not found score 0. Otherwise the field text is converted by VAL.
double CRITDBF::nPontosCrit(std::string_view code) {
    const std::string c = semBrancos(code);
    std::string value;
    if (ehCoringa(c) || !leCampo(c, "PONTOS", value)) return 0;
    return VAL(value);
}

std::string CRITDBF::textoOuCoringa(std::string_view code, const char* column) {
    const std::string c = semBrancos(code);
    // A wildcard that is not in the tree reads as an empty text.
    if (ehCoringa(c)) return lCoringaExiste(c) ? cTextoCoringa() : std::string();
    std::string value;
    leCampo(c, column, value);
    return value;
}

std::string CRITDBF::cNomeCrit(std::string_view code) {
    return textoOuCoringa(code, "NOME");
}

std::string CRITDBF::cTextoCrit(std::string_view code) {
    return textoOuCoringa(code, "TEXTO");
}

// The result is the code followed by its NOME, or by its TEXTO when NOME is blank.
std::string CRITDBF::cDescCrit(std::string_view code) {
    const std::string c = semBrancos(code);
    if (ehCoringa(c)) return c + " " + (lCoringaExiste(c) ? cTextoCoringa() : std::string());
    std::string name;
    leCampo(c, "NOME", name);
    if (vazio(name)) leCampo(c, "TEXTO", name);
    return c + " " + name;
}

std::string CRITDBF::cEspecificacaoCrit(std::string_view code) {
    const std::string c = semBrancos(code);
    if (ehCoringa(c)) return c + " - " + (lCoringaExiste(c) ? cTextoCoringa() : std::string("???"));
    std::string name, text, req;
    if (!leCampo(c, "NOME", name)) return c + " - ???";
    leCampo(c, "TEXTO", text);
    leCampo(c, "REQ", req);
    std::string out = c;
    if (!vazio(name)) out += " - " + name;
    if (!vazio(text)) out += " - " + CTRIMCRLF(text);
    if (!vazio(req) && LEXIBESEGREDOS()) {
        std::vector<int> classes;
        std::vector<std::string> texts;
        static_cast<void>(lParseReqs(cExpandeAbrevs(req, abrevs_), classes, texts));
        out += "\r\n";
        for (std::size_t i = 0; i < texts.size(); ++i)
            out += "\r\n" + cPrefixoReq(classes[i]) + " " + texts[i];
    }
    return out;
}

// False both for a code with no record and for a blank EXPLIC.
bool CRITDBF::lCritTemExplic(std::string_view code) {
    std::string value;
    return leCampo(code, "EXPLIC", value) && !vazio(value);
}

} // namespace vorlap
