/*
 * Translates fixed tokens into the open evaluation's wording. A level noun, bare or after one of
 * the known article prefixes, is matched in the two tables below and translated through the
 * criteria tree's InfoNomeNivel. Role words take the evaluation-type noun and initials from the
 * system parameters. CTRADUZTOKEN matches on the lower-cased token and gives an initial capital
 * back afterwards. Without a tree the level nouns fall back to fixed bare nouns; without
 * parameters the role words fall back to "Avaliador" and "AV".
 */
#include "data/criterios/terminologia.h"

#include "data/base/parmsistema.h"
#include "data/base/registro.h"
#include "data/criterios/critdbf.h"
#include "support/text1252.h"
#include "support/textutil.h"

#include <array>
#include <optional>

namespace vorlap {

namespace {

std::string minusculas(std::string_view text) {
    return CMINUSCULAS(text);
}

// A character counts as a capital only when upper-casing leaves it unchanged and lower-casing
// changes it, so digits and punctuation are not capitals.
bool ehMaiuscula(char c) {
    const std::string one(1, c);
    return CMAIUSCULAS(one) == one && CMINUSCULAS(one) != one;
}

std::string primeiraMaiuscula(std::string text) {
    // Only the first byte is replaced, by the first byte of its upper-cased form; an empty text
    // comes back empty.
    if (!text.empty()) text[0] = CMAIUSCULAS(std::string_view(text).substr(0, 1))[0];
    return text;
}

// The level nouns the terminology knows: base words, selector and the bare nouns shown when no
// criteria tree is open.
struct NomeDeNivel {
    const char* singular;
    const char* plural;
    int nivel;
    std::string semArvoreSing;
    std::string semArvorePlural;
};

const std::array<NomeDeNivel, 4>& niveis() {
    static const std::array<NomeDeNivel, 4> list = {{
        {"criterio", "criterios", 1, "Critério"_w, "Critérios"_w},
        {"item", "itens", -1, "Item", "Itens"},
        {"subitem", "subitens", -2, "Subitem", "Subitens"},
        {"topico", "topicos", -3, "Tópico"_w, "Tópicos"_w},
    }};
    return list;
}

// The article forms: 0 "o", 1 "do", 2 "ao", 3 "esse", 4 "todos os"; none -1.
struct FormaArtigo {
    const char* prefixoSing; // nullptr: no singular form
    const char* prefixoPlural;
    std::string femSing, femPlural, mascSing, mascPlural;
};

const std::array<FormaArtigo, 5>& artigos() {
    static const std::array<FormaArtigo, 5> list = {{
        {"o ", "os ", "a ", "as ", "o ", "os "},
        {"do ", "dos ", "da ", "das ", "do ", "dos "},
        {"ao ", "aos ", "à "_w, "às "_w, "ao ", "aos "},
        {"esse ", nullptr, "essa ", "", "esse ", ""},
        {nullptr, "todos os ", "", "todas as ", "", "todos os "},
    }};
    return list;
}

std::string traduzNivel(const NomeDeNivel& nivel, bool plural, const FormaArtigo* artigo) {
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    // Without a tree the article is dropped: "dos itens" gives just "Itens".
    if (!crit) return plural ? nivel.semArvorePlural : nivel.semArvoreSing;
    std::string name;
    int gender = 0;
    // InfoNomeNivel fills the name and the gender; only gender 2 takes the feminine article, any
    // other value the masculine.
    crit->InfoNomeNivel(0, nivel.nivel, plural, name, gender);
    if (!artigo) return name;
    const bool fem = gender == 2;
    const std::string& art = plural ? (fem ? artigo->femPlural : artigo->mascPlural)
                                    : (fem ? artigo->femSing : artigo->mascSing);
    return art + name;
}

// The level token's translation, or nullopt when the token is not a level token.
std::optional<std::string> tokenDeNivel(const std::string& token) {
    // Singular is tried before plural, and the bare word before the article forms; the first match
    // wins.
    for (const auto& nivel : niveis()) {
        for (const bool plural : {false, true}) {
            const std::string word = plural ? nivel.plural : nivel.singular;
            if (token == word) return traduzNivel(nivel, plural, nullptr);
            for (const auto& artigo : artigos()) {
                const char* prefix = plural ? artigo.prefixoPlural : artigo.prefixoSing;
                if (prefix && token == std::string(prefix) + word)
                    return traduzNivel(nivel, plural, &artigo);
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> tokenDePapel(const std::string& token) {
    const std::string noun = OPARMSIS ? OPARMSIS->cNomeEX : std::string("Avaliador");
    const std::string initials = OPARMSIS ? OPARMSIS->cIniEX : std::string("AV");
    if (token == "examinador") return noun;
    // Suffixes are appended to the configured noun as it stands: with "Avaliador", "examinadores"
    // gives "Avaliadores".
    if (token == "examinadora") return noun + "a";
    if (token == "examinadores") return noun + "es";
    if (token == "examinadoras") return noun + "as";
    if (token == "ex") return initials;
    if (token == "exs") return initials + "s";
    return std::nullopt;
}

} // namespace

std::string CTRADUZTOKEN(std::string_view token) {
    // The capital is judged on the token as given, before it is lower-cased for matching.
    const bool capital = !token.empty() && ehMaiuscula(token[0]);
    const std::string lower = minusculas(token);
    if (const auto level = tokenDeNivel(lower)) {
        // Without a tree the bare noun stands whatever the token's form.
        const bool tree = OBASESIS && OBASESIS->oCrit;
        // With a tree, "Os itens" gives the tree's article and noun with the first letter raised.
        return capital && tree ? primeiraMaiuscula(*level) : *level;
    }
    std::string out = tokenDePapel(lower).value_or(lower);
    return capital ? primeiraMaiuscula(std::move(out)) : out;
}

bool LCODCRITSELECIONADO(std::string_view code, std::string_view list) {
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    return crit && crit->lCodCritSel(code, list);
}

} // namespace vorlap
