// The integrity pass's dialog: the refusals while work windows are open, the confirmation, and
// the modal progress dialog under which IntegCont runs, started by a one-shot action once the
// dialog has opened. The user cannot close the dialog while the pass runs.

#include "data/tabelas/basevorlane.h"
#include "support/text1252.h"
#include "toolkit/bitmap.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <QApplication>

namespace vorlap {

namespace {

// The dialog's label and gauge.
class ProgressoDialogo : public PROGRESSOINTEG {
public:
    JANELA* dialogo;
    ROTULO* rotulo;
    MEDIDOR* medidor;
    int feitos = 0;
    ProgressoDialogo(JANELA* d, ROTULO* r, MEDIDOR* m) : dialogo(d), rotulo(r), medidor(m) {}
    void Total(int steps) override { medidor->nTotal(steps); }
    void Texto(const std::string& text) override {
        // A step whose name is wider than the label widens the label, and the dialog with it.
        rotulo->cTexto(text);
        if (dialogo->oC3) dialogo->oC3->repaint();
    }
    void Avanca() override { medidor->nValor(++feitos); }
};

// Without a window system (tools, headless tests) the pass runs without showing anything.
class ProgressoMudo : public PROGRESSOINTEG {
public:
    void Total(int) override {}
    void Texto(const std::string&) override {}
    void Avanca() override {}
};

// From the request to the dialog's end (the pass starts a second after the dialog opens).
bool pedida = false;

} // namespace

RESULTADOINTEG BASEVORLANE::Integridade(bool ask, const std::vector<std::string>& names,
                                        const std::vector<AcaoInteg>& actions) {
    RESULTADOINTEG r;
    if (pedida || LINTEGRODANDO()) return r;
    pedida = true;
    struct Fim {
        ~Fim() { pedida = false; }
    } fim;
    JANELAAPLICATIVO* principal = JANELAAPLICATIVO::principal();
    const std::string feche =
        "Feche as janelas de trabalho antes de acionar a verificação de integridade de dados."_w;
    if (principal && principal->nJanelas() > 0 && (ask || !principal->lFimJanelas())) {
        INFORMACAO(feche);
        return r;
    }
    if (ask && !LCONFIRMACAO("Confirma verificação de integridade de dados?"_w)) return r;

    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        ProgressoMudo mudo;
        return IntegCont(mudo, names, actions);
    }

    bool terminou = false;
    // Fixed in size, 8 pixels of border all round; the close box and Esc ask the may-close
    // block, which refuses until the pass has ended.
    CAIXADIALOGO* d =
        (new CAIXADIALOGO)
            ->Cria(
                "Verificação de Integridade de Dados"_w, POS_CENTRO, POS_CENTRO, TAM_MINIMIZA,
                TAM_MINIMIZA, 0, 0, 3, 8, 8, 8, 8, principal, {}, [&terminou] { return terminou; },
                [] { INFORMACAO(cAvisoJanelaTruncada()); });
    standardDialogServices().applyDefaultFont(d);
    CONTROLE* figura = nullptr;
    if (auto folha = decorationSheets().small)
        figura = (new EXIBEBITMAP)->Cria(folha, 2, {}, TAM_AUTO, TAM_AUTO, d);
    d->NovoGrupo();
    MEDIDOR* medidor = SWMEDIDOR(1, 300, d);
    ROTULO* rotulo = SWROTULO("Inicializando..."_w, POS_ESQUERDA, 300, -1, d, false);
    if (figura) figura->InfoPos(POS_ESQUERDA, d, 0, POS_CENTRO, d, 0);
    medidor->InfoPos(POS_DIREITA, d, 0, POS_CENTRO, d, 0);
    rotulo->InfoPos(POS_DIREITA, medidor, 0, POS_ACIMA, medidor, 4);
    ProgressoDialogo progresso(d, rotulo, medidor);
    d->Abre(true, 1, [&] {
        d->AgendaAcao(1000, [&] {
            r = IntegCont(progresso, names, actions);
            terminou = true;
            d->lFim();
        });
    });
    return r;
}

} // namespace vorlap
