/*
 * critTstRegistros supplies the records, critTstDef the definition text with a replaceable block,
 * and critTstAbrevs the abbreviations. escreveCritTst writes the three into one folder.
 * escreveTabelaCrit creates the table, opens it in the lowest free work area, appends one record
 * per entry and commits, then reselects the area that was selected before.
 */
#pragma once
// The small criteria set "CRITTST" written through the table engine into a resource folder:
//   1; 1.1 (30 points); 1.1-1 "Req A/PG;Req B/EV"; 1.1-2 "Req C/PG;Req D/CE";
//   1.2 (20 points); 1.2-1 (plan 2) "[PI]/PG"; 8; 8.1 (50 points); 8.1-1; 8.1-2.
// Its definition names the levels (and the topics of plan 2, feminine) and calls the items of
// criterion 8 results items. Tests change the records or the texts before writing them.

#include "platform/table/workarea.h"
#include "support/text1252.h"
#include "testsupport/testsupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vorlap::test {

// One criteria record: nivel is the code's depth (1 to 3 here), plano its plan, and pontos the
// item's points.
struct RegCrit {
    int nivel = 0;
    int plano = 1;
    std::string cod;
    double pontos = 0;
    std::string req;
    std::string nome;
    std::string texto;
    std::string explic;
};

inline std::vector<RegCrit> critTstRegistros() {
    return {
        {1, 1, "1", 0, "", "Liderança"_w, "Como a direção conduz."_w, ""},
        {2, 1, "1.1", 30, "", "Governança"_w, "Sistema de governança."_w, ""},
        {3, 1, "1.1-1", 0, "Req A/PG;Req B/EV", "Valores", "Como os valores são definidos?"_w, ""},
        {3, 1, "1.1-2", 0, "Req C/PG;Req D/CE", "Riscos", "", ""},
        {2, 1, "1.2", 20, "", "", "Texto do item 1.2", "Uma explicação."_w},
        {3, 2, "1.2-1", 0, "[PI]/PG", "Partes", "Relação com [PI]."_w, ""},
        {1, 1, "8", 0, "", "Resultados", "", ""},
        {2, 1, "8.1", 50, "", "Resultados econômicos"_w, "", ""},
        {3, 1, "8.1-1", 0, "", "Receita", "", ""},
        {3, 1, "8.1-2", 0, "", "Lucro", "", ""},
    };
}

// The block picks the results criteria; a test passes another block text to change which codes
// count as results.
inline std::string critTstDef(const std::string& block = "\"{|c| left(c,1) == '8'}\"") {
    return "{\"Conjunto de teste\",\r\n"
           " {{0,1,.F.,1,\"critério\"},\r\n"_w
           "  {0,1,.T.,1,\"critérios\"},\r\n"_w
           "  {0,2,.F.,1,\"item\"},\r\n"
           "  {0,2,.T.,1,\"itens\"},\r\n"
           "  {0,3,.F.,1,\"tópico\"},\r\n"_w
           "  {0,3,.T.,1,\"tópicos\"},\r\n"_w
           "  {2,3,.F.,2,\"exigência\"},\r\n"_w
           "  {2,3,.T.,2,\"exigências\"}},\r\n"_w
           " " +
           block + "}\r\n";
}

inline std::string critTstAbrevs() {
    return "{{\"[PI]\", \"partes interessadas\"},\r\n {\"[ORG]\", \"organização\"}}\r\n"_w;
}

// Writes <name>.DBF/.DBT from the records; false when the engine refuses.
inline bool escreveTabelaCrit(const std::filesystem::path& folder,
                              const std::vector<RegCrit>& records,
                              const std::string& name = "CRITTST") {
    const std::string path = fromPath(folder / (name + ".DBF"));
    // CODCRIT is 7 wide, enough for "1.1-1", and PONTOS has 5 digits with 1 decimal; the texts are
    // memo fields.
    const table::Structure s = {
        {"NIVEL", 'N', 1, 0}, {"PLANO", 'N', 1, 0}, {"CODCRIT", 'C', 7, 0}, {"PONTOS", 'N', 5, 1},
        {"NOME", 'M', 10, 0}, {"REQ", 'M', 10, 0},  {"TEXTO", 'M', 10, 0},  {"EXPLIC", 'M', 10, 0}};
    if (!table::createTable(path, s)) return false;
    // The selected area is saved and a free one used, so the caller's selection is restored after
    // writing.
    const int saved = table::selectedArea();
    const int n = table::lowestFreeArea();
    table::selectArea(n);
    if (!table::useTable(path, "ESCRITA", true, false)) return false;
    table::WorkArea* a = table::currentArea();
    bool ok = true;
    for (const auto& r : records) {
        // Once any step fails, ok stays false and later fields and records are skipped by
        // short-circuit, so nothing more is written.
        ok = ok && a->appendBlank() && a->fieldPut("NIVEL", r.nivel) &&
             a->fieldPut("PLANO", r.plano) && a->fieldPut("CODCRIT", r.cod) &&
             a->fieldPut("PONTOS", r.pontos) && a->fieldPut("NOME", Value::memo(r.nome)) &&
             a->fieldPut("REQ", Value::memo(r.req)) && a->fieldPut("TEXTO", Value::memo(r.texto)) &&
             a->fieldPut("EXPLIC", Value::memo(r.explic));
    }
    // The commit is skipped after a failure, but the area is still closed and the earlier
    // selection restored.
    ok = ok && a->commit();
    table::closeArea(n);
    table::selectArea(saved);
    return ok;
}

// The whole set: table, definition and abbreviations.
inline bool escreveCritTst(const std::filesystem::path& folder,
                           const std::vector<RegCrit>& records = critTstRegistros(),
                           const std::string& def = critTstDef(),
                           const std::string& abrevs = critTstAbrevs()) {
    // The definition and abbreviations are written only after the table succeeds, and the
    // abbreviations only after the definition.
    return escreveTabelaCrit(folder, records) && writeFileBytes(folder / "CRITTST.DEF", def) &&
           writeFileBytes(folder / "abrevs.txt", abrevs);
}

} // namespace vorlap::test
