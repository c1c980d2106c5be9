/*
 * Holds the rules the comment editors share. These are the choice lists of item, topic, sign and
 * requirement, and when factors are dropped or hidden. They also cover tag replacement, restoring
 * typed blanks, the "V V" mark, emptiness, the sign check, the check against changes made
 * elsewhere and keeping a comment's text. The only state is two static caches for item choices,
 * since each row of a page asks for the same lists.
 */
#include "editors/regrascom.h"

#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/base/textosguardados.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "editors/trocapfom.h"
#include "platform/table/workarea.h"
#include "support/archive/recursos.h"
#include "support/recortes.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/mensagens.h"

#include <map>

namespace vorlap::regrascom {

namespace {

// The item names of the chooser: every row offers every item, so a page of many rows would
// read the criteria table once per item and row. The names come from the criteria set of the
// program's resources, which the program never changes; they are kept per resource folder
// and set.
std::string nomeItem(CRITDBF* c, const std::string& item) {
    // Never cleared. The '\0' separators keep the parts apart: folder "a" with set "bc" and folder
    // "ab" with set "c" give different keys.
    static std::map<std::string, std::string> nomes;
    const std::string key = CDIRRECURSOS() + '\0' + c->cNomeConjCrit() + '\0' + item;
    auto it = nomes.find(key);
    if (it == nomes.end()) it = nomes.emplace(key, c->cNomeCrit(item)).first;
    return it->second;
}

} // namespace

Opcoes opcoesItem(CRITDBF* c) {
    const std::vector<std::string> items = c ? c->acCodCrit(0, -1) : std::vector<std::string>{};
    // Every row of a page asks for the same choices: the last ones are kept with the set and
    // the items they were made of (the names are kept anyway, as above).
    static struct {
        std::string conjunto;
        std::vector<std::string> itens;
        Opcoes opcoes;
    } ultimas;
    const std::string conjunto = c ? CDIRRECURSOS() + '\0' + c->cNomeConjCrit() : std::string();
    // A hit returns a copy of the kept choices. Without criteria or items, nothing is reused or
    // kept.
    if (c && !items.empty() && ultimas.conjunto == conjunto && ultimas.itens == items)
        return ultimas.opcoes;
    Opcoes o;
    // The blank first choice appears only when there are two or more items, so a single item is
    // the only choice.
    if (items.size() > 1) {
        o.textos.push_back("");
        o.valores.push_back(Value(std::string()));
        o.descricoes.push_back("");
    }
    for (const auto& i : items) {
        o.textos.push_back(i);
        o.valores.push_back(Value(i));
        o.descricoes.push_back(nomeItem(c, i));
    }
    if (c && !items.empty()) {
        ultimas.conjunto = conjunto;
        ultimas.itens = items;
        ultimas.opcoes = o;
    }
    return o;
}

Opcoes opcoesTopico(CRITDBF* c, const std::string& item) {
    Opcoes o;
    std::vector<std::string> subs;
    if (!item.empty() && c) subs = c->acSubCodCrit(item, 0, -3);
    // Blank first unless there is exactly one topic. With no item or no criteria, only the blank
    // is offered.
    if (subs.size() != 1) {
        o.textos.push_back("");
        o.valores.push_back(Value(std::string()));
    }
    for (const auto& s : subs) {
        if (s.empty()) continue;
        o.textos.push_back(CTRIMSUBCOD(s));
        o.valores.push_back(Value(s));
    }
    return o;
}

Opcoes opcoesSinal(CRITDBF* c, const std::string& code, bool noTopic) {
    Opcoes o;
    // Without a topic or criteria, only the blank sign 0 is offered.
    if (noTopic || !c) {
        o.textos.push_back("");
        o.valores.push_back(Value(0));
        return o;
    }
    std::vector<std::string> texts;
    std::vector<int> codes;
    // The signs follow the topic's plan, and code 0 shows as blank.
    OPCOESPFOM(c->nPlanoCrit(code), texts, codes);
    for (const int k : codes) {
        o.textos.push_back(k == 0 ? std::string() : CPFOMPARAC(k));
        o.valores.push_back(Value(k));
    }
    return o;
}

Opcoes opcoesRequisito(CRITDBF* c, const std::string& code, bool noTopic) {
    Opcoes o;
    if (noTopic) {
        o.textos.push_back("(Escolha " + CTRADUZTOKEN("Topico") + ")");
        o.valores.push_back(Value(0));
        return o;
    }
    std::vector<int> classes;
    std::vector<std::string> reqs;
    if (c) c->InfoReqsCrit(code, classes, reqs);
    if (reqs.empty()) {
        o.textos.push_back("(" + CTRADUZTOKEN("Topico") + " sem Requisitos)");
        o.valores.push_back(Value(0));
        return o;
    }
    // Value 0 is the prompt and the requirements are numbered from 1. Example: three requirements
    // give values 0, 1, 2 and 3. A requirement with no class uses class 0 for its prefix.
    o.textos.push_back("(Selecione o PG, Complemento ou Evidência comentado)"_w);
    o.valores.push_back(Value(0));
    for (std::size_t i = 0; i < reqs.size(); ++i) {
        const int cls = i < classes.size() ? classes[i] : 0;
        o.textos.push_back(CRITDBF::cPrefixoReq(cls) + " " + reqs[i]);
        o.valores.push_back(Value(static_cast<int>(i + 1)));
    }
    return o;
}

bool lSinalPF(int sign) {
    return sign == 1 || sign == 2;
}

// Only PF signs, and only when the system parameter asks for it.
bool lDescartaFatores(int sign) {
    return OPARMSIS && OPARMSIS->lPFsemFator && lSinalPF(sign);
}

bool lEscondeFatores(CRITDBF* c, const std::string& code, int sign, int requirement) {
    if (lDescartaFatores(sign)) return true;
    // Example: requirement 2 with classes {1, 3} has class 3, so the factors are hidden. A
    // requirement past the class list hides nothing.
    if (c && c->lUsaReqs && requirement > 0) {
        std::vector<int> classes;
        std::vector<std::string> reqs;
        c->InfoReqsCrit(code, classes, reqs);
        if (requirement <= static_cast<int>(classes.size()) &&
            classes[static_cast<std::size_t>(requirement - 1)] != 1)
            return true;
    }
    return false;
}

void SubstTags(CRITDBF* c, COMENTARIO& v, bool& textChanged, bool& noteChanged) {
    // Both flags start false. A part changes only when the replacement succeeds and gives
    // different text.
    textChanged = noteChanged = false;
    if (!c) return;
    std::string t = v.cTexto;
    if (c->lSubstTagReq(v.cItem, v.cTopico, v.nIndReq, t) && t != v.cTexto) {
        v.cTexto = t;
        textChanged = true;
    }
    std::string n = v.cTPV;
    if (c->lSubstTagReq(v.cItem, v.cTopico, v.nIndReq, n) && n != v.cTPV) {
        v.cTPV = n;
        noteChanged = true;
    }
}

// The stored text is put back between the typed text's leading and trailing blanks. Example: typed
// "  abc  " and stored "abc" give "  abc  ".
std::string cComoDigitado(const std::string& typed, const std::string& stored) {
    const long n = static_cast<long>(typed.size());
    const long after = C_UTIL_NCRLFSPCDIR(typed.data(), n);
    if (after == n) return typed; // blanks only: nothing stored
    const long before = C_UTIL_NCRLFSPCESQ(typed.data(), n);
    return typed.substr(0, static_cast<std::size_t>(before)) + stored +
           typed.substr(static_cast<std::size_t>(n - after));
}

bool lMarcaCVV(COMENTARIO& v) {
    // Marks only a comment that has a note and is not already marked. Returns whether it changed
    // v.
    if (v.lCVV || v.cTPV.empty()) return false;
    v.lCVV = true;
    return true;
}

bool lVazio(const COMENTARIO& v) {
    return v.nPFOM == 0 && v.cAtrib.empty() && !v.lDestaque && v.nIndReq == 0 && v.cTexto.empty() &&
           !v.lCVV && v.cTPV.empty();
}

bool lTrocaSinal(COMENTARIO& v, bool isNew, bool changed) {
    // v changes only when LTROCAPFOMPADROES accepts the text.
    if (!isNew && !changed) return false;
    int sign = v.nPFOM;
    if (!LTROCAPFOMPADROES(v.cTexto, sign)) return false;
    v.nPFOM = sign;
    return true;
}

int nConfereRegistro(int area, long record, const COMENTARIO& read,
                     const std::function<bool(const COMENTARIO&, bool&)>& equal, bool mayAppend,
                     const std::string& where) {
    // A new row, or an area that cannot be reached, goes on.
    if (record == 0) return 1;
    table::WorkArea* a = table::area(area);
    if (!a) return 1; // the table reports what it cannot reach
    bool deleted = false;
    {
        // The area's position is saved and restored so the check does not move it. Position 0 is
        // not restored.
        const long before = a->recNo();
        deleted = !a->goTo(record) || a->deleted();
        if (before > 0) a->goTo(before);
    }
    if (deleted) {
        if (!mayAppend) {
            ALERTA("O comentário foi excluído em outra janela."_w);
            return 0;
        }
        ALERTA("O comentário foi excluído em outra janela. Ele será gravado como um "_w
               "novo comentário."_w);
        return 2;
    }
    bool changed = false;
    // The changed flag filled by equal is not used here.
    if (equal(read, changed)) return 1;
    // Written elsewhere since this editor read it: replace it, or keep both.
    return dados::nPerguntaAlteradoFora("comentário"_w, false, where, mayAppend);
}

bool lGuardaComentario(const std::string& editor, const COMENTARIO& v) {
    std::string origin = editor;
    const std::string item = semBrancos(v.cItem);
    if (!item.empty()) origin += " - " + CTRADUZTOKEN("Item") + " " + item;
    const std::string topic = semBrancos(v.cTopico);
    // The topic is shown after its item. Example: item "A" and topic "12" add ", topico A12".
    if (!topic.empty()) origin += ", " + CTRADUZTOKEN("topico") + " " + item + topic;
    const std::string note = OPARMSIS ? OPARMSIS->cNomeNPV : std::string();
    return LGUARDATEXTO(origin, cJuntaPartes({cParteGuardada("Comentário"_w, v.cTexto),
                                              cParteGuardada(note, v.cTPV)}));
}

} // namespace vorlap::regrascom
