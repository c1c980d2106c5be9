/*
 * Implements the record helpers shared by the table classes: keeping and restoring an area's
 * position, borrowing a work area from a SHAREDDBF, fixed-width key texts, enciphered columns, and
 * record writes under the lock-file slot and the engine lock. The write helpers call the caller's
 * field callback after the locks are taken and before the commit. lConfereLido reads the values
 * back through aValoresLidos, which uses PosicaoSalva, so the check leaves the area where it
 * stood. The display blocks look for their row in the evaluator first and then in the selected
 * area.
 */
#include "data/base/registros.h"

#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/mensagens.h"

namespace vorlap::dados {

// The area is held by reference, so restaura must run while that area is still open.
PosicaoSalva::PosicaoSalva(table::WorkArea& area)
    : a(area), record(area.recNo()), eof(area.eof()) {}

void PosicaoSalva::restaura() {
    if (eof || record <= 0) {
        // Past the last record, as the end of a walk leaves it: no record to read, no index to
        // walk to the last entry.
        a.goTo(0);
    } else {
        a.goTo(record);
    }
}

// caller_ is declared first, so the caller's selection is saved before nAbreTrabalho selects the
// new area. A number of 0 or below leaves area_ null, so ok() is false and the destructor closes
// nothing.
AreaPropria::AreaPropria(SHAREDDBF& table, int order, bool exclusive) : table_(table) {
    numero_ = table_.nAbreTrabalho(exclusive);
    area_ = numero_ > 0 ? table::area(numero_) : nullptr;
    if (area_) area_->setOrder(order);
}

// FechaTrabalho may keep the area for later reuse. caller_'s destructor runs after this body, so
// the caller's selection comes back only after the area is handed back.
AreaPropria::~AreaPropria() {
    if (numero_ > 0) table_.FechaTrabalho(numero_);
}

bool lBusca(table::WorkArea& a, std::string_view key, bool soft) {
    // With soft the seek may stop on a following record, so found() decides the answer.
    return a.seek(key, soft) && a.found();
}

// For example, order 2, code "12" and width 6 seek the key "12    ". The order is restored after
// goTo, so the area keeps the record found or the one saved.
bool lBuscaNaOrdem(table::WorkArea& a, int order, std::string_view code, int width) {
    const long record = a.recNo();
    const int before = a.order();
    a.setOrder(order);
    const bool found = lBusca(a, cPad(code, width));
    if (!found) a.goTo(record);
    a.setOrder(before);
    return found;
}

// For example, 42 with width 5 gives "   42", and 123456 with width 4 gives "****".
std::string cStrN(long n, int width) {
    std::string s = std::to_string(n);
    if (static_cast<int>(s.size()) > width)
        return std::string(static_cast<std::size_t>(width), '*');
    return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

// For example, ("abc", 5) gives "abc  " and ("abcdef", 4) gives "abcd".
std::string cPad(std::string_view text, int width) {
    std::string s(text.substr(0, static_cast<std::size_t>(width)));
    s.resize(static_cast<std::size_t>(width), ' ');
    return s;
}

double nCampo(const table::WorkArea& a, std::string_view name) {
    return a.fieldGet(name).number();
}

std::string cCampo(const table::WorkArea& a, std::string_view name) {
    return a.fieldGet(name).text();
}

std::string cCampoDecripto(const table::WorkArea& a, std::string_view name) {
    return CDECRIPTO(a.fieldGet(name).text());
}

bool GravaCripto(table::WorkArea& a, std::string_view name, std::string_view text) {
    const int pos = a.fieldPos(name);
    // fieldPos counts from 1, and a result below 1 means no such column, so nothing is written.
    if (pos < 1) return false;
    const auto& f = a.structure()[static_cast<std::size_t>(pos - 1)];
    if (f.type == 'M') return a.fieldPut(pos, Value::memo(CCRIPTO(text)));
    return a.fieldPut(pos, Value(CCRIPTO(cPad(text, f.width))));
}

double nUmaDecimal(double score) {
    // For example, 3.25 becomes 32.5, then 33, then 3.3; -3.25 becomes -3.3.
    return std::round(score * 10) / 10; // std::round: half away from zero
}

bool lPercValido(double score) {
    // -1 is accepted apart from the range; -0.5 and 100.1 are rejected.
    return score == -1 || (score >= 0 && score <= 100);
}

bool lGravaRegistro(SHAREDDBF& t, table::WorkArea& a, long record,
                    const std::function<bool(table::WorkArea&)>& fields, bool slotHeld) {
    // The slot is released on every path after it is taken here. The engine lock is released only
    // when it was obtained.
    if (!slotHeld && !t.lTrava(record)) return false;
    bool ok = a.goTo(record) && a.lockRecord(record);
    if (ok) {
        ok = fields(a);
        // commit() is called first, so it runs even when the fields failed.
        ok = a.commit() && ok;
        a.unlockRecord(record);
    }
    if (!slotHeld) t.nDestrava(record);
    return ok;
}

long nNovoRegistroSeFalta(SHAREDDBF& t, table::WorkArea& a, const std::function<bool()>& missing,
                          const std::function<bool(table::WorkArea&)>& fields) {
    // missing() and the append both run under the append lock, so another holder of that lock
    // cannot append the same record between them.
    if (!a.lockAppend()) return 0;
    long record = -1;
    if (missing()) {
        record = t.nNovoRegistro(a.number());
        if (record > 0) {
            bool ok = fields(a);
            ok = a.commit() && ok;
            a.unlockRecord(record);
            t.nDestrava(record);
            // The record stays appended even when its fields or commit failed; only the answer
            // becomes 0.
            if (!ok) record = 0;
        }
    }
    a.unlockAppend();
    return record;
}

int nPerguntaAlteradoFora(const std::string& noun, bool feminine, const std::string& where,
                          bool mayAppend) {
    const std::string o = feminine ? "a" : "o";
    const std::string question = (feminine ? "A " : "O ") + noun + " foi alterad" + o +
                                 " em outra janela depois que esta "_w + where +
                                 " foi carregada.\r\nDeseja substituir " + o + " " + noun +
                                 " gravad" + o + " pel" + o + " desta " + where + "?";
    if (!mayAppend)
        return NPERGMODAL("", "Atenção"_w, question, {"Sim", "Cancelar"}, {}, 4, 2) == 1 ? 1 : 0;
    const int answer = NPERGMODAL("", "Atenção"_w,
                                  question + "\r\n\r\nSim: substitui " + o + " " + noun +
                                      " gravad" + o + "\r\nNão: grava este texto como "_w +
                                      (feminine ? "uma nova " : "um novo ") + noun,
                                  {"Sim", "Não"_w, "Cancelar"}, {}, 4, 2);
    // Button 1 gives 1 and button 2 gives 2; anything else, including a closed dialog, gives 0.
    return answer == 1 ? 1 : answer == 2 ? 2 : 0;
}

std::vector<Value> aValoresLidos(table::WorkArea& a, long record,
                                 const std::vector<std::string>& fields) {
    std::vector<Value> values;
    PosicaoSalva pos(a);
    if (a.goTo(record) && !a.deleted())
        for (const std::string& f : fields)
            values.push_back(a.fieldGet(f));
    pos.restaura();
    return values;
}

bool lConfereLido(table::WorkArea& a, long record, const std::vector<std::string>& fields,
                  const std::vector<Value>& read, const std::string& noun, bool feminine) {
    const std::vector<Value> now = aValoresLidos(a, record, fields);
    // A record that was deleted or cannot be reached reads as empty, so it differs from any
    // non-empty read.
    if (now == read) return true;
    if (now.empty()) {
        ALERTA(std::string(feminine ? "A " : "O ") + noun + " foi excluíd"_w +
               (feminine ? "a" : "o") + " em outra janela.");
        return false;
    }
    return nPerguntaAlteradoFora(noun, feminine, "janela", false) == 1;
}

} // namespace vorlap::dados

#include "data/base/parmsistema.h"

namespace vorlap::dados {

const table::WorkArea* linhaAtual() {
    // An expression being evaluated on an area takes precedence, so a block reads that area's row
    // rather than the selected one.
    if (const table::WorkArea* a = table::WorkArea::evaluating()) return a;
    return table::currentArea();
}

Block blocoMostra(std::function<Value(const table::WorkArea&)> f) {
    return [f = std::move(f)](const Array&) -> Value {
        const table::WorkArea* a = linhaAtual();
        if (!a || a->eof()) return Value();
        return f(*a);
    };
}

std::string cNomeEx() {
    return OPARMSIS ? OPARMSIS->cNomeEX : std::string("Avaliador");
}

std::string cIniEx() {
    return OPARMSIS ? OPARMSIS->cIniEX : std::string("AV");
}

} // namespace vorlap::dados
