#include "toolkit/mensagens.h"

#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/ui/window.h"
#include "toolkit/bitmap.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/metrics.h"
#include "toolkit/radio.h"
#include "toolkit/recursos.h"

#include <QApplication>
#include <QPushButton>
#include <algorithm>
#include <memory>
#include <utility>

namespace vorlap {

namespace {
MessageSink& sinkSlot() {
    static MessageSink sink;
    return sink;
}

DecorationSheets& decoracao() {
    static DecorationSheets sheets;
    return sheets;
}

bool temInterface() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// A cell of a decoration sheet at its natural size.
CONTROLE* criaIcone(const std::shared_ptr<BITMAP>& sheet, int cell, CONTINENTE* container) {
    if (!sheet || cell <= 0) return nullptr;
    return (new EXIBEBITMAP)->Cria(sheet, cell, {}, TAM_AUTO, TAM_AUTO, container);
}

// The system's message box, owned by the main window when there is one; `flags` as the
// platform's (buttons plus icon). Answers the button's number (6 yes).
int caixaNativa(unsigned flags, const std::string& title, std::string text) {
    JANELAAPLICATIVO* main = JANELAAPLICATIVO::principal();
    std::replace(text.begin(), text.end(), '\r', '\n'); // lines of the message texts
    return W32_MESSAGEBOX(main && !main->lFinalizado ? hwndOf(main->oC3.data()) : 0, text, title,
                          flags);
}

int larguraTexto() {
    return screenMetrics().screenWidth() * 6 / 10;
}

// The frame of a message or a question keeps its text this far in from its sides (its widest
// line would touch the frame otherwise) and from its top and foot.
constexpr int kMargemLadosMensagem = 8;
constexpr int kMargemTopoMensagem = 6;

MOLDURA* molduraDaMensagem(CONTINENTE* dlg) {
    MOLDURA* frame = SWMOLDURA(3, true, dlg);
    frame->Espacamentos(kMargemLadosMensagem, kMargemTopoMensagem);
    return frame;
}

// The may-close block of messages and questions: only their buttons end them.
bool recusa() {
    return false;
}

Acao somAoExibir(int sound) {
    return [sound] { W32_MESSAGEBEEP(sound); };
}

Mensagem::Tipo tipoDoSom(int sound) {
    if (sound == 16) return Mensagem::Tipo::Erro;
    if (sound == 48) return Mensagem::Tipo::Alerta;
    return Mensagem::Tipo::Informacao;
}
} // namespace

MessageSink installMessageSink(MessageSink sink) {
    return std::exchange(sinkSlot(), std::move(sink));
}

bool temSinkDeMensagens() {
    return static_cast<bool>(sinkSlot());
}

void installDecorationSheets(DecorationSheets sheets) {
    // The messages hold a use of each sheet while it is installed, so that the last icon
    // that ends does not release a sheet made with auto-destroy.
    for (auto* s : {&sheets.large, &sheets.small})
        if (*s) (*s)->NovoUso();
    for (auto* s : {&decoracao().large, &decoracao().small})
        if (*s) (*s)->FimUso();
    decoracao() = std::move(sheets);
}

const DecorationSheets& decorationSheets() {
    return decoracao();
}

void MSGMODALOK(const std::string& id, const std::string& title, int iconCell,
                const std::string& message, int sound) {
    if (sinkSlot()) {
        sinkSlot()({tipoDoSom(sound), id, title, message, {}});
        return;
    }
    if (!temInterface()) return;
    int state = 1;
    CAIXADIALOGOVORLANE* dlg =
        SWDIALOGO(id, title, true, false, oJanelaAtivaContexto(), recusa, state);
    CONTROLE* icon = criaIcone(decoracao().large, iconCell, dlg);
    MOLDURA* frame = molduraDaMensagem(dlg);
    int width = larguraTexto();
    std::vector<ROTULO*> labels = AOSAYTXTDLG(message, width, frame);
    frame->NovoGrupo();
    QPointer<JANELA> d = dlg;
    BOTAO* ok = SWBOTAO(
        "Ok",
        [d] {
            if (d) d->Fim();
        },
        -6, frame);
    if (icon) icon->InfoPos(POS_ANTES, frame, 8, POS_CENTRO, dlg, 0);
    frame->InfoPos(POS_DIREITA, dlg, 0, POS_TOPO, dlg, 0);
    labels.front()->InfoPos(POS_CENTRO, frame, 0, POS_TOPO, frame, 0);
    ok->InfoPos(POS_CENTRO, frame, 0, POS_BASE, frame, 0);
    dlg->oBotEnter = dlg->oBotEsc = ok;
    dlg->Abre(true, 1, somAoExibir(sound));
}

void INFORMACAO(const std::string& message, int iconCell) {
    if (!sinkSlot() && temInterface() && !decoracao().large) {
        caixaNativa(64, "Informação"_w, message);
        return;
    }
    MSGMODALOK("Informacao", "Informação"_w, iconCell, message, 64);
}

void ALERTA(const std::string& message) {
    if (!sinkSlot() && temInterface() && !decoracao().large) {
        caixaNativa(48, "Alerta", message);
        return;
    }
    MSGMODALOK("Alerta", "Alerta", 2, message, 48);
}

void ERRO(const std::string& message) {
    if (!sinkSlot() && temInterface() && !decoracao().large) {
        caixaNativa(16, "Erro", message);
        return;
    }
    MSGMODALOK("Erro", "Erro", 3, message, 16);
}

void funcaoIndisponivel(int code) {
    if (LATVOBSOLETA(code)) return;
    INFORMACAO("Esta função ainda não está disponível nesta versão do "_w + UINFOAPP(1) + ".");
}

bool LCONFIRMACAO(const std::string& message, int iconCell, bool simApaga) {
    const std::vector<std::string> captions{"Sim", "Não"_w};
    if (sinkSlot())
        return sinkSlot()({Mensagem::Tipo::Confirmacao, "Confirmacao", "Confirmação"_w, message,
                           captions}) == 1;
    if (!temInterface()) return false;
    // The system's box: 256 makes its second button ("Não") the default one.
    if (!decoracao().large)
        return caixaNativa(4 | 32 | (simApaga ? 256 : 0), "Confirmação"_w, message) == 6;
    return NPERGMODAL("Confirmacao", "Confirmação"_w, message, captions, {}, iconCell,
                      simApaga ? 2 : 1) == 1;
}

int NPERGMODAL(const std::string& id, const std::string& title, const std::string& message,
               const std::vector<std::string>& captions,
               const std::vector<std::string>& statusMessages, int iconCell, int enterButton) {
    const std::string ident = title.empty() ? "Pergunta" : id;
    const std::string titulo = title.empty() ? "Pergunta" : title;
    // A question without buttons could never be answered nor closed.
    const std::vector<std::string> botoes =
        captions.empty() ? std::vector<std::string>{"Ok"} : captions;
    if (sinkSlot()) return sinkSlot()({Mensagem::Tipo::Pergunta, ident, titulo, message, botoes});
    if (!temInterface()) return 0;
    int state = 1;
    CAIXADIALOGOVORLANE* dlg =
        SWDIALOGO(ident, titulo, true, false, oJanelaAtivaContexto(), recusa, state);
    CONTROLE* icon = criaIcone(decoracao().large, iconCell, dlg);
    MOLDURA* outer = molduraDaMensagem(dlg);
    MOLDURA* inner = SWMOLDURA(0, true, outer);
    auto answer = std::make_shared<int>(0);
    QPointer<JANELA> d = dlg;
    std::vector<BOTAO*> buttons;
    std::vector<CONTROLE*> others;
    for (std::size_t i = 0; i < botoes.size(); ++i) {
        const std::string status = i < statusMessages.size() ? statusMessages[i] : std::string();
        const int n = static_cast<int>(i) + 1;
        BOTAO* b = SWBOTAO(
            botoes[i],
            [answer, n, d] {
                *answer = n;
                if (d) d->Fim();
            },
            TAM_AUTO, inner, status, status);
        if (i > 0) others.push_back(b);
        buttons.push_back(b);
    }
    const int common = buttons.front()->nMesmaLarg(others, -6);
    const int n = static_cast<int>(buttons.size());
    const int row = n * common + (n - 1) * 4;
    int width = std::max(row, larguraTexto());
    std::vector<ROTULO*> labels = AOSAYTXTDLG(message, width, outer);
    if (icon) icon->InfoPos(POS_ANTES, outer, 8, POS_CENTRO, dlg, 0);
    outer->InfoPos(POS_DIREITA, dlg, 0, POS_TOPO, dlg, 0);
    labels.front()->InfoPos(POS_CENTRO, outer, 0, POS_TOPO, outer, 0);
    inner->InfoPos(POS_CENTRO, outer, 0, POS_ABAIXO, labels.back(), 8);
    buttons.front()->InfoPos(POS_ESQUERDA, inner, 0, POS_TOPO, inner, 0);
    for (std::size_t i = 1; i < buttons.size(); ++i)
        buttons[i]->InfoPos(POS_DEPOIS, buttons[i - 1], 4, POS_TOPO, inner, 0);
    BOTAO* enter = buttons[static_cast<std::size_t>(
        std::clamp(enterButton, 1, static_cast<int>(buttons.size())) - 1)];
    dlg->oBotEnter = enter;
    dlg->Abre(true, 1, [enter = QPointer<BOTAO>(enter)] {
        W32_MESSAGEBEEP(32);
        if (enter) enter->RecebeFoco();
    });
    return *answer;
}

JANELA* SWJANAGUARDE(JANELA* owner, const std::string& text, int iconCell, CONTROLE** label,
                     CONTROLE** icon) {
    return SWJANAGUARDE(owner, text, iconCell, TAM_AUTO, label, icon);
}

JANELA* SWJANAGUARDE(JANELA* owner, const std::string& text, int iconCell, double labelWidthRule,
                     CONTROLE** label, CONTROLE** icon) {
    if (label) *label = nullptr;
    if (icon) *icon = nullptr;
    if (sinkSlot()) {
        sinkSlot()({Mensagem::Tipo::Aguarde, {}, {}, text, {}});
        return nullptr;
    }
    if (!temInterface()) return nullptr;
    if (!owner) owner = oJanelaAtivaContexto();
    // The window stands above its owner but belongs to no window: its caller holds it until
    // the work is done, and the owner may close meanwhile (a form dialog closes as its pages
    // are drawn). The caller's lFim or Fim ends it; the examiner's close box does not.
    auto* w = new CAIXADIALOGO;
    w->Cria(
        {}, POS_CENTRO, POS_CENTRO, TAM_AUTO, TAM_MINIMIZA, 0, 0, 3, 8, 8, 16, 16, nullptr, {},
        [w] { return !w->lFechoPeloSistema(); }, [] { INFORMACAO(cAvisoJanelaTruncada()); });
    w->FicaAcimaDe(owner);
    // Its text in the dialogs' font, as the dialogs it comes between.
    standardDialogServices().applyDefaultFont(w);
    if (!text.empty()) {
        ROTULO* r = SWROTULO("\r" + text, POS_CENTRO, labelWidthRule, -3, w, false);
        if (label) *label = r;
        CONTROLE* picture = nullptr;
        if (iconCell > 0) {
            w->NovoGrupo();
            picture = criaIcone(decoracao().small, iconCell, w);
        }
        if (picture) {
            if (icon) *icon = picture;
            picture->InfoPos(POS_ESQUERDA, w, 0, POS_CENTRO, w, 0);
            r->InfoPos(POS_DIREITA, w, 0, POS_CENTRO, w, 0);
        } else {
            r->InfoPos(POS_CENTRO, w, 0, POS_CENTRO, w, 0);
        }
    }
    w->Abre(false);
    return w;
}

} // namespace vorlap
