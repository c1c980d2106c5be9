#pragma once
// What the two registers of the site visit share: the visit locations (one enciphered
// column) and the interview contacts (role and contact, both enciphered) are one kind of
// table, unique by the key of their first index, whose renames the verification points may
// follow. Each class describes its columns, its key and its messages; the checking, writing,
// deleting and importing are done here once.

#include "data/base/shareddbf.h"

#include <functional>
#include <string>
#include <vector>

namespace vorlap {
class BASEVORLANE;
class CONTROLE;
class PONVERDBF;
} // namespace vorlap

namespace vorlap::table {
class WorkArea;
}

namespace vorlap::dados {

using ValoresVisita = std::vector<std::string>;

// The shape of one register.
struct CadastroVisita {
    SHAREDDBF* tabela = nullptr;
    // The enciphered columns and their widths, in the order of the values.
    std::vector<std::pair<const char*, int>> campos;
    // The values as they are stored (upper case, blanks cut), without padding.
    std::function<ValoresVisita(const ValoresVisita&)> normaliza;
    // The key text of the first index for stored values.
    std::function<std::string(const ValoresVisita&)> chave;
    std::string msgJaCadastrado; // a new entry whose value exists
    std::string msgNaoExcluido;  // a deletion whose slot is held
};

// What a value change asks of the verification points, and how it is told.
struct RenomeacaoVisita {
    std::function<bool(const ValoresVisita& old)> usado;
    // The points rewritten, or -1 when the examiner stopped (nothing rewritten).
    std::function<long(const ValoresVisita& old, const ValoresVisita& novo)> troca;
    // The value exists in another entry (first sentence alone, or the question to move).
    std::function<std::string(const ValoresVisita& novo)> existe;
    std::function<std::string(const ValoresVisita& old, const ValoresVisita& novo)> mover;
    std::string renomear; // the question of a rename that points use
};

// A display block over the record being evaluated.
Block blocoLinha(std::function<Value(const table::WorkArea&)> f);
// The registry's verification points; null without them.
PONVERDBF* pontosDaBase(BASEVORLANE* registry);
// INFORMACAO, the focus to the field, false.
bool lRecusaCampo(const std::string& message, CONTROLE* field);

// The current record's values, deciphered, trailing blanks cut.
ValoresVisita valoresVisita(const CadastroVisita& c, const table::WorkArea& a);
// The Ok check of a typed value (already known not empty): duplicates refused, a rename or a
// move onto an existing value carried into the points when the examiner agrees.
bool lVrfCadastro(const CadastroVisita& c, const RenomeacaoVisita& r, const ValoresVisita& typed,
                  long record, bool isNew, CONTROLE* field);
// The closing write of the entry dialog (record 0: a new one, appended under the append
// lock only while its key is still missing); releases the entry's edit and slot.
bool lFimCadastro(const CadastroVisita& c, int area, long record, const ValoresVisita& typed,
                  bool confirmed);
// The deletion after the examiner agreed: the slot, the write order, the notification; the
// register's message when the slot is held.
bool lExcluiCadastro(const CadastroVisita& c, int area, long record);
// Appends the other table's entries whose key is missing here, as stored.
void ImportaCadastro(const CadastroVisita& c, SHAREDDBF& other);

} // namespace vorlap::dados
