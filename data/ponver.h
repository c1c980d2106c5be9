#pragma once
// PONVERDBF: the verification points (PV) of the site visit, table "PONVER": one row per point
// and contact, with its code per author, its group (the rows written together with one text),
// its origin team-report comment, place, role and contact (enciphered), and the visit
// observation (situation and text).
//
// Codes and groups are given under the table's append lock, so two program copies never give
// one twice. Renames of places and contacts lock every row they change before they write one.
//
// Grouping key (index PONVER2, cNtxGrupoPV(), 193 characters): CODGRUPOPV + the deciphered
// text upper-cased (CMAIUSCULAS, the Windows-1252 upper case of the index keys) padded or cut
// to 100 + the length of the whole text as str(n, 5) + NHASH32BITS of the whole text (not
// upper-cased) as str(n, 10) + the deciphered LOCAL, CARGO and CONTATO.

#include "data/ponverbase.h"

#include <string>
#include <string_view>
#include <vector>

namespace vorlap {

class BASEVORLANE;

class PONVERDBF : public PONVERBASE {
public:
    BASEVORLANE* oBase = nullptr;

    PONVERDBF& Cria(BASEVORLANE* registry, std::string_view folder, int user);

    // The next code of the author ("001" to "999"), or empty when none is left.
    std::string cProxCodPV(int author);
    // The next group code: the author zero-padded to 5 + 3 digits, or empty.
    std::string cProxCodGrupo(int author);

    bool lAtzPVs(const std::string& commentKey, const std::string& topic, int sign) override;
    bool ChkAtzPVs() override;
    bool lComRaTemPV(int author, const std::string& code) override;
    bool lExcluiVarios(const std::string& prefix, int author = 0) override;
    // Toggles the row's situation mark; false when its slot is held.
    bool lSinaliza(int area, long record, int situation);

    bool lLocalUsado(const std::string& location);
    // Rewrites every point naming the old place; the count, or -1 when rows were held and the
    // examiner stopped (nothing rewritten then).
    long nTrocaLocal(const std::string& oldLocation, const std::string& newLocation);
    bool lContatoUsado(const std::string& role, const std::string& contact);
    long nTrocaContato(const std::string& oldRole, const std::string& oldContact,
                       const std::string& newRole, const std::string& newContact);

    // Counts of the visit forms (plan 0: every plan).
    void Conta(int plan, long& total, long& withoutSituation);

    void Fim() override;

private:
    int nBlocoIni = 0;
    int nBlocoRAini = 0;
};

// The grouping key of the current row of the area being evaluated (or the selected one).
std::string CNTXGRUPOPV();
// Copies every field of the source's current row, as stored, into the target's current row.
bool COPIAPV(int sourceArea, int targetArea);

} // namespace vorlap
