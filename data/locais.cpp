/*
 * Keeps the visit locations table LOCAIS, where each record holds a candidate number and an
 * encrypted location name 30 characters wide, indexed by its decrypted text. Importa copies in
 * another folder's locations that are not yet present. An edit goes through lVrfEdita, which
 * checks the name and may rename references in the verification points table, and then through
 * lFimEdita, which writes the record and unlocks it. lExclui refuses while any verification point
 * still uses the location.
 */
#include "data/locais.h"

#include "data/basevorlane.h"
#include "data/ponver.h"
#include "data/registros.h"
#include "data/termos.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controle.h"
#include "toolkit/mensagens.h"

namespace vorlap {

using namespace dados;

namespace {

// Width of the LOCAL field. Search keys are padded to it with cPad, so a search for "SALA"
// compares against "SALA" followed by 26 spaces.
constexpr int kTamLocal = 30;

// Wraps a column reader into a browser block that reads the current row's work area. It answers an
// empty Value when there is no area or the area is at end of file.
Block mostra(std::function<Value(const table::WorkArea&)> f) {
    return [f = std::move(f)](const Array&) -> Value {
        const table::WorkArea* a = linhaAtual();
        return a && !a->eof() ? f(*a) : Value();
    };
}

// The registry's verification points table, or null when there is no registry (as in Importa's
// temporary copy) or when oPonVer is not a PONVERDBF.
PONVERDBF* pontos(BASEVORLANE* base) {
    return base ? dynamic_cast<PONVERDBF*>(base->oPonVer.get()) : nullptr;
}

// Tells the user the reason, puts the focus back on the field when one is given, and answers false
// so callers can return the result directly.
bool recusa(const std::string& message, CONTROLE* field) {
    INFORMACAO(message);
    if (field) field->RecebeFoco();
    return false;
}

} // namespace

LOCAISDBF& LOCAISDBF::Cria(BASEVORLANE* registry, std::string_view folder, int user) {
    oBase = registry;
    registerDataFunctions();
    auto cand = mostra([](const table::WorkArea& a) -> Value {
        return CZEROSESQ(static_cast<long long>(nCampo(a, "NUMCAND")), 4);
    });
    auto local = mostra([](const table::WorkArea& a) -> Value {
        return semBrancosDireita(cCampoDecripto(a, "LOCAL"));
    });
    // Each column uses the same block for display and for value. The only index, LOCAIS1, orders
    // by the decrypted name, which is why lBusca keys are plain padded text.
    SHAREDDBF::Cria("LOCAIS", folder,
                    {{"NUMCAND", "N", 4, 0, cand, "Cand.", 3, POS_DIREITA, POS_CENTRO, true,
                      "str(NUMCAND,4)", cand},
                     {"LOCAL", "C", kTamLocal, 0, local, "Local", 23, POS_ESQUERDA, POS_CENTRO,
                      true, "cDecripto(LOCAL)", local}},
                    {{"LOCAIS1", "cDecripto(LOCAL)"}}, {}, user);
    return *this;
}

// Returns the decrypted names in the area's current order. With blankFirst, an entry of 30 spaces
// comes first; if the area cannot be opened, only that entry (or nothing) is returned.
std::vector<std::string> LOCAISDBF::acLocais(bool blankFirst) {
    std::vector<std::string> out;
    if (blankFirst) out.emplace_back(kTamLocal, ' ');
    AreaPropria a(*this);
    if (!a.ok()) return out;
    for (a->goTop(); !a->eof(); a->skip())
        out.push_back(cCampoDecripto(*a, "LOCAL"));
    return out;
}

// Opens the other folder's table as a temporary LOCAISDBF with no registry. It appends each
// location whose decrypted name is not found here, keeping that location's stored encrypted text
// and candidate number unchanged.
void LOCAISDBF::Importa(std::string_view folder) {
    AreaPropria here(*this);
    if (!here.ok()) return;
    LOCAISDBF other;
    other.Cria(nullptr, folder, nUsuario);
    {
        // This scope closes the other table's area before other.Fim ends the table.
        AreaPropria there(other, 0);
        if (there.ok()) {
            for (there->goTop(); !there->eof(); there->skip()) {
                const std::string stored = cCampo(*there, "LOCAL");
                const std::string key = cPad(CDECRIPTO(stored), kTamLocal);
                const double cand = nCampo(*there, "NUMCAND");
                // Skips names already present without taking the append lock.
                if (lBusca(*here, key)) continue;
                // Asked again under the append lock: another copy may be importing too.
                nNovoRegistroSeFalta(
                    *this, *here, [&] { return !lBusca(*here, key); },
                    [&](table::WorkArea& w) {
                        return w.fieldPut("NUMCAND", cand) && w.fieldPut("LOCAL", stored);
                    });
            }
        }
    }
    other.Fim();
}

// Checks the name, upper-cased and trimmed, before it is saved. A new entry whose name already
// exists is refused. An edit that lands on another record's name is refused, but the user may move
// the old name's verification points to that name. An edit to a free name that points still use
// must be confirmed, and then rewrites those points.
bool LOCAISDBF::lVrfEdita(const std::string& location, CONTROLE* field, long record, bool isNew) {
    const std::string novo = semBrancos(CMAIUSCULAS(location));
    if (novo.empty()) return recusa("Informe o Local de visita.", field);
    long found = 0;
    std::string antigo;
    {
        AreaPropria a(*this);
        if (!a.ok()) return false;
        // found is the record that already carries the new name, or 0 when there is none.
        if (lBusca(*a, cPad(novo, kTamLocal))) found = a->recNo();
        // The old name is read only for an existing record and stays empty for a new one.
        if (!isNew && record > 0 && a->goTo(record))
            antigo = semBrancosDireita(cCampoDecripto(*a, "LOCAL"));
    }
    PONVERDBF* pv = pontos(oBase);
    bool troca = false;
    bool answer = true;
    if (found > 0) {
        if (isNew) return recusa("Esse Local de visita já foi cadastrado."_w, field);
        // A record saved under its own name is accepted, for example when only case or spaces
        // changed.
        if (found == record) return true;
        const std::string first =
            "Essa alteração de Local de visita não pode ser feita, pois o Local '"_w + novo +
            "' já existe."_w;
        if (pv && pv->lLocalUsado(antigo)) {
            troca = LCONFIRMACAO(
                first + "\r\rDeseja que os Pontos de Verificação que referenciam o Local '"_w +
                antigo + "' passem a referenciar o Local '" + novo + "'?" +
                "\r\r(Feche eventuais janelas que estejam exibindo Pontos de Verificação ou Observações da Visita antes de confirmar.)"_w);
        } else {
            INFORMACAO(first);
        }
        // The edit itself is refused even when points were moved, because the name is taken.
        answer = false;
    } else if (!isNew && pv && pv->lLocalUsado(antigo)) {
        answer = troca = LCONFIRMACAO(
            "A alteração desse Local de visita afetará todos os Pontos de Verificação que o referenciam."_w +
            "\r\rConfirma a alteração?\r\r"_w +
            "(Feche eventuais janelas que estejam exibindo Pontos de Verificação ou Observações da Visita antes de confirmar.)"_w);
    }
    // The rename runs after the table's area has closed. A negative count from nTrocaLocal means
    // it stopped.
    if (troca) {
        const long n = pv->nTrocaLocal(antigo, novo);
        if (n < 0) {
            answer = false; // stopped: nothing rewritten, the entry keeps its old value
        } else {
            INFORMACAO(std::to_string(n) + " PV(s) atualizado(s).");
        }
    }
    if (!answer && field) field->RecebeFoco();
    return answer;
}

// Writes a confirmed edit into the caller's work area and releases the record whether or not the
// edit was confirmed. Record 0 appends a new location and a positive record rewrites its name.
// Listeners are told of an append (kind 1) or a rewrite (kind 2) only when something was written.
bool LOCAISDBF::lFimEdita(int area, long record, const std::string& location, bool confirmed) {
    bool ok = true;
    long written = 0;
    int kind = 0;
    if (confirmed) {
        AreaSelecionada caller;
        table::WorkArea* a = table::area(area);
        if (!a) return false;
        table::selectArea(area);
        const long before = a->recNo();
        const std::string novo = cPad(semBrancos(CMAIUSCULAS(location)), kTamLocal);
        if (record == 0) {
            kind = 1;
            const int order = a->order();
            // Selects order 1 so that lBusca inside the append can find duplicates; the caller's
            // order is restored right after.
            a->setOrder(1);
            written = nNovoRegistroSeFalta(
                *this, *a, [&] { return !lBusca(*a, novo); },
                [&](table::WorkArea& w) {
                    // A new record gets the system's candidate number and the name in encrypted
                    // form.
                    return w.fieldPut("NUMCAND", NCANDSIS) && GravaCripto(w, "LOCAL", novo);
                });
            a->setOrder(order);
            // A negative answer means the existence check failed under the lock.
            if (written < 0) INFORMACAO("Esse Local de visita já foi cadastrado."_w);
            ok = written > 0;
        } else {
            kind = 2;
            written = record;
            ok = lGravaRegistro(
                *this, *a, record,
                [&](table::WorkArea& w) { return GravaCripto(w, "LOCAL", novo); }, true);
        }
        // Puts the caller's work area back on the record it was on.
        if (before > 0) a->goTo(before);
    }
    // Unlocks even after a cancel, so a cancelled edit does not leave the record locked.
    if (record > 0) {
        FimEdicao(record);
        nDestrava(record);
    }
    if (confirmed && ok && written > 0) NotificaAtz(area, written, kind);
    return ok;
}

// Reads the name, rejects the deletion if a verification point references it, asks the user to
// confirm, and then locks, deletes and unlocks the record. Listeners are told with kind 4.
bool LOCAISDBF::lExclui(int area, long record) {
    table::WorkArea* a = table::area(area);
    if (!a) return false;
    const long before = a->recNo();
    if (!a->goTo(record)) return false;
    const std::string local = semBrancosDireita(cCampoDecripto(*a, "LOCAL"));
    if (before > 0) a->goTo(before);
    PONVERDBF* pv = pontos(oBase);
    if (pv && pv->lLocalUsado(local)) {
        ALERTA("Existe pelo menos um Ponto de Verificação que referencia esse Local de visita."_w +
               "\rSua exclusão não é permitida."_w);
        return false;
    }
    if (!LCONFIRMACAO("Confirma exclusão do Local '"_w + local + "'?")) return false;
    bool done = false;
    // A failed lock leaves done false, and the message below covers that case too.
    if (lTrava(record)) {
        done = lGravaRegistro(
            *this, *a, record, [](table::WorkArea& w) { return w.deleteRecord(); }, true);
        nDestrava(record);
        if (before > 0) a->goTo(before);
    }
    if (!done) {
        ALERTA(
            "O Local de visita não pôde ser excluído. Verifique se ele está aberto para edição em outra janela."_w);
        return false;
    }
    NotificaAtz(area, record, 4);
    return true;
}

} // namespace vorlap
