// HELPDBF: the help table, its window that follows the active window, and the tip of the day.

#include "data/criterios/helpdbf.h"

#include "data/base/configdbf.h"
#include "data/base/recursolegivel.h"
#include "data/base/registros.h"
#include "data/base/termos.h"
#include "data/navegador/swbrowser.h"
#include "platform/table/workarea.h"
#include "support/archive/recursos.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/bitmap.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <memory>

namespace vorlap {

namespace {

// The width of the ID column declared in colunasAjuda. lBusca pads topics to it.
constexpr int kTamID = 20;

// The caller's selected area again on every way out.
struct AreaChamador {
    int saved = table::selectedArea();
    AreaChamador() = default;
    ~AreaChamador() { table::selectArea(saved); }
    AreaChamador(const AreaChamador&) = delete;
    AreaChamador& operator=(const AreaChamador&) = delete;
};

// Sets a flag for the time of a call.
struct Ocupado {
    bool& flag;
    explicit Ocupado(bool& f) : flag(f) { flag = true; }
    ~Ocupado() { flag = false; }
    Ocupado(const Ocupado&) = delete;
    Ocupado& operator=(const Ocupado&) = delete;
};

std::string semBrancosDir(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Keeps what precedes the first '/'. An id without '/' is returned whole, because find gives npos.
std::string ateBarra(const std::string& id) {
    return id.substr(0, id.find('/'));
}

std::string titulo() {
    return "Ajuda - Tópicos e dicas disponíveis"_w;
}

// Maps type 1 to cell 7, type 2 to cell 6 and any other type to cell 1. Cell 5 is the one the list
// mode uses.
int celulaDoTipo(int type) {
    return type == 1 ? 7 : type == 2 ? 6 : 1;
}

// Each block reads the area current at the time it is called, not at the time it is built. The
// TEXTO column shows only the first 200 characters, with CR and LF turned into spaces so that a
// row stays on one line; its last element gives the full text.
std::vector<CAMPODBF> colunasAjuda() {
    auto campo = [](const char* name) {
        table::WorkArea* a = table::currentArea();
        return a ? a->fieldGet(name) : Value();
    };
    Block tipo = [campo](const Array&) {
        return Value(HELPDBF::cDescTipo(static_cast<int>(campo("TIPO").number())));
    };
    Block assunto = [campo](const Array&) { return Value(semBrancosDir(campo("ASSUNTO").text())); };
    Block textoCurto = [campo](const Array&) {
        std::string t = campo("TEXTO").text().substr(0, 200);
        for (char& c : t)
            if (c == '\r' || c == '\n') c = ' ';
        return Value(t);
    };
    Block texto = [campo](const Array&) { return Value(campo("TEXTO").text()); };
    return {
        {"TIPO", "N", 1, 0, tipo, "Tipo", 5.5, POS_CENTRO, POS_CENTRO, true, "str(TIPO,1)", tipo},
        {"ID", "C", kTamID, 0, nullptr, "", 0, POS_ESQUERDA, POS_TOPO, true, "", nullptr},
        {"ASSUNTO", "C", 80, 0, assunto, "Assunto", 23, POS_ESQUERDA, POS_CENTRO, true,
         "upper(ASSUNTO)", assunto},
        {"TEXTO", "M", 10, 0, textoCurto, "Texto", 23, POS_ESQUERDA, POS_TOPO, false,
         "cNtxMemo(TEXTO)", texto},
    };
}

} // namespace

// The table name comes from UINFOAPP(9), or "HELP" when that is empty. Both the table and its memo
// file go through LRECURSOLEGIVEL. Index 1 orders by the type digit followed by ID, which
// DicaDoDia uses; index 2 orders by ID, which lBusca uses.
HELPDBF& HELPDBF::Cria() {
    registerDataFunctions();
    const std::string name = UINFOAPP(9).empty() ? std::string("HELP") : UINFOAPP(9);
    LRECURSOLEGIVEL(name + ".DBF");
    LRECURSOLEGIVEL(name + ".DBT");
    SHAREDDBF::Cria(name, CDIRRECURSOS(), colunasAjuda(),
                    {{name + "1", "str(TIPO, 1) + ID"}, {name + "2", "ID"}}, {}, 0);
    lAtivo = false;
    lOcupado = false;
    return *this;
}

// lOcupado is cleared because lDesativa refuses to run while it is set. oDlg is checked again
// after lFim: if the window still exists, lDesativa is called directly.
void HELPDBF::Fim() {
    if (oDlg) {
        // The window goes with the table it shows.
        lOcupado = false;
        oDlg->lFim();
        if (oDlg) lDesativa();
    }
    SHAREDDBF::Fim();
}

int HELPDBF::nAbreLeitura() {
    // User number 0 would open exclusively; nothing writes this table, so its areas are shared.
    const int user = nUsuario;
    nUsuario = -1;
    const int n = nAbre(false, true);
    nUsuario = user;
    return n;
}

std::string HELPDBF::cDescTipo(int type) {
    switch (type) {
    case 1:
        return "Dica de janela";
    case 2:
        return "Dica";
    case 3:
        return "Informação"_w;
    default:
        return "?";
    }
}

bool HELPDBF::janelaAtiva() const {
    return oDlg && oJanelaAtivaContexto() == oDlg.data();
}

std::string HELPDBF::cContexto() const {
    JANELA* w = nullptr;
    std::string id;
    int n = 0;
    Value v;
    CONTEXTO(w, id, n, {}, v);
    return w ? ateBarra(id) : std::string();
}

// lOcupado is set for the whole call and cleared on every return. This blocks a nested Ativa, and
// it makes lDesativa refuse a close while the window is being built. For an open window that is
// not active, an empty topic falls back to the active window's context.
void HELPDBF::Ativa(const std::string& topicGiven) {
    if (lOcupado) return;
    Ocupado busy(lOcupado);
    std::string topic = topicGiven;
    if (lAtivo && oDlg) {
        if (!janelaAtiva()) {
            if (topic.empty()) topic = cContexto();
            oDlg->nEstado(1);
            oDlg->RecebeFoco();
            if (lTextoExibido) {
                if (oGet) oGet->RecebeFoco();
            } else if (oBrw) {
                oBrw->RecebeFoco();
            }
        }
        if (!topic.empty()) Atualiza(topic);
        return;
    }
    if (LATVOBSOLETA(1700)) return;
    AreaChamador caller;
    nAreaJan = nAbreLeitura();
    if (nAreaJan == 0) {
        ERRO("Não foi possível abrir a tabela de ajuda "_w + cArqTabela() + ".");
        return;
    }
    table::area(nAreaJan)->goTop();
    cContxtAnt.clear();
    if (topic.empty()) topic = cContexto();

    int state = 1;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(
        "Help", titulo(), false, true, JANELAAPLICATIVO::principal(),
        [this] { return lDesativa(); }, state);
    oDlg = dlg;
    // oBmp stays null when there is no large decoration sheet; the layout below checks for this.
    oBmp = nullptr;
    if (auto sheet = decorationSheets().large)
        oBmp = (new EXIBEBITMAP)->Cria(sheet, 5, {}, TAM_AUTO, TAM_AUTO, dlg);
    nCelula = 5;
    oBrw = (new SWBROWSER)
               ->Cria(
                   "Help", this, nAreaJan, anIndCampo({"TIPO", "ASSUNTO", "TEXTO"}), 250, 120,
                   std::nullopt, std::nullopt, std::nullopt, BRW_ORDEMCABECALHO, {}, {}, 0, {},
                   std::nullopt, {}, {}, [this](const Value&) { Modo(true); }, {}, dlg,
                   "Duplo clique para visualizar");
    auto text = std::make_shared<Value>(std::string());
    oGet = SWMEMO(dados::vinculoDe(text), POS_ESQUERDA, 250, 120, true, dlg);
    oBot = SWBOTAO(
        "Visualizar", [this] { Modo(!lTextoExibido); }, TAM_AUTO, dlg);
    BOTAO* fechar = SWBOTAO(
        "Fechar", [dlg] { dlg->lFim(); }, TAM_AUTO, dlg);
    oTmr = (new TEMPORIZADOR)->Cria(dlg, 1000, [this] { Atualiza(); });

    CONTROLE* lista = oBrw->oDlb;
    // With the bitmap present, it is centred vertically on the list and the list starts 8 units
    // after it. The memo takes the list's place, and both buttons sit 8 units below the list.
    if (oBmp) {
        oBmp->InfoPos(POS_ESQUERDA, dlg, 0, POS_CENTRO, lista, 0);
        oBrw->InfoPos(POS_DEPOIS, oBmp, 8, POS_TOPO, dlg, 0);
    } else {
        oBrw->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    }
    oBrw->InfoTam(1, 1, 1, 1);
    oGet->InfoPos(POS_ESQUERDA, lista, 0, POS_TOPO, lista, 0);
    oGet->InfoTam(1, 1, 1, 1);
    oBot->InfoPos(POS_ESQUERDA, lista, 0, POS_ABAIXO, lista, 8);
    fechar->InfoPos(POS_DIREITA, lista, 0, POS_ABAIXO, lista, 8);

    // Atualiza runs here while lAtivo is still false. It proceeds only because lOcupado is set.
    Modo(false);
    Atualiza(topic);
    oTmr->Ativa(true);
    lAtivo = true;
    dlg->Abre(false, state);
}

// Returns false, refusing the close, while Ativa or another lDesativa is running.
bool HELPDBF::lDesativa() {
    if (lOcupado) return false;
    if (lAtivo) {
        Ocupado busy(lOcupado);
        if (oTmr) oTmr->Ativa(false);
        if (oBrw) oBrw->Suspende();
        lFecha(nAreaJan);
        nAreaJan = 0;
        lAtivo = false;
        lTextoExibido = false;
    }
    return true;
}

// logoInfo fills the topic for the logo, and the help window opens on that topic.
void HELPDBF::SobreLogo(int logo) {
    std::string picture, caption, tooltip, topic;
    logoInfo(logo, picture, caption, tooltip, topic);
    Ativa(topic);
}

// Unlike the criteria panel, a given topic equal to cContxtAnt does nothing. Ativa clears
// cContxtAnt first, so the first topic is always sought.
void HELPDBF::Atualiza(const std::optional<std::string>& topic) {
    if (!lAtivo && !lOcupado) return;
    if (topic) {
        if (*topic != cContxtAnt) {
            cContxtAnt = *topic;
            Modo(lBusca(*topic));
        }
        return;
    }
    if (janelaAtiva()) return;
    const std::string c = cContexto();
    if (c != cContxtAnt) {
        cContxtAnt = c;
        if (lBusca(c)) Modo(true);
    }
}

// Order 2 is searched, with the topic padded to kTamID.
bool HELPDBF::lBusca(const std::string& topic) {
    if (topic.empty()) return false;
    table::WorkArea* a = table::area(nAreaJan);
    if (!a) return false;
    const bool found = dados::lBuscaNaOrdem(*a, 2, topic, kTamID);
    // The list learns where the area now stands, so that its rows stay the records they show.
    if (found && oBrw) oBrw->Situa();
    return found;
}

// lTextoExibido is first set to show, and the list branch sets it back to false when the area is
// missing. The title and the bitmap cell follow the record's type; list mode restores the plain
// title and cell 5.
void HELPDBF::Modo(bool show) {
    if (!oDlg) return;
    table::WorkArea* a = table::area(nAreaJan);
    const bool active = janelaAtiva();
    lTextoExibido = show;
    if (show && a) {
        const int type = static_cast<int>(a->fieldGet("TIPO").number());
        oGet->cTexto(a->fieldGet("TEXTO").text());
        if (oBrw->oDlb) oBrw->oDlb->Exibe(false);
        oGet->Exibe(true);
        if (active) oGet->RecebeFoco();
        oBot->cTexto("Índice"_w);
        oDlg->cTexto(cDescTipo(type) + " - " + semBrancosDir(a->fieldGet("ASSUNTO").text()));
        nCelula = celulaDoTipo(type);
    } else {
        lTextoExibido = false;
        oGet->Exibe(false);
        if (oBrw->oDlb) oBrw->oDlb->Exibe(true);
        oBrw->Refresca();
        if (active) oBrw->RecebeFoco();
        oBot->cTexto("Visualizar");
        oDlg->cTexto(titulo());
        nCelula = 5;
    }
    if (oBmp) oBmp->TrocaImagem(nCelula);
}

// The tip after the record stored in UltRegDica is taken in order 1, which is type then ID. If
// that position is past the end or holds a record whose type is not 2, the first record whose key
// starts with "2" is used instead. Example: when the record after the last tip has type 3, the
// tips start again from the first one. The inner block closes the area and restores the caller's
// selection before Ativa opens its own area. With no tip found, id stays empty and Ativa shows the
// active window's context.
void HELPDBF::DicaDoDia() {
    std::string id;
    {
        AreaChamador caller;
        const int n = nAbreLeitura();
        if (n == 0) return; // the tip is a courtesy of start-up: without the table, none
        table::WorkArea* a = table::area(n);
        a->setOrder(1);
        const Value last = OCONFIG ? OCONFIG->uValor("UltRegDica") : Value();
        bool haUltima = last.isNumber() && last.number() > 0;
        if (haUltima) {
            a->goTo(static_cast<long>(last.number()));
            if (!a->eof()) a->skip(1);
            if (a->eof() || static_cast<int>(a->fieldGet("TIPO").number()) != 2) haUltima = false;
        }
        bool achou = haUltima;
        if (!achou) achou = a->seek(std::string_view("2"), true) && a->found();
        if (achou) {
            id = semBrancosDir(a->fieldGet("ID").text());
            if (OCONFIG) OCONFIG->NovoValor("UltRegDica", Value(static_cast<double>(a->recNo())));
        }
        lFecha(n);
    }
    Ativa(id);
}

} // namespace vorlap
