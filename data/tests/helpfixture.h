/*
 * Builds the help table the help tests read: HELP.DBF with its memo file, written into a given
 * folder through the table engine. helpRegistros gives seven records of types 1, 2 and 3, with the
 * tips not in id order. escreveHelp creates the table, appends the records in the lowest free
 * area, commits once, and selects the previously selected area again when the open succeeded.
 */
#pragma once
// A small help table written through the table engine into a resource folder.

#include "platform/table/workarea.h"
#include "support/qtext.h"
#include "support/text1252.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vorlap::test {

// The fields match the table's TIPO, ID, ASSUNTO and TEXTO columns, in that order.
struct RegHelp {
    int tipo = 0;
    std::string id;
    std::string assunto;
    std::string texto;
};

inline std::vector<RegHelp> helpRegistros() {
    // Record numbers follow this order: DICA02 is 2, DICA01 is 4, DICA03 is 7.
    return {
        {1, "JanelaPrincipal", "Janela principal", "Texto da janela principal."},
        {2, "DICA02", "Segunda dica", "Texto da dica 2."},
        {1, "CadastroEXs", "Cadastro de examinadores", "Lista os examinadores."},
        {2, "DICA01", "Primeira dica", "Texto da dica 1."},
        {1, "Examinador", "Dados do examinador", "Nome, iniciais e senha."},
        {3, "Logo1", "Informação do fabricante"_w, "Quem fez o programa."},
        {2, "DICA03", "Terceira dica", "Texto da dica 3."},
    };
}

// Writes HELP.DBF/.DBT from the records; false when the engine refuses.
inline bool escreveHelp(const std::filesystem::path& folder, const std::vector<RegHelp>& records) {
    const std::string path = fromPath(folder / "HELP.DBF");
    const table::Structure s = {
        {"TIPO", 'N', 1, 0}, {"ID", 'C', 20, 0}, {"ASSUNTO", 'C', 80, 0}, {"TEXTO", 'M', 10, 0}};
    if (!table::createTable(path, s)) return false;
    const int saved = table::selectedArea();
    // A free area keeps the write from disturbing any area that is already open.
    const int n = table::lowestFreeArea();
    table::selectArea(n);
    if (!table::useTable(path, "ESCRITA", true, false)) return false;
    table::WorkArea* a = table::currentArea();
    bool ok = true;
    // The && chain stops at the first failing append or field put, and the commit is then skipped
    // as well.
    for (const auto& r : records)
        ok = ok && a->appendBlank() && a->fieldPut("TIPO", r.tipo) &&
             a->fieldPut("ID", Value(r.id)) && a->fieldPut("ASSUNTO", Value(r.assunto)) &&
             a->fieldPut("TEXTO", Value::memo(r.texto));
    ok = ok && a->commit();
    table::closeArea(n);
    table::selectArea(saved);
    return ok;
}

} // namespace vorlap::test
