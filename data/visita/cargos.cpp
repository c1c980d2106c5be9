/*
 * Keeps the interview contacts as role/contact pairs. Cria builds the table with enciphered fields
 * and an index on the role plus the upper-cased contact, and seeds a table that never held
 * records. acCargos and acContatos read it in index order to fill pick lists. Importa, lVrfEdita,
 * lFimEdita and lExclui pass their work to the shared visit-registry helpers through the
 * descriptor that cadastro builds, and lVrfEdita also supplies the callbacks that carry a changed
 * pair into the verification points.
 */
#include "data/visita/cargos.h"

#include "data/base/registro.h"
#include "data/base/registros.h"
#include "data/base/termos.h"
#include "data/visita/cadastrovisita.h"
#include "data/visita/ponver.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controle.h"
#include "toolkit/mensagens.h"

namespace vorlap {

using namespace dados;

namespace {

// Widths of the role and the contact; the keys, the padding and the blank pick-list entries all
// use them, so they must match the fields built in Cria.
constexpr int kTamCargo = 15;
constexpr int kTamContato = 25;

// The key of CARGOS1: the role and the contact upper-cased, each at its width.
std::string chave(const std::string& role, const std::string& contact) {
    // Mirrors the CARGOS1 expression so that seeks hit it: role "DIRETOR" and contact "Ana" give
    // "DIRETOR" plus 8 blanks, then "ANA" plus 22 blanks, 40 characters in all.
    return cPad(role, kTamCargo) + CMAIUSCULAS(cPad(contact, kTamContato));
}

// Describes this table to the generic import, check, finish and delete helpers: its two fields
// with their widths, how typed values are normalized, how the unique key is formed and which
// messages are shown.
CadastroVisita cadastro(CARGOSDBF& t) {
    CadastroVisita c;
    c.tabela = &t;
    c.campos = {{"CARGO", kTamCargo}, {"CONTATO", kTamContato}};
    c.normaliza = [](const ValoresVisita& v) {
        // The role goes through CMAIUSCULAS and semBrancos, while the contact goes only through
        // semBrancos and keeps its case; a missing value becomes an empty string.
        return ValoresVisita{semBrancos(CMAIUSCULAS(v.size() > 0 ? v[0] : std::string())),
                             semBrancos(v.size() > 1 ? v[1] : std::string())};
    };
    // Reads v[0] and v[1] unchecked, so it relies on receiving the two-element result of
    // normaliza.
    c.chave = [](const ValoresVisita& v) { return chave(v[0], v[1]); };
    c.msgJaCadastrado = "Essa combinação de Cargo/Contato já foi cadastrada."_w;
    c.msgNaoExcluido =
        "O contato para entrevista não pôde ser excluído. Verifique se ele está aberto para edição em outra janela."_w;
    return c;
}

} // namespace

CARGOSDBF& CARGOSDBF::Cria(BASEVORLANE* registry, std::string_view folder, int user) {
    oBase = registry;
    registerDataFunctions();
    // NUMCAND 7 is shown and keyed as "0007"; the text columns come back deciphered without
    // trailing blanks.
    auto cand = blocoLinha([](const table::WorkArea& a) -> Value {
        return CZEROSESQ(static_cast<long long>(nCampo(a, "NUMCAND")), 4);
    });
    auto cargo = blocoLinha([](const table::WorkArea& a) -> Value {
        return semBrancosDireita(cCampoDecripto(a, "CARGO"));
    });
    auto contato = blocoLinha([](const table::WorkArea& a) -> Value {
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
    // two copies opening a fresh evaluation together seed it once. One that held records when
    // its structure was read is not opened for it.
    if (nRegsNaCriacao() > 0) return *this;
    AreaPropria a(*this, 0);
    // recCount is checked again after lockAppend because another copy may have appended between
    // the first check and the lock; when the lock can't be had, no seed is written.
    if (a.ok() && a->recCount() == 0 && a->lockAppend()) {
        if (a->recCount() == 0) {
            const std::pair<const char*, const char*> seed[] = {
                {"COLABORADOR", "Qualquer"}, {"COMUNICADOR", "Quadro de avisos"}};
            bool ok = true;
            for (const auto& [role, contact] : seed) {
                // Once a step fails, ok stays false and no further row is appended.
                ok = ok && a->appendBlank();
                if (!ok) break;
                // The record number is kept so that the record's lock is released whether or not
                // the writes below succeed.
                const long r = a->recNo();
                ok = a->fieldPut("NUMCAND", NCANDSIS) &&
                     GravaCripto(*a, "CARGO", CMAIUSCULAS(role)) &&
                     GravaCripto(*a, "CONTATO", contact);
                a->unlockRecord(r);
            }
            // Commits the rows that were written, even when a step failed.
            a->commit();
        }
        a->unlockAppend();
    }
    return *this;
}

std::vector<std::string> CARGOSDBF::acCargos(bool blankFirst) {
    std::vector<std::string> out;
    if (blankFirst) out.emplace_back(kTamCargo, ' ');
    AreaPropria a(*this);
    if (!a.ok()) return out;
    std::string last;
    // Rows arrive grouped by role, so comparing each with the previous role drops repeats; any
    // makes sure the first row is kept, since last starts empty.
    bool any = false;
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
    // The role is padded but not upper-cased, so it must be passed as stored. The soft seek lands
    // on its first row, and the loop stops at the first row with another role.
    const std::string key = cPad(role, kTamCargo);
    lBusca(*a, key, true);
    for (; !a->eof() && cCampoDecripto(*a, "CARGO") == key; a->skip()) {
        std::string contact = cCampoDecripto(*a, "CONTATO");
        // Contacts made only of blanks are left out.
        if (!semBrancos(contact).empty()) out.push_back(std::move(contact));
    }
    return out;
}

void CARGOSDBF::Importa(std::string_view folder) {
    CARGOSDBF other;
    // If the other folder's table never held records, Cria seeds it like any fresh table before
    // the import.
    other.Cria(nullptr, folder, nUsuario);
    ImportaCadastro(cadastro(*this), other);
    other.Fim();
}

bool CARGOSDBF::lVrfEdita(const std::string& role, CONTROLE* roleField, const std::string& contact,
                          CONTROLE* contactField, long record, bool isNew) {
    (void)contactField;
    // A blank role is refused with the focus on the role field; the contact field is not used
    // here.
    if (semBrancos(role).empty())
        return lRecusaCampo(
            "Digite um cargo ou clique o botão à direita do campo para selecionar um dos cargos já informados anteriormente."_w,
            roleField);
    PONVERDBF* pv = pontosDaBase(oBase);
    // Joins a pair for the messages, e.g. "COLABORADOR/Qualquer".
    auto par = [](const ValoresVisita& v) { return v[0] + "/" + v[1]; };
    auto existe = [par](const ValoresVisita& novo) {
        return "Essa alteração de Contato para entrevista não pode ser feita, pois a combinação de Cargo/Contato '"_w +
               par(novo) + "' já existe."_w;
    };
    RenomeacaoVisita r;
    // Without a verification-point table no pair counts as used, so nothing is offered to be
    // carried over.
    r.usado = [pv](const ValoresVisita& old) { return pv && pv->lContatoUsado(old[0], old[1]); };
    r.troca = [pv](const ValoresVisita& old, const ValoresVisita& novo) {
        return pv->nTrocaContato(old[0], old[1], novo[0], novo[1]);
    };
    r.existe = existe;
    r.mover = [existe, par](const ValoresVisita& old, const ValoresVisita& novo) {
        return existe(novo) + "\r\rDeseja que os Pontos de Verificação que referenciam '"_w +
               par(old) + "' passem a referenciar '" + par(novo) + "'?";
    };
    r.renomear =
        "A alteração dessa combinação de Cargo/Contato afetará todos os Pontos de Verificação que a referenciam."_w +
        "\r\rConfirma a alteração?\r\r"_w +
        "(Feche eventuais janelas que estejam exibindo Pontos de Verificação ou Observações da Visita antes de confirmar.)"_w;
    return lVrfCadastro(cadastro(*this), r, {role, contact}, record, isNew, roleField);
}

bool CARGOSDBF::lFimEdita(int area, long record, const std::string& role,
                          const std::string& contact, bool confirmed) {
    return lFimCadastro(cadastro(*this), area, record, {role, contact}, confirmed);
}

bool CARGOSDBF::lExclui(int area, long record) {
    table::WorkArea* a = table::area(area);
    if (!a) return false;
    // The position is saved so the record can be read and the caller's row restored; a position of
    // 0 or less is not restored.
    const long before = a->recNo();
    if (!a->goTo(record)) return false;
    const std::string par = semBrancosDireita(cCampoDecripto(*a, "CARGO")) + "/" +
                            semBrancosDireita(cCampoDecripto(*a, "CONTATO"));
    if (before > 0) a->goTo(before);
    // A refusal leaves the table unchanged and returns false.
    if (!LCONFIRMACAO("Confirma exclusão do contato para entrevista '"_w + par + "'?", 4, true))
        return false;
    return lExcluiCadastro(cadastro(*this), area, record);
}

} // namespace vorlap
