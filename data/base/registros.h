#pragma once
// Helpers of the evaluation's table classes for the work they all do on a record: an area of
// their own, key texts as the index keys build them, enciphered columns, one-decimal scores and
// the write order (slot, engine lock, fields, commit, unlock, slot released).

#include "data/base/recortes.h"
#include "data/base/shareddbf.h"
#include "platform/table/workarea.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorlap::dados {

// Puts an area back on the record it stood on (or past the end).
struct PosicaoSalva {
    table::WorkArea& a;
    long record;
    bool eof;
    explicit PosicaoSalva(table::WorkArea& area);
    void restaura();
};

// Selects the caller's area again when the work ends.
struct AreaSelecionada {
    int saved = table::selectedArea();
    ~AreaSelecionada() { table::selectArea(saved); }
    AreaSelecionada() = default;
    // Selects `area` (when above 0) until the end.
    explicit AreaSelecionada(int area) {
        if (area > 0) table::selectArea(area);
    }
    AreaSelecionada(const AreaSelecionada&) = delete;
    AreaSelecionada& operator=(const AreaSelecionada&) = delete;
};

// An area of the table object's own, in the given order, ended at the end with the caller's
// area selected again (SHAREDDBF::nAbreTrabalho and FechaTrabalho: an area that an earlier one
// left open may serve, and this one may stay open for a later one). `ok()` is false when the
// table could not be opened.
class AreaPropria {
public:
    AreaPropria(SHAREDDBF& table, int order = 1, bool exclusive = false);
    ~AreaPropria();
    AreaPropria(const AreaPropria&) = delete;
    AreaPropria& operator=(const AreaPropria&) = delete;
    bool ok() const { return area_ != nullptr; }
    int numero() const { return numero_; }
    table::WorkArea& operator*() const { return *area_; }
    table::WorkArea* operator->() const { return area_; }

private:
    AreaSelecionada caller_;
    SHAREDDBF& table_;
    int numero_ = 0;
    table::WorkArea* area_ = nullptr;
};

// Seeks the key text in the active order; true when found.
bool lBusca(table::WorkArea& a, std::string_view key, bool soft = false);
// Seeks the code, padded or cut to the key's width, in the given order; the area stays on the
// record found, or where it stood when nothing was found, and keeps its active order.
bool lBuscaNaOrdem(table::WorkArea& a, int order, std::string_view code, int width);
// str(n, width) of the key texts: right-aligned in the width.
std::string cStrN(long n, int width);
// The text padded with blanks (or cut) to the width.
std::string cPad(std::string_view text, int width);

// The current record's column as a number, a text (as stored), a deciphered text.
double nCampo(const table::WorkArea& a, std::string_view name);
std::string cCampo(const table::WorkArea& a, std::string_view name);
std::string cCampoDecripto(const table::WorkArea& a, std::string_view name);
// Writes the text enciphered, padded to the column's width (a memo as it is).
bool GravaCripto(table::WorkArea& a, std::string_view name, std::string_view text);

// A score rounded to one decimal, half away from zero.
double nUmaDecimal(double score);
// True for -1 or a score from 0 to 100.
bool lPercValido(double score);

// The write order on an existing record: the slot in the lock file (unless already held),
// the engine lock, the fields, commit, the engine unlock, the slot released (when taken here).
// False when the slot or the lock could not be taken or a field could not be written.
bool lGravaRegistro(SHAREDDBF& table, table::WorkArea& a, long record,
                    const std::function<bool(table::WorkArea&)>& fields, bool slotHeld = false);
// A new record appended in the write order when `missing` (asked under the table's append
// lock) still answers true: its record number, 0 when nothing was appended (-1 when it was no
// longer missing). The record is written, committed, unlocked and its slot released.
long nNovoRegistroSeFalta(SHAREDDBF& table, table::WorkArea& a,
                          const std::function<bool()>& missing,
                          const std::function<bool(table::WorkArea&)>& fields);

// --- a record written elsewhere after an editor read it ---------------------------------------
// An editor that shows a record keeps what it read; before its save writes over the record it
// compares the stored values with those, since a write that did not go through the record's
// slot (another program copy, a rebuilt lock file) may have come in between.

// The question before a save over a record written elsewhere after `where` ("janela",
// "página") read it: `noun` names the record ("comentário", "resposta"), `feminine` its
// gender. With `mayAppend` the typed values may also be kept as a new record. Answers 1 to
// replace the stored record, 2 to write a new one (only with `mayAppend`), 0 to stop.
int nPerguntaAlteradoFora(const std::string& noun, bool feminine, const std::string& where,
                          bool mayAppend);
// The values of the record's fields, in the order named; empty when the record cannot be
// reached or is deleted. The area's position is kept.
std::vector<Value> aValoresLidos(table::WorkArea& a, long record,
                                 const std::vector<std::string>& fields);
// Before a save over `record` of an editor that read `read` in `fields`: true when the record
// still holds them, or when the user chooses to replace what was written elsewhere; false
// (the editor stays, with what was typed) on "Cancelar" or when the record was deleted
// elsewhere, which is told.
bool lConfereLido(table::WorkArea& a, long record, const std::vector<std::string>& fields,
                  const std::vector<Value>& read, const std::string& noun, bool feminine);

} // namespace vorlap::dados

namespace vorlap::dados {
// The record a display block works on: the one an expression is being evaluated on, else the
// selected area's current record; null when there is none.
const table::WorkArea* linhaAtual();
// A display block over linhaAtual(): f's value on it, nothing when there is none or it is at
// the end.
Block blocoMostra(std::function<Value(const table::WorkArea&)> f);
// The parameters' noun and initials of an examiner ("Avaliador", "AV" without parameters).
std::string cNomeEx();
std::string cIniEx();
} // namespace vorlap::dados

namespace vorlap {
class BITMAP;
}
namespace vorlap::dados {
// A picture sheet of the resource folder (extracted from the resource archive when missing)
// cut into cells; null when it cannot be loaded. A table object keeps its sheets to itself
// (no auto-destroy: the uses that its browsers' cells never take cannot end it) and releases
// them with liberaFolha; a window that lends its sheet to its rows makes it with auto-destroy
// and holds a use of its own while it may draw it.
std::shared_ptr<BITMAP> carregaFolha(const std::string& file, int cellWidth, int cellHeight,
                                     bool autoDestroi = false);
// Releases the picture of a sheet kept to its owner and forgets it.
void liberaFolha(std::shared_ptr<BITMAP>& sheet);
// A variable that a control reads without an argument and writes with one.
Block vinculoDe(std::shared_ptr<Value> variable);
} // namespace vorlap::dados
