// CONGERDBF: the general conclusion and its editor.

#include "data/textos/congerdbf.h"

#include "data/base/registro.h"
#include "data/base/registros.h"
#include "data/base/termos.h"
#include "data/criterios/critdbf.h"
#include "data/examinadores/protecaoiniex.h"
#include "support/lists.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/dlgedttxt.h"
#include "toolkit/mensagens.h"

#include <cstdio>
#include <memory>

namespace vorlap {

using namespace dados;

namespace {

// Zero-padded to five digits for the editor header, so examiner 42 gives "00042"; a longer number
// prints in full.
std::string cinco(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%05d", n);
    return b;
}

// The display blocks read the row being evaluated through linhaAtual() and give an empty Value
// when there is none. NUMCAND and BKPTEXTO get no display block, heading or expression.
std::vector<CAMPODBF> colunasConclusoes() {
    auto campo = [](const char* name) {
        const table::WorkArea* a = linhaAtual();
        return a ? a->fieldGet(name) : Value();
    };
    // Deciphers TEXTO and turns each CR and LF into a space so the text fits one grid row;
    // "a\r\nb" shows as "a  b", with two spaces.
    Block texto = [](const Array&) {
        const table::WorkArea* a = linhaAtual();
        std::string t = a ? cCampoDecripto(*a, "TEXTO") : std::string();
        for (char& c : t)
            if (c == '\r' || c == '\n') c = ' ';
        return Value(t);
    };
    // `campo` is captured by value, so each block keeps working after this function returns.
    Block numex = [campo](const Array&) { return Value(campo("NUMEX").number()); };
    Block dh = [campo](const Array&) { return Value(CDHPARATXT(campo("DHATZ").text())); };
    return {
        {"NUMCAND", "N", 4, 0, nullptr, "", 0, POS_DIREITA, POS_TOPO, true, "", nullptr},
        {"NUMEX", "N", 5, 0, numex, "Nº "_w + cIniEx(), 3, POS_DIREITA, POS_TOPO, true,
         "str(NUMEX,5)", numex},
        {"TEXTO", "M", 10, 0, texto, "Conclusão"_w, 20, POS_ESQUERDA, POS_TOPO, false,
         "cNtxMemo(cDecripto(TEXTO))", texto},
        {"BKPTEXTO", "M", 10, 0, nullptr, "", 0, POS_ESQUERDA, POS_TOPO, false, "", nullptr},
        {"DHATZ", "C", 14, 0, dh, "Ult. Atz.", 8, POS_CENTRO, POS_TOPO, true, "DHATZ", dh},
    };
}

} // namespace

// A function-local static: one slot shared by every caller, created on first use and empty until
// something assigns it. The editor's "Form. 8" button tests it before calling it.
std::function<void()>& FORM8() {
    static std::function<void()> entry;
    return entry;
}

// The limit of 10 is the one both editors' alert messages announce.
bool lTextoConclusaoOk(const std::string& text) {
    return nLetrasTexto(text) >= 10;
}

bool lSalvaConclusao(SHAREDDBF& table, int area, long record, const std::string& text,
                     const std::string& backup, ROTULO* label) {
    AreaSelecionada caller;
    table::WorkArea* a = table::area(area);
    // An unknown area fails before the selection or cursor is touched.
    if (!a) return false;
    table::selectArea(area);
    // The cursor position before the write, put back afterwards when it was a positive record
    // number, whether or not the write succeeded.
    const long before = a->recNo();
    // An empty text selects the backup-only write.
    const bool real = !text.empty();
    // The stamp is taken once, so DHATZ and the label's header show the same time.
    const std::string now = CDHATUAL();
    // A real save empties the backup too: kept, it would come back after a crash as
    // "recovered" typing older than the saved text.
    const bool ok = lGravaRegistro(
        table, *a, record,
        [&](table::WorkArea& w) {
            // A backup write touches only BKPTEXTO. NUMEX, TEXTO and DHATZ keep the last real
            // save, so the header built from them stays true. The && chain stops at the first
            // field that fails.
            if (!real) return GravaCripto(w, "BKPTEXTO", backup);
            return w.fieldPut("NUMEX", NEXSIS) && GravaCripto(w, "TEXTO", text) &&
                   w.fieldPut("DHATZ", now) && GravaCripto(w, "BKPTEXTO", "");
        },
        true);
    if (before > 0) a->goTo(before);
    if (!ok) return false;
    if (real) {
        if (label) label->cTexto(cCabecalhoConclusao(NEXSIS, now));
        // Only real saves are announced; a backup write is not a change others need to see. Code 2
        // is the same code lFimCadastro uses to announce a rewrite of an existing record.
        table.NotificaAtz(area, record, 2);
    }
    return true;
}

std::string cCabecalhoConclusao(int examiner, const std::string& stamp) {
    // Examiner 0 means no real save yet; lEdita then shows a single blank as the header.
    if (examiner == 0) return {};
    return "Ex: " + cinco(examiner) + " - " + semBrancos(CINIEXPROTEGIDA(examiner)) +
           "     Última atualização: "_w + CDHPARATXT(stamp);
}

std::string cCabecalhoRecuperado() {
    return "(CONTEÚDO RECUPERADO AINDA NÃO SALVO)"_w;
}

// The table's index CONGER is keyed on str(NUMCAND, 4), which matches the cStrN(candidate, 4)
// searches below.
CONGERDBF& CONGERDBF::Cria(BASEVORLANE* registry, std::string_view folder, int examiner,
                           bool skeleton) {
    oBase = registry;
    lInicTexto = skeleton;
    registerDataFunctions();
    SHAREDDBF::Cria("CONGER", folder, colunasConclusoes(), {{"CONGER", "str(NUMCAND, 4)"}}, {},
                    examiner);
    return *this;
}

// Empty unless the skeleton flag was set at creation. Otherwise it holds the names of the criteria
// that acCodCrit(0, 1) returns, each followed by a blank line. With application type 2, each name
// is indented by four spaces and the list is wrapped between the fixed headings and the closing
// line.
std::string CONGERDBF::cTextoInicial() const {
    if (!lInicTexto) return {};
    const bool cliente = NTIPOAPP() == 2;
    std::string list;
    if (oBase && oBase->oCrit) {
        CRITDBF& crit = *oBase->oCrit;
        for (const auto& code : crit.acCodCrit(0, 1))
            list += (cliente ? "    " : "") + crit.cNomeCrit(code) + "\r\n\r\n";
    }
    if (!cliente) return list;
    return "Descrição da organização\r\n\r\nModelo de negócio\r\n\r\nObjetivos e Estratégias"
           "\r\n\r\nResultados Alcançados\r\n\r\nPrincipais pontos fortes e oportunidades para "
           "melhorias\r\n\r\n"_w +
           list + "Conclusão: Síntese e Estágio da Organização.\r\n"_w;
}

bool CONGERDBF::lChkReg(int candidate) {
    AreaPropria a(*this, 1);
    if (!a.ok()) return false;
    const std::string key = cStrN(candidate, 4);
    if (!lBusca(*a, key)) {
        // Appended in the write order with its candidate at once, so that a refused slot
        // leaves no blank record behind.
        const long added = nNovoRegistroSeFalta(
            *this, *a, [&] { return !lBusca(*a, key); },
            [&](table::WorkArea& w) { return w.fieldPut("NUMCAND", candidate); });
        if (added == 0) return false;
        if (added > 0)
            a->goTo(added);
        else if (!lBusca(*a, key))
            return false;
    }
    // A record that already has a text or a stamp is left alone. Only a blank record receives the
    // opening text, so a saved conclusion is never overwritten here.
    if (!semBrancos(cCampo(*a, "TEXTO")).empty() || !semBrancos(cCampo(*a, "DHATZ")).empty())
        return true;
    const std::string opening = cTextoInicial();
    // DHATZ is written empty, so a pre-filled text carries no stamp of a save.
    return lGravaRegistro(*this, *a, a->recNo(), [&](table::WorkArea& w) {
        return w.fieldPut("NUMCAND", candidate) && GravaCripto(w, "TEXTO", opening) &&
               w.fieldPut("DHATZ", std::string());
    });
}

bool CONGERDBF::lVrfEdita(const std::string& text) {
    if (lTextoConclusaoOk(text)) return true;
    ALERTA("O texto da conclusão geral é mandatório, com pelo menos 10 letras."_w);
    return false;
}

bool CONGERDBF::Salva(int area, long record, const std::string& text, const std::string& backup,
                      ROTULO* label) {
    return lSalvaConclusao(*this, area, record, text, backup, label);
}

// Writing an empty backup clears BKPTEXTO at a normal end, so the next opening finds nothing to
// recover. The steps then release the edit, the slot and the area, and restore the caller's
// selection. Only editors that opened their own area use this path.
bool CONGERDBF::lFimEdita(int area, long record, int previousArea) {
    Salva(area, record, "", "", nullptr);
    FimEdicao(record);
    nDestrava(record);
    lFecha(area);
    if (previousArea > 0) table::selectArea(previousArea);
    return true;
}

bool CONGERDBF::lEdita(JANELA* owner, int areaGiven, int candidate, bool edit) {
    const int previous = table::selectedArea();
    int area = areaGiven;
    bool own = false;
    // Area 0: an area is opened here and positioned on the candidate. If the candidate is missing,
    // the area is closed and the selection restored. A given area is used at its current record.
    if (area == 0) {
        area = nAbre();
        if (area == 0) return false;
        own = true;
        table::area(area)->setOrder(1);
        if (!lBusca(*table::area(area), cStrN(candidate, 4))) {
            lFecha(area);
            table::selectArea(previous);
            return false;
        }
    }
    table::WorkArea* a = table::area(area);
    const long record = a->recNo();
    // The key is the edit flag, so an edit editor and a view editor of the same record are kept
    // apart.
    const Value key(edit);
    auto desiste = [&] {
        if (own) lFecha(area);
        table::selectArea(previous);
    };
    // When lFocoEdicao reports an editor already open for this record and key, no second one is
    // made. True is returned because an editor is open.
    if (lFocoEdicao(record, key)) {
        desiste();
        return true;
    }
    // Even a view editor needs the record's slot; if it is refused, nothing opens.
    if (!lTrava(record)) {
        desiste();
        return false;
    }
    auto state = std::make_shared<TextoEditado>();
    std::string header;
    const std::string backup = cCampoDecripto(*a, "BKPTEXTO");
    // A non-empty backup means typing was never saved. It is shown instead of the stored text and
    // marked as changed, so it still counts as unsaved.
    if (!backup.empty()) {
        header = cCabecalhoRecuperado();
        state->texto = backup;
        state->lAlterado = true;
    } else {
        header = cCabecalhoConclusao(static_cast<int>(nCampo(*a, "NUMEX")), cCampo(*a, "DHATZ"));
        state->texto = cCampoDecripto(*a, "TEXTO");
    }
    // The header label is always there, so that a save can write into it.
    if (header.empty()) header = " ";
    // Nonzero only when this call opened the area, so the end callback closes only an area it
    // owns.
    const int endArea = own ? area : 0;
    CAIXADIALOGOVORLANE* dlg = SWDLGEDTTXT(
        edit ? "ConclusaoGeral" : "VisConclusaoGeral",
        edit ? "Produção de Conclusão Geral"_w : "Visualização de Conclusão Geral"_w, header,
        POS_DIREITA, state, -30, "Conclusão Geral"_w, "Form. 8",
        [](JANELA*, CAIXAEDICAOMEMO*) {
            // Until FORM8 is installed, the button tells the examiner the form is not available.
            if (FORM8())
                FORM8()();
            else
                INFORMACAO("O Formulário 8 ainda não está disponível nesta versão do "_w +
                           UINFOAPP(1) + ".");
        },
        -6, owner, edit, false, [this](const std::string& t) { return lVrfEdita(t); },
        [this, area, record](const std::string& t, ROTULO* label) {
            // A real save always passes an empty backup, because lSalvaConclusao clears the backup
            // itself.
            return Salva(area, record, t, "", label);
        },
        [this, area, record](const std::string& t) { Salva(area, record, "", t, nullptr); },
        [this, area, record, endArea, previous] {
            // With a given area, the end does the same as lFimEdita but leaves the area open and
            // the selection as it is.
            if (endArea) return lFimEdita(area, record, previous);
            Salva(area, record, "", "", nullptr);
            FimEdicao(record);
            nDestrava(record);
            return true;
        });
    // Registers the dialog under the record and key, which is how lFocoEdicao finds it later.
    NovaEdicao(record, key, dlg);
    // The caller's selection comes back at once; each callback reselects its area through Salva.
    table::selectArea(previous);
    return true;
}

} // namespace vorlap
