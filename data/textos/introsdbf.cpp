// INTROSDBF: the general introductions before and after the site visit, and their editor.

#include "data/textos/introsdbf.h"

#include "data/base/registro.h"
#include "data/base/registros.h"
#include "data/base/termos.h"
#include "data/textos/congerdbf.h"
#include "support/text1252.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/dlgedttxt.h"
#include "toolkit/mensagens.h"

#include <memory>

namespace vorlap {

using namespace dados;

namespace {

// Names a column of one set: campo("TEXTO", true) gives "TEXTO2" and campo("TEXTO", false) gives
// "TEXTO1".
std::string campo(const char* name, bool afterVisit) {
    return std::string(name) + (afterVisit ? "2" : "1");
}

// NUMCAND comes first, then four columns per set in the order NUMEX, TEXTO, BKPTEXTO, DHATZ: set 1
// first, then set 2.
std::vector<CAMPODBF> colunasIntroducoes() {
    std::vector<CAMPODBF> f{{"NUMCAND", "N", 4, 0,
                             dados::blocoMostra([](const table::WorkArea& a) -> Value {
                                 return CZEROSESQ(static_cast<long long>(nCampo(a, "NUMCAND")), 4);
                             }),
                             "Cand.", 3, POS_DIREITA, POS_CENTRO, true, "str(NUMCAND,4)", nullptr}};
    for (const bool after : {false, true}) {
        const std::string numex = campo("NUMEX", after), texto = campo("TEXTO", after),
                          dhatz = campo("DHATZ", after);
        // Each block captures its column name by value, so it keeps working after the loop's
        // strings are gone.
        auto num = dados::blocoMostra([numex](const table::WorkArea& a) -> Value {
            return CZEROSESQ(static_cast<long long>(nCampo(a, numex)), 5);
        });
        // Line breaks become spaces so a text fits one grid row.
        auto txt = dados::blocoMostra([texto](const table::WorkArea& a) -> Value {
            std::string t = cCampoDecripto(a, texto);
            for (char& c : t)
                if (c == '\r' || c == '\n') c = ' ';
            return t;
        });
        auto dh = dados::blocoMostra([dhatz](const table::WorkArea& a) -> Value {
            // Trailing blanks are cut before the stamp is turned into display text.
            return CDHPARATXT(semBrancosDireita(cCampo(a, dhatz)));
        });
        f.push_back({numex, "N", 5, 0, num, "Nº "_w + cIniEx(), 2.8, POS_CENTRO, POS_CENTRO, true,
                     "str(" + numex + ",5)", num});
        f.push_back({texto, "M", 10, 0, txt,
                     after ? "Introdução Geral Pós-Visita"_w : "Introdução Geral"_w, 20,
                     POS_ESQUERDA, POS_TOPO, false, "cNtxMemo(cDecripto(" + texto + "))", txt});
        f.push_back({campo("BKPTEXTO", after), "M", 10, 0, nullptr, "", 0, POS_ESQUERDA, POS_TOPO,
                     false, "", nullptr});
        f.push_back(
            {dhatz, "C", 14, 0, dh, "Ult. Atz.", 9, POS_ESQUERDA, POS_CENTRO, true, dhatz, dh});
    }
    return f;
}

} // namespace

INTROSDBF& INTROSDBF::Cria(BASEVORLANE* registry, std::string_view folder, int examiner) {
    oBase = registry;
    registerDataFunctions();
    SHAREDDBF::Cria("INTROS", folder, colunasIntroducoes(), {{"INTROS", "str(NUMCAND, 4)"}}, {},
                    examiner);
    return *this;
}

// An existing record is left as it is. A new record gets both sets blank: NUMEX 0, empty
// enciphered texts and backups, and empty stamps. A negative result (the key appeared under the
// append lock) counts as success, just like a new record.
bool INTROSDBF::lChkReg(int candidate) {
    AreaPropria a(*this, 1);
    if (!a.ok()) return false;
    const std::string key = cStrN(candidate, 4);
    if (lBusca(*a, key)) return true;
    const long added = nNovoRegistroSeFalta(
        *this, *a, [&] { return !lBusca(*a, key); },
        [&](table::WorkArea& w) {
            bool ok = w.fieldPut("NUMCAND", candidate);
            for (const bool after : {false, true})
                ok = ok && w.fieldPut(campo("NUMEX", after), 0) &&
                     GravaCripto(w, campo("TEXTO", after), "") &&
                     GravaCripto(w, campo("BKPTEXTO", after), "") &&
                     w.fieldPut(campo("DHATZ", after), std::string());
            return ok;
        });
    return added != 0;
}

// Both sets follow the same 10-letter rule as the general conclusion.
bool INTROSDBF::lVrfEdita(const std::string& text, bool) {
    if (lTextoConclusaoOk(text)) return true;
    ALERTA("O texto da Introdução Geral é mandatório, com pelo menos 10 letras."_w);
    return false;
}

// Works like lSalvaConclusao, but only on the chosen set's columns. The other set's text, stamp
// and backup are never touched.
bool INTROSDBF::Salva(int area, long record, const std::string& text, const std::string& backup,
                      bool afterVisit, ROTULO* label) {
    AreaSelecionada caller;
    table::WorkArea* a = table::area(area);
    if (!a) return false;
    table::selectArea(area);
    const long before = a->recNo();
    const bool real = !text.empty();
    const std::string now = CDHATUAL();
    const std::string bkp = campo("BKPTEXTO", afterVisit);
    const bool ok = lGravaRegistro(
        *this, *a, record,
        [&](table::WorkArea& w) {
            // A backup write touches only this set's BKPTEXTO.
            if (!real) return GravaCripto(w, bkp, backup);
            return w.fieldPut(campo("NUMEX", afterVisit), NEXSIS) &&
                   GravaCripto(w, campo("TEXTO", afterVisit), text) &&
                   w.fieldPut(campo("DHATZ", afterVisit), now) && GravaCripto(w, bkp, "");
        },
        true);
    // Puts the cursor back, even after a failed write.
    if (before > 0) a->goTo(before);
    if (!ok) return false;
    if (real) {
        if (label) label->cTexto(cCabecalhoConclusao(NEXSIS, now));
        // Only real saves are announced, and with the same code 2 as the general conclusion.
        NotificaAtz(area, record, 2);
    }
    return true;
}

// Whether to close the area is decided by lAreaPropria, not by the caller. `end` runs last, after
// the slot is released and the selection restored.
bool INTROSDBF::lFimEdita(int area, long record, bool afterVisit, int previousArea,
                          const std::function<void()>& end) {
    Salva(area, record, "", "", afterVisit, nullptr);
    FimEdicao(record);
    nDestrava(record);
    if (lAreaPropria(area)) lFecha(area);
    if (previousArea > 0) table::selectArea(previousArea);
    if (end) end();
    return true;
}

CAIXADIALOGOVORLANE* INTROSDBF::oDlgEdita(JANELA* owner, int areaGiven, int candidate,
                                          bool afterVisit, bool edit, std::function<void()> end) {
    const int previous = table::selectedArea();
    int area = areaGiven;
    bool own = false;
    // Area 0: an own area is opened and positioned on the candidate. If the candidate is missing,
    // the area is closed and null returned.
    if (area == 0) {
        area = nAbre();
        if (area == 0) return nullptr;
        own = true;
        table::area(area)->setOrder(1);
        if (!lBusca(*table::area(area), cStrN(candidate, 4))) {
            lFecha(area);
            table::selectArea(previous);
            return nullptr;
        }
    }
    table::WorkArea* a = table::area(area);
    if (!a || a->eof()) return nullptr;
    const long record = a->recNo();
    // The key encodes the set and the mode: 0 is view before the visit, 1 view after, 2 edit
    // before, 3 edit after. Each combination is told apart by lFocoEdicao.
    const Value key((afterVisit ? 1 : 0) + (edit ? 2 : 0));
    auto desiste = [&] {
        if (own) lFecha(area);
        table::selectArea(previous);
    };
    JANELA* open = nullptr;
    // An editor already open for this record and key is returned. The cast gives null if that
    // window is not a dialog.
    if (lFocoEdicao(record, key, &open)) {
        desiste();
        return dynamic_cast<CAIXADIALOGOVORLANE*>(open);
    }
    // One slot covers both sets, because they share the record.
    if (!lTrava(record)) {
        desiste();
        return nullptr;
    }
    auto state = std::make_shared<TextoEditado>();
    std::string header;
    // Each set has its own backup, so recovering one set leaves the other's stored text in place.
    const std::string backup = cCampoDecripto(*a, campo("BKPTEXTO", afterVisit));
    if (!backup.empty()) {
        header = cCabecalhoRecuperado();
        state->texto = backup;
        state->lAlterado = true;
    } else {
        header = cCabecalhoConclusao(static_cast<int>(nCampo(*a, campo("NUMEX", afterVisit))),
                                     cCampo(*a, campo("DHATZ", afterVisit)));
        state->texto = cCampoDecripto(*a, campo("TEXTO", afterVisit));
    }
    if (header.empty()) header = " ";
    // The suffix marks the after-visit set in both the title and the caption.
    const std::string suffix = afterVisit ? " Pós-Visita"_w : std::string();
    const int endArea = own ? area : 0;
    CAIXADIALOGOVORLANE* dlg = SWDLGEDTTXT(
        edit ? "IntroducaoGeral" : "VisIntroducaoGeral",
        (edit ? "Produção de Introdução Geral para Consenso"_w
              : "Visualização de Introdução Geral para Consenso"_w) +
            suffix,
        header, POS_DIREITA, state, -30, "Introdução Geral para Consenso"_w + suffix, "", nullptr,
        -6, owner, edit, false,
        [this, afterVisit](const std::string& t) { return lVrfEdita(t, afterVisit); },
        [this, area, record, afterVisit](const std::string& t, ROTULO* label) {
            return Salva(area, record, t, "", afterVisit, label);
        },
        [this, area, record, afterVisit](const std::string& t) {
            Salva(area, record, "", t, afterVisit, nullptr);
        },
        [this, area, record, afterVisit, endArea, previous, end] {
            // `end` runs on both paths, so the caller learns of the end whether or not the area
            // was its own.
            if (endArea) return lFimEdita(area, record, afterVisit, previous, end);
            Salva(area, record, "", "", afterVisit, nullptr);
            FimEdicao(record);
            nDestrava(record);
            if (end) end();
            return true;
        });
    // Registered under the four-valued key, so reopening the same set and mode brings this dialog
    // back.
    NovaEdicao(record, key, dlg);
    table::selectArea(previous);
    return dlg;
}

} // namespace vorlap
