/*
 * Keeps the pairs of role and contact that verification points refer to, with both fields stored
 * encrypted and read back through cCampoDecripto. Cria declares the columns and the CARGOS1 key,
 * then seeds a table that never held a record. acCargos and acContatos build pick lists from it,
 * and Importa brings in the pairs found in another evaluation's folder. An edit goes through
 * lVrfEdita, which may move the points of the registry's PONVERDBF to the new pair, then through
 * lFimEdita, which writes and releases the record; lExclui deletes after confirmation. Each write
 * ends with NotificaAtz, kind 1 for a new record, 2 for a change and 4 for a deletion.
 */
#include "data/cargos.h"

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

// Stored widths of CARGO and CONTATO; keys, lookups and the blank first entries of the pick lists
// are padded to them.
constexpr int kTamCargo = 15;
constexpr int kTamContato = 25;

// Turns a reader of one record into a display block for the row linhaAtual points at, giving an
// empty Value when there is no row or the area is past its end.
Block mostra(std::function<Value(const table::WorkArea&)> f) {
    return [f = std::move(f)](const Array&) -> Value {
        const table::WorkArea* a = linhaAtual();
        return a && !a->eof() ? f(*a) : Value();
    };
}

// oPonVer is held as SHAREDDBF, so the cast gives null while that member is of another type;
// callers then skip every check on verification points.
PONVERDBF* pontos(BASEVORLANE* base) {
    return base ? dynamic_cast<PONVERDBF*>(base->oPonVer.get()) : nullptr;
}

// Shows the message, puts the focus on the field when there is one, and returns false so a check
// can refuse in a single return.
bool recusa(const std::string& message, CONTROLE* field) {
    INFORMACAO(message);
    if (field) field->RecebeFoco();
    return false;
}

// The key of CARGOS1: the role and the contact upper-cased, each at its width.
std::string chave(const std::string& role, const std::string& contact) {
    // Always 15 + 25 = 40 characters, for lBusca on CARGOS1; the role keeps the case it is given.
    return cPad(role, kTamCargo) + CMAIUSCULAS(cPad(contact, kTamContato));
}

// The contact is written even when the role write failed; the result is true only when both writes
// succeeded.
bool gravaPar(table::WorkArea& w, const std::string& role, const std::string& contact) {
    const bool ok = GravaCripto(w, "CARGO", role);
    return GravaCripto(w, "CONTATO", contact) && ok;
}

} // namespace

CARGOSDBF& CARGOSDBF::Cria(BASEVORLANE* registry, std::string_view folder, int user) {
    oBase = registry;
    registerDataFunctions();
    auto cand = mostra([](const table::WorkArea& a) -> Value {
        return CZEROSESQ(static_cast<long long>(nCampo(a, "NUMCAND")), 4);
    });
    auto cargo = mostra([](const table::WorkArea& a) -> Value {
        return semBrancosDireita(cCampoDecripto(a, "CARGO"));
    });
    auto contato = mostra([](const table::WorkArea& a) -> Value {
        return semBrancosDireita(cCampoDecripto(a, "CONTATO"));
    });
    SHAREDDBF::Cria("CARGOS", folder,
                    {{"NUMCAND", "N", 4, 0, cand, "Cand.", 3, POS_DIREITA, POS_CENTRO, true,
                      "str(NUMCAND,4)", cand},
                     {"CARGO", "C", kTamCargo, 0, cargo, "Cargo", 10, POS_ESQUERDA, POS_CENTRO,
                      true, "cDecripto(CARGO)", cargo},
                     {"CONTATO", "C", kTamContato, 0, contato, "Contato", 15, POS_ESQUERDA,
                      POS_CENTRO, true, "upper(cDecripto(CONTATO))", contato}},
                    {{"CARGOS1", "cDecripto(CARGO) + upper(cDecripto(CONTATO))"}},
                    {{"Ordem de Contatos por Cargo", {"CARGO", "CONTATO"}},
                     {"Ordem de Contato", {"CONTATO", "CARGO"}}},
                    user);
    // The seed of a table that never held a record, asked again under the append lock so that
    // two copies opening a fresh evaluation together seed it once.
    AreaPropria a(*this, 0);
    if (a.ok() && a->recCount() == 0 && a->lockAppend()) {
        if (a->recCount() == 0) {
            const std::pair<const char*, const char*> seed[] = {
                {"COLABORADOR", "Qualquer"}, {"COMUNICADOR", "Quadro de avisos"}};
            bool ok = true;
            // Each seed record gets candidate -1, its role upper-cased and its contact. The record
            // lock the append took is released whatever the writes gave, and a failed step ends
            // the loop, though what was written is still committed.
            for (const auto& [role, contact] : seed) {
                ok = ok && a->appendBlank();
                if (!ok) break;
                const long r = a->recNo();
                ok = a->fieldPut("NUMCAND", NCANDSIS) && gravaPar(*a, CMAIUSCULAS(role), contact);
                a->unlockRecord(r);
            }
            a->commit();
        }
        a->unlockAppend();
    }
    return *this;
}

std::vector<std::string> CARGOSDBF::acCargos(bool blankFirst) {
    std::vector<std::string> out;
    // The optional first entry is 15 spaces, the width of a role.
    if (blankFirst) out.emplace_back(kTamCargo, ' ');
    AreaPropria a(*this);
    if (!a.ok()) return out;
    std::string last;
    bool any = false;
    // Repeats are dropped only when adjacent, so A, A, B gives A, B but A, B, A keeps all three;
    // roles stay padded as stored. The flag lets the first role in even when it equals the empty
    // starting value.
    for (a->goTop(); !a->eof(); a->skip()) {
        std::string role = cCampoDecripto(*a, "CARGO");
        if (any && role == last) continue;
        out.push_back(role);
        last = std::move(role);
        any = true;
    }
    return out;
}

std::vector<std::string> CARGOSDBF::acContatos(const std::string& role, bool blankFirst) {
    std::vector<std::string> out;
    if (blankFirst) out.emplace_back(kTamContato, ' ');
    AreaPropria a(*this);
    if (!a.ok()) return out;
    // The role is padded to its width to compare with the decrypted stored value; the walk reads
    // forward from where lBusca leaves the area and stops at the first record of another role.
    const std::string key = cPad(role, kTamCargo);
    lBusca(*a, key, true);
    for (; !a->eof() && cCampoDecripto(*a, "CARGO") == key; a->skip()) {
        std::string contact = cCampoDecripto(*a, "CONTATO");
        // Contacts made only of blanks are left out; the kept ones stay padded.
        if (!semBrancos(contact).empty()) out.push_back(std::move(contact));
    }
    return out;
}

void CARGOSDBF::Importa(std::string_view folder) {
    AreaPropria here(*this);
    if (!here.ok()) return;
    CARGOSDBF other;
    // A second table object on the other folder, without a registry; the inner scope closes its
    // area before Fim at the end.
    other.Cria(nullptr, folder, nUsuario);
    {
        AreaPropria there(other, 0);
        if (there.ok()) {
            for (there->goTop(); !there->eof(); there->skip()) {
                const std::string role = cCampo(*there, "CARGO");
                const std::string contact = cCampo(*there, "CONTATO");
                // The key is built from the decrypted values, while the record appended below
                // receives the stored, encrypted ones, so nothing is encrypted again.
                const std::string key = chave(CDECRIPTO(role), CDECRIPTO(contact));
                const double cand = nCampo(*there, "NUMCAND");
                // A pair already here is skipped; nNovoRegistroSeFalta asks again through its
                // predicate before appending, so a pair added meanwhile is not added twice.
                if (lBusca(*here, key)) continue;
                nNovoRegistroSeFalta(
                    *this, *here, [&] { return !lBusca(*here, key); },
                    [&](table::WorkArea& w) {
                        return w.fieldPut("NUMCAND", cand) && w.fieldPut("CARGO", role) &&
                               w.fieldPut("CONTATO", contact);
                    });
            }
        }
    }
    other.Fim();
}

bool CARGOSDBF::lVrfEdita(const std::string& role, CONTROLE* roleField, const std::string& contact,
                          CONTROLE* contactField, long record, bool isNew) {
    (void)contactField;
    // The role is compared upper-cased and trimmed, the contact only trimmed; an empty contact is
    // accepted.
    const std::string novoCargo = semBrancos(CMAIUSCULAS(role));
    const std::string novoContato = semBrancos(contact);
    if (novoCargo.empty())
        return recusa(
            "Digite um cargo ou clique o botão à direita do campo para selecionar um dos cargos já informados anteriormente."_w,
            roleField);
    // Number of the record holding the new pair, 0 when none does; the old pair is read only when
    // an existing record is edited and stays empty otherwise.
    long found = 0;
    std::string velhoCargo, velhoContato;
    {
        AreaPropria a(*this);
        if (!a.ok()) return false;
        if (lBusca(*a, chave(novoCargo, novoContato))) found = a->recNo();
        if (!isNew && record > 0 && a->goTo(record)) {
            velhoCargo = semBrancosDireita(cCampoDecripto(*a, "CARGO"));
            velhoContato = semBrancosDireita(cCampoDecripto(*a, "CONTATO"));
        }
    }
    PONVERDBF* pv = pontos(oBase);
    bool troca = false;
    bool answer = true;
    const std::string novoPar = novoCargo + "/" + novoContato;
    // The new pair already exists: a new record is refused, the same record keeps its pair and
    // passes, and another record is refused even when the user agrees to move the points of the
    // old pair onto the existing one.
    if (found > 0) {
        if (isNew)
            return recusa("Essa combinação de Cargo/Contato já foi cadastrada."_w, roleField);
        if (found == record) return true;
        const std::string first =
            "Essa alteração de Contato para entrevista não pode ser feita, pois a combinação de Cargo/Contato '"_w +
            novoPar + "' já existe."_w;
        if (pv && pv->lContatoUsado(velhoCargo, velhoContato)) {
            troca = LCONFIRMACAO(
                first + "\r\rDeseja que os Pontos de Verificação que referenciam '"_w + velhoCargo +
                "/" + velhoContato + "' passem a referenciar '" + novoPar + "'?");
        } else {
            INFORMACAO(first);
        }
        answer = false;
    } else if (!isNew && pv && pv->lContatoUsado(velhoCargo, velhoContato)) {
        answer = troca = LCONFIRMACAO(
            "A alteração dessa combinação de Cargo/Contato afetará todos os Pontos de Verificação que a referenciam."_w +
            "\r\rConfirma a alteração?\r\r"_w +
            "(Feche eventuais janelas que estejam exibindo Pontos de Verificação ou Observações da Visita antes de confirmar.)"_w);
    }
    if (troca) {
        // A negative count refuses the edit; otherwise the number of points moved is reported,
        // e.g. "3 PV(s) atualizado(s).".
        const long n = pv->nTrocaContato(velhoCargo, velhoContato, novoCargo, novoContato);
        if (n < 0)
            answer = false;
        else
            INFORMACAO(std::to_string(n) + " PV(s) atualizado(s).");
    }
    // Every refusal ends with the focus on the role field.
    if (!answer && roleField) roleField->RecebeFoco();
    return answer;
}

bool CARGOSDBF::lFimEdita(int area, long record, const std::string& role,
                          const std::string& contact, bool confirmed) {
    bool ok = true;
    long written = 0;
    int kind = 0;
    // Unconfirmed, nothing is written and only the release of the record below runs.
    if (confirmed) {
        AreaSelecionada caller;
        table::WorkArea* a = table::area(area);
        if (!a) return false;
        table::selectArea(area);
        const long before = a->recNo();
        const std::string cargo = semBrancos(CMAIUSCULAS(role));
        const std::string contato = semBrancos(contact);
        if (record == 0) {
            kind = 1;
            const int order = a->order();
            // The duplicate check runs on order 1 and the area's own order is restored after; a
            // negative result is reported as a duplicate, and only a positive one counts as
            // written.
            a->setOrder(1);
            written = nNovoRegistroSeFalta(
                *this, *a, [&] { return !lBusca(*a, chave(cargo, contato)); },
                [&](table::WorkArea& w) {
                    return w.fieldPut("NUMCAND", NCANDSIS) && gravaPar(w, cargo, contato);
                });
            a->setOrder(order);
            if (written < 0) INFORMACAO("Essa combinação de Cargo/Contato já foi cadastrada."_w);
            ok = written > 0;
        } else {
            kind = 2;
            written = record;
            ok = lGravaRegistro(
                *this, *a, record, [&](table::WorkArea& w) { return gravaPar(w, cargo, contato); },
                true);
        }
        // The area returns to the record it was on, so the caller's browse keeps its place.
        if (before > 0) a->goTo(before);
    }
    // An existing record's edit is ended and its lock released whether or not the edit was
    // confirmed or written.
    if (record > 0) {
        FimEdicao(record);
        nDestrava(record);
    }
    // The update is announced only for a confirmed write that succeeded.
    if (confirmed && ok && written > 0) NotificaAtz(area, written, kind);
    return ok;
}

bool CARGOSDBF::lExclui(int area, long record) {
    table::WorkArea* a = table::area(area);
    if (!a) return false;
    const long before = a->recNo();
    // The pair is read for the question and the area put back before asking, as the prompt waits
    // on the user.
    if (!a->goTo(record)) return false;
    const std::string par = semBrancosDireita(cCampoDecripto(*a, "CARGO")) + "/" +
                            semBrancosDireita(cCampoDecripto(*a, "CONTATO"));
    if (before > 0) a->goTo(before);
    if (!LCONFIRMACAO("Confirma exclusão do contato para entrevista '"_w + par + "'?"))
        return false;
    bool done = false;
    // A record held elsewhere fails lTrava and falls into the alert below; after a deletion
    // attempt the area goes back to its record.
    if (lTrava(record)) {
        done = lGravaRegistro(
            *this, *a, record, [](table::WorkArea& w) { return w.deleteRecord(); }, true);
        nDestrava(record);
        if (before > 0) a->goTo(before);
    }
    if (!done) {
        ALERTA(
            "O contato para entrevista não pôde ser excluído. Verifique se ele está aberto para edição em outra janela."_w);
        return false;
    }
    NotificaAtz(area, record, 4);
    return true;
}

} // namespace vorlap
