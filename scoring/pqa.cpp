/*
 * Scores an item of the public-management programme by levels and builds the texts shown with
 * them. nPercItemPQA turns the per-macro-factor levels into the item percentage. AAMACFATPQAREGRAS
 * gives the locks that a change to one macro-factor puts on others. CMACFATPQADESCPERC looks up a
 * level's description in a table built once per programme and kept for the rest of the run.
 * acAvisosPQA matches the examiner's comments against each macro-factor's sub-factor letters and
 * warns when a level lacks PF or OM comments; texts are written here in UTF-8 and pass through
 * fromUtf8 before they are returned.
 */
#include "scoring/pqa.h"

#include "scoring/catalogo.h"
#include "support/text1252.h"

#include <algorithm>
#include <array>
#include <map>

namespace vorlap {

namespace {

constexpr const char* kCRLF = "\r\n";

// The level index (0 to 5) of a percentage, -1 for another value.
int indiceNivel(int level) {
    // Only multiples of 20 from 0 to 100 are levels: 60 gives index 3, while 50 or 120 give -1.
    if (level < 0 || level > 100 || level % 20 != 0) return -1;
    return level / 20;
}

using Textos = std::array<std::string, 6>; // UTF-8, by level 0, 20 ... 100

// Each line gets a "* " bullet and lines are joined by CR LF, with none after the last: {"a", "b"}
// gives "* a\r\n* b".
std::string linhas(std::initializer_list<std::string> ls) {
    std::string out;
    for (const std::string& l : ls) {
        if (!out.empty()) out += kCRLF;
        out += "* " + l;
    }
    return out;
}

// Index 0 holds the inadequate-practice text; index i + 1 joins grade[i] with a proactivity line,
// and programme 1 repeats the first proactivity line at levels 20 and 40 while any other programme
// already names some proactive requirements at 40.
Textos enfoque(int programme) {
    // Only programme 1 gets the criterion wording; any other value uses the item wording.
    const std::string scope = programme == 1 ? "do critério" : "do item";
    const std::array<const char*, 5> grade{"para alguns dos", "para muitos", "para a maioria dos",
                                           "para quase todos os", "a todos os"};
    const std::array<const char*, 5> proactive1{
        "Não apresenta características de proatividade.",
        "Não apresenta características de proatividade.",
        "O atendimento a algum(ns) requisito(s) é proativo.",
        "O atendimento a muitos requisitos é proativo.",
        "O atendimento a maioria dos requisitos é proativo."};
    const std::array<const char*, 5> proactive2{
        "Não apresenta características de proatividade.",
        "O atendimento a algum(ns) requisito(s) é proativo.",
        "O atendimento a muitos requisitos é proativo.",
        "O atendimento a maioria dos requisitos é proativo.",
        "O atendimento a quase todos os requisitos é proativo."};
    Textos t;
    t[0] = linhas({"As práticas de gestão são inadequadas aos requisitos, não são apropriadas ao "
                   "perfil, ou não estão relatadas."});
    for (std::size_t i = 0; i < 5; ++i)
        t[i + 1] = linhas({std::string("As práticas de gestão apresentadas são adequadas ") +
                               grade[i] + " requisitos " + scope + " e apropriadas ao perfil.",
                           programme == 1 ? proactive1[i] : proactive2[i]});
    return t;
}

// Same for every programme: level i + 1 pairs the i-th spread phrase with the i-th continued-use
// line.
Textos aplicacao() {
    const std::array<const char*, 5> spread{"por algumas das", "por muitas das", "pela maioria das",
                                            "por quase todas as", "por todas as"};
    const std::array<const char*, 5> use{
        "O uso continuado das práticas ainda não está demonstrado.",
        "Algumas das práticas são usadas de forma continuada.",
        "A maioria das práticas é usada de forma continuada.",
        "Quase todas as práticas são usadas de forma continuada.",
        "Todas as práticas são usadas de forma continuada."};
    Textos t;
    t[0] = linhas({"As práticas de gestão adequadas não estão disseminadas pelas áreas, processos, "
                   "produtos ou partes interessadas pertinentes, ou não são usadas de forma "
                   "continuada."});
    for (std::size_t i = 0; i < 5; ++i)
        t[i + 1] =
            linhas({std::string("As práticas de gestão adequadas estão disseminadas ") + spread[i] +
                        " áreas, processos, produtos ou partes interessadas pertinentes.",
                    use[i]});
    return t;
}

Textos aprendizado(int programme) {
    const std::array<const char*, 5> grade{"algumas das", "muitas das", "a maioria das",
                                           "quase todas as", "todas as"};
    Textos t;
    t[0] = programme == 1
               ? linhas({"Não há mecanismo de avaliação e melhoria das práticas de gestão."})
               : linhas({"Não há melhorias sendo implantadas."});
    // Levels 20 and 40 have one line; from 60 a learning line follows, using the grade two steps
    // lower, so 60 pairs the third grade with the first.
    for (std::size_t i = 0; i < 5; ++i) {
        const std::string first = std::string("Há mecanismo de avaliação e melhorias sendo "
                                              "implantadas em ") +
                                  grade[i] + " práticas de gestão.";
        t[i + 1] = i < 2 ? linhas({first})
                         : linhas({first, std::string("Há melhorias resultantes do aprendizado "
                                                      "em ") +
                                              grade[i - 2] + " práticas de gestão."});
    }
    return t;
}

Textos integracao() {
    const std::array<const char*, 5> grade{"Algumas das", "Muitas das", "A maioria das",
                                           "Quase todas as", "Todas as"};
    const std::array<const char*, 5> lower{"algumas delas", "muitas delas", "a maioria delas",
                                           "quase todas elas", "todas elas"};
    Textos t;
    t[0] = linhas({"As práticas de gestão não são coerentes com as estratégias e os objetivos da "
                   "organização."});
    // From 40 an inter-relationship line follows, using the grade one step lower, so 40 pairs
    // "Muitas das" with "algumas delas".
    for (std::size_t i = 0; i < 5; ++i) {
        const std::string first = std::string(grade[i]) +
                                  " práticas de gestão são coerentes com as estratégias e os "
                                  "objetivos da organização.";
        t[i + 1] = i == 0 ? linhas({first})
                          : linhas({first, std::string("Há inter-relacionamento com outras "
                                                       "práticas e cooperação entre as áreas em ") +
                                               lower[i - 1] + "."});
    }
    return t;
}

// One line per level, with no difference between programmes.
Textos relevancia() {
    return {linhas({"Não foram apresentados resultados relevantes."}),
            linhas({"Alguns dos resultados relevantes foram apresentados."}),
            linhas({"Muitos dos resultados relevantes foram apresentados."}),
            linhas({"A maioria dos resultados relevantes foi apresentada."}),
            linhas({"Quase todos os resultados relevantes foram apresentados."}),
            linhas({"Todos os resultados relevantes foram apresentados."})};
}

// Programme 1 uses five distinct grades; any other programme repeats the first grade at 20 and 40
// and has no grade between the majority and all.
Textos melhoria(int programme) {
    const std::string none = linhas({"Não há tendência favorável nos resultados relevantes "
                                     "apresentados."});
    auto trend = [](const char* grade) {
        return linhas(
            {std::string("Tendência favorável ") + grade + " resultados relevantes apresentados."});
    };
    if (programme == 1)
        return {none,
                trend("em alguns dos"),
                trend("em muitos dos"),
                trend("na maioria dos"),
                trend("em quase todos os"),
                trend("em todos os")};
    return {none,
            trend("em alguns dos"),
            trend("em alguns dos"),
            trend("em muitos dos"),
            trend("na maioria dos"),
            trend("em todos os")};
}

Textos nivelAtual(int programme) {
    const std::array<const char*, 5> grade{"Alguns dos", "Muitos dos", "A maioria dos",
                                           "Quase todos os", "Todos os"};
    const std::array<const char*, 5> level{"alguns deles", "muitos deles", "a maioria deles",
                                           "quase todos eles", "todos eles"};
    Textos t;
    t[0] = programme == 1 ? linhas({"Não são apresentadas informações comparativas pertinentes."})
                          : linhas({"Não são apresentados os principais referenciais comparativos "
                                    "pertinentes."});
    for (std::size_t i = 0; i < 5; ++i) {
        t[i + 1] =
            linhas({std::string(grade[i]) + " resultados relevantes apresentam "
                                            "referenciais comparativos pertinentes.",
                    std::string("O nível atual é igual ou superior ao dos referenciais em ") +
                        level[i] + "."});
    }
    // Only programme 2 at level 100 gets a third bullet, added after a CR LF so the joined format
    // continues.
    if (programme == 2)
        t[5] += std::string(kCRLF) +
                linhas({"A organização é líder do seu setor em pelo menos um resultado."});
    return t;
}

const std::map<std::string, Textos>& tabela(int programme) {
    // The programme-independent builders are still called once for each programme, so both maps
    // hold all seven macro-factors.
    static const auto build = [](int p) {
        std::map<std::string, Textos> m{
            {"K", enfoque(p)},   {"L", aplicacao()}, {"M", aprendizado(p)}, {"N", integracao()},
            {"a", relevancia()}, {"=", melhoria(p)}, {"e", nivelAtual(p)}};
        // Every text is converted here once, so each lookup returns converted text with no further
        // work.
        for (auto& [id, texts] : m)
            for (std::string& s : texts)
                s = fromUtf8(s);
        return m;
    };
    // Both maps are built on the first call; any programme other than 1 gets p2, which is why
    // CMACFATPQADESCPERC accepts only 1 or 2 before calling.
    static const std::map<std::string, Textos> p1 = build(1), p2 = build(2);
    return programme == 1 ? p1 : p2;
}

// The candidate letters of each macro-factor's warnings, with its name.
struct Conjunto {
    // Passed through fromUtf8 when a warning is built.
    const char* nome; // UTF-8
    // Each character is one sub-factor id; acAvisosPQA keeps only those the caller lists in
    // subfactors.
    const char* letras;
};

// itemType 1 gives the four process sets and every other value the three results sets; acAvisosPQA
// pairs them with the levels by position.
const std::vector<Conjunto>& conjuntos(int itemType) {
    static const std::vector<Conjunto> process{{"Enfoque", "KACB"},
                                               {"Aplicação", "LFGV"},
                                               {"Aprendizado", "MDREU@"},
                                               {"Integração", "NWOYPXQSZ"}};
    static const std::vector<Conjunto> results{
        {"Relevância", "a"}, {"Tendência", "c"}, {"Nível atual", "efghibjk"}};
    return itemType == 1 ? process : results;
}

} // namespace

int nPercItemPQA(const std::vector<int>& levels) {
    if (levels.empty()) return -1;
    // {40, 60, 80, 40} has lowest 40 with two levels above, giving 50; {40, 60, 40, 40} has only
    // one above and stays 40.
    const int lowest = *std::min_element(levels.begin(), levels.end());
    // A single empty level makes the minimum negative, so the whole item is empty.
    if (lowest < 0) return -1;
    const auto above =
        std::count_if(levels.begin(), levels.end(), [lowest](int l) { return l > lowest; });
    return above >= 2 ? lowest + 10 : lowest;
}

std::string CMACFATPQADESCPERC(std::string_view macroFactor, int level, int programme) {
    // An unknown programme, a level that indiceNivel rejects or an unknown macro-factor all give
    // the empty text.
    if (programme != 1 && programme != 2) return {};
    const int i = indiceNivel(level);
    if (i < 0) return {};
    const auto& t = tabela(programme);
    const auto it = t.find(std::string(macroFactor));
    return it == t.end() ? std::string() : it->second[static_cast<std::size_t>(i)];
}

std::vector<std::pair<std::string, int>> AAMACFATPQAREGRAS(std::string_view macroFactor,
                                                           int level) {
    // Only a change to 0 locks; any other level returns -1 for the same targets, so leaving 0
    // unlocks and empties them.
    const int v = level == 0 ? 0 : -1;
    // K governs L, M and N; L governs M; a governs = and e; every other macro-factor has no
    // dependents and gets an empty list.
    if (macroFactor == "K") return {{"L", v}, {"M", v}, {"N", v}};
    if (macroFactor == "L") return {{"M", v}};
    if (macroFactor == "a") return {{"=", v}, {"e", v}};
    return {};
}

std::vector<std::string> acAvisosPQA(const std::string& prefix, int itemType,
                                     const std::vector<int>& levels,
                                     const std::vector<std::string>& subfactors,
                                     const std::vector<ComentarioProposta>& comments) {
    std::vector<std::string> out;
    if (levels.empty()) return out;
    const std::vector<Conjunto>& sets = conjuntos(itemType);
    // Levels beyond the number of sets are ignored, and sets beyond the number of levels are
    // skipped.
    for (std::size_t m = 0; m < sets.size() && m < levels.size(); ++m) {
        if (levels[m] < 0) continue;
        std::string letters;
        // letters keeps the set's order but only the ids the caller listed as sub-factors.
        for (const char* c = sets[m].letras; *c; ++c)
            if (std::find(subfactors.begin(), subfactors.end(), std::string(1, *c)) !=
                subfactors.end())
                letters += *c;
        int pf = 0, om = 0;
        for (const ComentarioProposta& com : comments) {
            std::string atrib = com.cAtrib;
            // Spaces are removed from the attribute before LCONTEMFATOR compares it with letters.
            atrib.erase(std::remove(atrib.begin(), atrib.end(), ' '), atrib.end());
            // With no letters no comment counts, so a set level gets only the "sem comentários"
            // warning.
            if (letters.empty() || !LCONTEMFATOR(letters, atrib)) continue;
            // nPFOM 1 or 2 counts as PF and 3 or 4 as OM; other values count as neither.
            if (com.nPFOM == 1 || com.nPFOM == 2)
                ++pf;
            else if (com.nPFOM == 3 || com.nPFOM == 4)
                ++om;
        }
        const std::string tail = fromUtf8(sets[m].nome) + " " + CTXTLSTFAT(letters, true);
        // With no counted comment one warning replaces both checks below.
        if (pf == 0 && om == 0) {
            out.push_back(prefix + "sem comentários de "_w + tail);
            continue;
        }
        // Both checks can fire for one macro-factor: level 60 with PF but no OM gives only "sem
        // OM", level 100 never asks for OM and level 0 never asks for PF.
        if (levels[m] < 100 && om == 0) out.push_back(prefix + "sem OM de " + tail);
        if (levels[m] > 0 && pf == 0) out.push_back(prefix + "sem PF de " + tail);
    }
    return out;
}

} // namespace vorlap
