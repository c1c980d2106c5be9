/*
 * Keeps the visit locations, one enciphered upper-case name per record, indexed by that name. Cria
 * builds the table and acLocais lists it for pick lists. Importa, lVrfEdita, lFimEdita and lExclui
 * go through the shared visit-registry helpers with the descriptor from cadastro. lVrfEdita also
 * supplies callbacks that carry a rename into the verification points, and lExclui refuses a
 * location that a point still names.
 */
#include "data/visita/locais.h"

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

// Width of LOCAL; the key, the blank pick-list entry and the table field all use it.
constexpr int kTamLocal = 30;

CadastroVisita cadastro(LOCAISDBF& t) {
    CadastroVisita c;
    c.tabela = &t;
    c.campos = {{"LOCAL", kTamLocal}};
    c.normaliza = [](const ValoresVisita& v) {
        // The name is upper-cased and passed through semBrancos; an empty input gives an empty
        // name.
        return ValoresVisita{semBrancos(CMAIUSCULAS(v.empty() ? std::string() : v[0]))};
    };
    // Pads to 30 to match the LOCAIS1 entries, e.g. "SALA 1" plus 24 blanks.
    c.chave = [](const ValoresVisita& v) { return cPad(v[0], kTamLocal); };
    c.msgJaCadastrado = "Esse Local de visita já foi cadastrado."_w;
    c.msgNaoExcluido =
        "O Local de visita não pôde ser excluído. Verifique se ele está aberto para edição em outra janela."_w;
    return c;
}

} // namespace

LOCAISDBF& LOCAISDBF::Cria(BASEVORLANE* registry, std::string_view folder, int user) {
    oBase = registry;
    registerDataFunctions();
    auto cand = blocoLinha([](const table::WorkArea& a) -> Value {
        return CZEROSESQ(static_cast<long long>(nCampo(a, "NUMCAND")), 4);
    });
    auto local = blocoLinha([](const table::WorkArea& a) -> Value {
        return semBrancosDireita(cCampoDecripto(a, "LOCAL"));
    });
    // No seed rows and no named browse orders are created for this table.
    SHAREDDBF::Cria("LOCAIS", folder,
                    {{"NUMCAND", "N", 4, 0, cand, "Cand.", 3, POS_DIREITA, POS_CENTRO, true,
                      "str(NUMCAND,4)", cand},
                     {"LOCAL", "C", kTamLocal, 0, local, "Local", 23, POS_ESQUERDA, POS_CENTRO,
                      true, "cDecripto(LOCAL)", local}},
                    {{"LOCAIS1", "cDecripto(LOCAL)"}}, {}, user);
    return *this;
}

std::vector<std::string> LOCAISDBF::acLocais(bool blankFirst) {
    std::vector<std::string> out;
    if (blankFirst) out.emplace_back(kTamLocal, ' ');
    AreaPropria a(*this);
    if (!a.ok()) return out;
    // Every row is listed as read; no check for repeats is made here.
    for (a->goTop(); !a->eof(); a->skip())
        out.push_back(cCampoDecripto(*a, "LOCAL"));
    return out;
}

void LOCAISDBF::Importa(std::string_view folder) {
    LOCAISDBF other;
    other.Cria(nullptr, folder, nUsuario);
    ImportaCadastro(cadastro(*this), other);
    other.Fim();
}

bool LOCAISDBF::lVrfEdita(const std::string& location, CONTROLE* field, long record, bool isNew) {
    if (semBrancos(location).empty()) return lRecusaCampo("Informe o Local de visita.", field);
    PONVERDBF* pv = pontosDaBase(oBase);
    // A closing note appended to both the move prompt and the rename prompt.
    const std::string fecha =
        "(Feche eventuais janelas que estejam exibindo Pontos de Verificação ou Observações da Visita antes de confirmar.)"_w;
    auto existe = [](const ValoresVisita& novo) {
        return "Essa alteração de Local de visita não pode ser feita, pois o Local '"_w + novo[0] +
               "' já existe."_w;
    };
    RenomeacaoVisita r;
    // Without a verification-point table no location counts as used, so nothing is offered to be
    // carried over.
    r.usado = [pv](const ValoresVisita& old) { return pv && pv->lLocalUsado(old[0]); };
    r.troca = [pv](const ValoresVisita& old, const ValoresVisita& novo) {
        return pv->nTrocaLocal(old[0], novo[0]);
    };
    r.existe = existe;
    r.mover = [existe, fecha](const ValoresVisita& old, const ValoresVisita& novo) {
        return existe(novo) +
               "\r\rDeseja que os Pontos de Verificação que referenciam o Local '"_w + old[0] +
               "' passem a referenciar o Local '" + novo[0] + "'?\r\r" + fecha;
    };
    r.renomear =
        "A alteração desse Local de visita afetará todos os Pontos de Verificação que o referenciam."_w +
        "\r\rConfirma a alteração?\r\r"_w + fecha;
    return lVrfCadastro(cadastro(*this), r, {location}, record, isNew, field);
}

bool LOCAISDBF::lFimEdita(int area, long record, const std::string& location, bool confirmed) {
    return lFimCadastro(cadastro(*this), area, record, {location}, confirmed);
}

bool LOCAISDBF::lExclui(int area, long record) {
    table::WorkArea* a = table::area(area);
    if (!a) return false;
    const long before = a->recNo();
    if (!a->goTo(record)) return false;
    // Read before the position is restored; the trailing blanks are cut, and lLocalUsado pads the
    // name again to the width of the point table.
    const std::string local = semBrancosDireita(cCampoDecripto(*a, "LOCAL"));
    if (before > 0) a->goTo(before);
    PONVERDBF* pv = pontosDaBase(oBase);
    // A location that any verification point still names is refused before the confirmation is
    // asked.
    if (pv && pv->lLocalUsado(local)) {
        ALERTA("Existe pelo menos um Ponto de Verificação que referencia esse Local de visita."_w +
               "\rSua exclusão não é permitida."_w);
        return false;
    }
    if (!LCONFIRMACAO("Confirma exclusão do Local '"_w + local + "'?", 4, true)) return false;
    return lExcluiCadastro(cadastro(*this), area, record);
}

} // namespace vorlap
