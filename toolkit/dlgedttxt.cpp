// SWDLGEDTTXT and ODLGMEDPROG.

#include "toolkit/dlgedttxt.h"

#include "support/text1252.h"
#include "toolkit/bitmap.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/mensagens.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>

namespace vorlap {

namespace {

constexpr int kAutoSalvaCada = 30;

// What the dialog's buttons share.
struct EstadoEdicao {
    // The text and its unsaved flag, shared with the caller; every write from the memo's variable
    // block and every commit lands here.
    std::shared_ptr<TextoEditado> texto;
    // A guarded pointer, so the "Ok" block can test it and skip lFim once the dialog has been
    // destroyed.
    QPointer<CAIXADIALOGOVORLANE> dlg;
    CAIXAEDICAOMEMO* memo = nullptr;
    ROTULO* rotulo = nullptr;
    BOTAO* salvar = nullptr;
    int mudancas = 0; // changes typed since the dialog opened
    BlocoValidaTexto valida;
    BlocoSalvaTexto salva;
    BlocoAutoSalva autoSalva;

    // The memo's framework widget as a plain-text editor; null without a memo or when its widget
    // is of another kind.
    QPlainTextEdit* editor() const {
        return memo ? qobject_cast<QPlainTextEdit*>(memo->oC3.data()) : nullptr;
    }
    void focaMemo() const {
        if (memo) memo->RecebeFoco();
    }
    // Salvar is null in a read-only dialog, so only the flag changes there.
    void marcaAlterado() {
        texto->lAlterado = true;
        if (salvar) salvar->Habilita(true);
    }
    // Validates and saves the memo's text; true when it was committed.
    bool gravaTexto() {
        // The memo's text is copied before validation, so a refused or failed text is still held
        // in the shared state.
        texto->texto = memo->cTexto();
        if (valida && !valida(texto->texto)) return false;
        if (salva && !salva(texto->texto, rotulo)) {
            ALERTA(cMsgFalhaGravacao());
            // After the alert, the text stays flagged and Salvar enabled, so closing still asks
            // and the examiner can retry.
            marcaAlterado();
            return false;
        }
        // Only a committed text clears the flag and disables Salvar.
        texto->lAlterado = false;
        if (salvar) salvar->Habilita(false);
        return true;
    }
};

} // namespace

std::string cMsgFalhaGravacao() {
    return "Não foi possível gravar o texto. Tente novamente."_w;
}

CAIXADIALOGOVORLANE* SWDLGEDTTXT(const std::string& id, const std::string& title,
                                 const std::string& labelText, int labelAlignment,
                                 std::shared_ptr<TextoEditado> text, double widthRule,
                                 const std::string& statusMessage, const std::string& extraCaption,
                                 BlocoExtraTexto extraBlock, double extraWidthRule, JANELA* owner,
                                 bool editable, bool modal, BlocoValidaTexto validation,
                                 BlocoSalvaTexto save, BlocoAutoSalva autoSave, BlocoFim end) {
    // A null text gets a fresh empty one, so every block below may dereference st->texto.
    if (!text) text = std::make_shared<TextoEditado>();
    // The state lives as long as any block that captured it: the buttons, the memo's action and
    // the may-close block.
    auto st = std::make_shared<EstadoEdicao>();
    st->texto = text;
    st->valida = std::move(validation);
    st->salva = std::move(save);
    st->autoSalva = std::move(autoSave);

    // Starts at 1; SWDIALOGO may replace it with the saved state of this resizable dialog, which
    // Abre then uses.
    int state = 1;
    CAIXADIALOGOVORLANE* dlg = SWDIALOGO(
        id, title, true, true, owner,
        [st, end = std::move(end)] {
            // Unsaved changes need a confirmation; a refusal keeps the dialog open. Otherwise the
            // caller's end block decides, and without one the dialog may close.
            if (st->texto->lAlterado && !LCONFIRMACAO("As alterações não foram salvas."_w + "\r" +
                                                          "Deseja mesmo fechar a janela?"_w,
                                                      4, true))
                return false;
            return end ? end() : true;
        },
        state);
    st->dlg = dlg;

    if (!labelText.empty()) {
        st->rotulo = SWROTULO(labelText, labelAlignment, widthRule, -1, dlg);
        st->rotulo->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
        st->rotulo->InfoTam(TAM_ATEBORDA, 0, 0, 0);
    }
    // The memo reads and writes through the shared text: called with an argument it stores the
    // first one's text, and it always returns the current text.
    Block variable = [text](const Array& args) {
        if (!args.empty()) text->texto = args[0].text();
        return Value(text->texto);
    };
    st->memo = SWMEMO(variable, POS_ESQUERDA, widthRule, -10, !editable, dlg, statusMessage);
    // With a label the memo sits 4 pixels under it, otherwise at the dialog's top.
    if (st->rotulo)
        st->memo->InfoPos(POS_ESQUERDA, st->rotulo, 0, POS_ABAIXO, st->rotulo, 4);
    else
        st->memo->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    st->memo->InfoTam(1, 1, 1, 1);

    if (!extraCaption.empty()) {
        CAIXAEDICAOMEMO* memo = st->memo;
        // The extra button goes under the memo at its left edge and hands its block the dialog and
        // the memo.
        BOTAO* extra = SWBOTAO(
            extraCaption,
            [dlg, memo, extraBlock = std::move(extraBlock)] {
                if (extraBlock) extraBlock(dlg, memo);
            },
            extraWidthRule, dlg);
        extra->InfoPos(POS_ESQUERDA, st->memo, 0, POS_ABAIXO, st->memo, 4);
    }

    if (editable) {
        // A text put into the memo by the program leaves the document unmodified; only what is
        // typed counts as a change.
        if (QPlainTextEdit* ed = st->editor()) {
            ed->document()->setModified(false);
            // Counts only actions that find the document modified; for example, the 30th and the
            // 60th such change each hand the current text to the automatic save.
            st->memo->bAcao([st] {
                QPlainTextEdit* e = st->editor();
                if (!e || !e->document()->isModified()) return;
                st->marcaAlterado();
                if (++st->mudancas % kAutoSalvaCada == 0 && st->autoSalva)
                    st->autoSalva(st->memo->cTexto());
            });
        }
        // The buttons chain leftwards from the memo's right edge: Cancelar, Ok 4 pixels before it,
        // then Salvar 4 pixels before Ok.
        BOTAO* cancelar = SWBOTAO(
            "Cancelar", [dlg] { dlg->lFim(); }, -6, dlg);
        cancelar->InfoPos(POS_DIREITA, st->memo, 0, POS_ABAIXO, st->memo, 4);
        BOTAO* ok = SWBOTAO(
            "Ok",
            [st] {
                // A refused or failed commit keeps the dialog open and gives the focus back to the
                // memo.
                if (st->gravaTexto()) {
                    if (st->dlg) st->dlg->lFim();
                    return;
                }
                st->focaMemo();
            },
            -6, dlg);
        ok->InfoPos(POS_ANTES, cancelar, 4, POS_TOPO, cancelar, 0);
        st->salvar = SWBOTAO(
            "Salvar",
            [st] {
                st->gravaTexto();
                st->focaMemo();
            },
            -6, dlg);
        st->salvar->InfoPos(POS_ANTES, ok, 4, POS_TOPO, ok, 0);
        // Salvar starts enabled only when the shared text arrives already flagged as changed.
        st->salvar->Habilita(text->lAlterado);
        // The end of a session with nobody to answer: a text that validates is saved as "Ok"
        // saves it; one that does not, or whose save fails, goes where the automatic save puts
        // it, which the next opening offers back.
        dlg->bSalvaSemUsuario = [st] {
            // Nothing is done for an unchanged text.
            if (!st->texto->lAlterado || !st->memo) return;
            if (st->gravaTexto()) return;
            if (st->autoSalva) st->autoSalva(st->memo->cTexto());
        };
    } else {
        BOTAO* fechar = SWBOTSAI(dlg);
        fechar->InfoPos(POS_DIREITA, st->memo, 0, POS_ABAIXO, st->memo, 4);
    }

    dlg->Abre(modal, state);
    return dlg;
}

void MOSTRATEXTO(const std::string& id, const std::string& title, const std::string& label,
                 const std::string& text) {
    // With a sink the text goes to it as a message and no dialog is built.
    if (temSinkDeMensagens()) {
        MSGMODALOK(id, title, 1, label + "\r" + text);
        return;
    }
    // Without a widget application there is nowhere to show the dialog.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    auto shown = std::make_shared<TextoEditado>();
    shown->texto = text;
    // Read only and modal, with no validation, save or automatic save.
    SWDLGEDTTXT(id, title, label, POS_ESQUERDA, shown, -40, {}, {}, {}, 0,
                JANELAAPLICATIVO::principal(), false, true, {}, {}, {}, {});
}

CAIXADIALOGO* ODLGMEDPROG(JANELA* owner, ROTULO*& label, MEDIDOR*& gauge, const std::string& title,
                          std::shared_ptr<BITMAP> sheet, int cell, const std::string& labelText,
                          int total) {
    // The may-close block always refuses, so this pop-up does not close through it.
    CAIXADIALOGO* dlg = SWDIALOGOPOPUP(title, false, owner, [] { return false; });
    EXIBEBITMAP* picture = nullptr;
    if (sheet) {
        // The picture is optional: it sits 8 pixels from the left edge, centred vertically.
        picture = (new EXIBEBITMAP)->Cria(sheet, cell, {}, TAM_AUTO, TAM_AUTO, dlg);
        picture->InfoPos(POS_ESQUERDA, dlg, 8, POS_CENTRO, dlg, 0);
    }
    dlg->NovoGrupo();
    label = SWROTULO(labelText, POS_ESQUERDA, 300, -1, dlg);
    gauge = SWMEDIDOR(total, 300, dlg);
    // The gauge is right-aligned and centred vertically; the label is right-aligned with it, 4
    // pixels above.
    gauge->InfoPos(POS_DIREITA, dlg, 0, POS_CENTRO, dlg, 0);
    label->InfoPos(POS_DIREITA, gauge, 0, POS_ACIMA, gauge, 4);
    return dlg;
}

} // namespace vorlap
