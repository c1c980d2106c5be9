// AVCICRESPDBF: the answers of a questionnaire and their set-up.

#include "data/textos/avcicrespdbf.h"

#include "data/base/registro.h"
#include "data/base/registros.h"
#include "data/base/termos.h"
#include "data/examinadores/examdbf.h"
#include "data/textos/avcicpergdbf.h"

#include <utility>
#include <vector>

namespace vorlap {

using namespace dados;

// Keeps the answers table in step with the questions. cChaveResposta builds the key that seeks use
// against the table's single index of candidate, examiner and code. lChkRegs takes the answerable
// codes from the questions object. It walks either one candidate–examiner pair or every pair of
// the examiners' table. For each code it appends a blank row when the key is missing and deletes
// further rows with the same candidate, examiner and code. lTemResp only seeks by that key. The
// questions object passed to Cria supplies the codes, so without it lChkRegs adds nothing.
std::string cChaveResposta(int candidate, int examiner, std::string_view code) {
    return cStrN(candidate, 4) + cStrN(examiner, 5) + cPad(code, 3);
}

AVCICRESPDBF& AVCICRESPDBF::Cria(BASEVORLANE* registry, AVCICPERGDBF* questions,
                                 std::string_view folder, std::string_view tableName,
                                 int examiner) {
    oBase = registry;
    oDbfPerg = questions;
    registerDataFunctions();
    const std::string name(tableName);
    SHAREDDBF::Cria(name, folder,
                    {{"NUMCAND", "N", 4, 0},
                     {"NUMEX", "N", 5, 0},
                     {"CODQ", "C", 3, 0},
                     {"OPCAO", "N", 2, 0},
                     {"PERC", "N", 5, 1},
                     {"TEXTO", "M", 10, 0}},
                    {{name, "str(NUMCAND, 4) + str(NUMEX, 5) + CODQ"}}, {}, examiner);
    return *this;
}

bool AVCICRESPDBF::lChkRegs(int candidate, int examiner) {
    // Copied from the questions object; with no such object the list is empty, and only the commit
    // runs.
    const std::vector<std::string> codes =
        oDbfPerg ? oDbfPerg->acCodQresp() : std::vector<std::string>();
    // The third argument asks for the table exclusively.
    AreaPropria a(*this, 1, true);
    if (!a.ok()) return false; // not exclusively: the integrity pass reports it
    std::vector<std::pair<int, int>> pairs;
    // Either number being 0 selects every pair in the examiners' table.
    if (candidate == 0 || examiner == 0) {
        if (oBase && oBase->oExam) {
            AreaPropria e(*oBase->oExam, 2);
            if (!e.ok()) return false;
            for (e->goTop(); !e->eof(); e->skip())
                pairs.emplace_back(static_cast<int>(nCampo(*e, "NUMCAND")),
                                   static_cast<int>(nCampo(*e, "NUMEX")));
        }
    } else {
        pairs.emplace_back(candidate, examiner);
    }
    bool ok = true;
    for (const auto& par : pairs) {
        const int cand = par.first;
        const int ex = par.second;
        for (const std::string& code : codes) {
            const std::string key = cChaveResposta(cand, ex, code);
            if (!lBusca(*a, key)) {
                // A new row holds the "none" values: option 0, percentage -1 and an empty
                // enciphered comment. Each result is folded into ok, so one failure is kept while
                // the walk goes on.
                ok = a->appendBlank() && a->fieldPut("NUMCAND", cand) && a->fieldPut("NUMEX", ex) &&
                     a->fieldPut("CODQ", code) && a->fieldPut("OPCAO", 0) &&
                     a->fieldPut("PERC", -1) && GravaCripto(*a, "TEXTO", "") && ok;
                continue;
            }
            auto mesma = [&] {
                return !a->eof() && static_cast<int>(nCampo(*a, "NUMCAND")) == cand &&
                       static_cast<int>(nCampo(*a, "NUMEX")) == ex &&
                       cCampo(*a, "CODQ") == cPad(code, 3);
            };
            // The found row is the first with this key; each following row with the same
            // candidate, examiner and code is deleted.
            for (a->skip(); mesma(); a->skip())
                ok = a->deleteRecord() && ok;
        }
    }
    // The commit runs even after a failure, and both results must hold for true.
    return a->commit() && ok;
}

bool AVCICRESPDBF::lTemResp(int candidate, int examiner, const std::string& code) {
    AreaPropria a(*this, 1);
    return a.ok() && lBusca(*a, cChaveResposta(candidate, examiner, code));
}

} // namespace vorlap
