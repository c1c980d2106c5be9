/*
 * Prints a report's EMF page files. SELPAGSIMP either prints every page at once or shows the
 * "Imprimir" dialog for the page choice, printer, orientation, fitting, centring, order and
 * copies, and checks the answers with LVRFSELPGIMP. IMPSELPAGS then opens a progress dialog and,
 * one second after it shows, LOOPIMPRESSAO walks the (page, copy) order from ordemImpressao. For
 * each page it sets the orientation from paginaEmRetrato, frames the picture with enquadraPagina
 * and plays it on the printer context. The document starts lazily at the first page, and the
 * printer's original orientation is restored at the end or on failure.
 */
#include "reports/printing.h"

#include "support/lists.h"
#include "support/metafile.h"
#include "support/recortes.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "support/ui/printsetup.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/impressora.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/radio.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace vorlap {

namespace {

const std::string kQuebra = "\r";

std::string avisoSemImpressora() {
    return "Não foi possível inicializar a impressora."_w + kQuebra +
           "A impressão foi cancelada."_w;
}

} // namespace

// Copy 1 shows only the page, "Imprimindo página 3"; later copies add " (cópia 2)".
std::string cRotuloImpressao(int page, int copy) {
    std::string s = "Imprimindo página "_w + std::to_string(page);
    if (copy > 1) s += " (cópia "_w + std::to_string(copy) + ")";
    return s;
}

// Walks the pages cyclically, skipping those the list does not select, until selected × copies
// pairs exist; each wrap to the first page starts the next copy. Example: 3 pages, list "1,3", 2
// copies, ascending: (1,1), (3,1), (1,2), (3,2); descending: (3,1), (1,1), (3,2), (1,2).
std::vector<std::pair<int, int>> ordemImpressao(int pageCount, const std::string& pageList,
                                                int copies, bool descending) {
    std::vector<std::pair<int, int>> order;
    int selected = 0;
    for (int p = 1; p <= pageCount; ++p)
        if (LSELPAGINA(p, pageList)) ++selected;
    // A product in long cannot overflow int; negative copies count as none, and a total of 0 (no
    // page selected, no page at all) skips the loop, which could otherwise never find a page.
    const long total = static_cast<long>(selected) * std::max(copies, 0);
    int page = descending ? pageCount + 1 : 0;
    int copy = 1;
    while (static_cast<long>(order.size()) < total) {
        do {
            if (!descending) {
                if (page >= pageCount) {
                    page = 1;
                    // The copy number stays 1 if a wrap happens before any pair was added.
                    if (!order.empty() || copy > 1) ++copy;
                } else {
                    ++page;
                }
            } else {
                if (page <= 1) {
                    page = pageCount;
                    if (!order.empty() || copy > 1) ++copy;
                } else {
                    --page;
                }
            }
        } while (!LSELPAGINA(page, pageList));
        order.emplace_back(page, copy);
    }
    return order;
}

// Choice 3 forces portrait, 4 landscape. Otherwise portrait comes out when page and printer size
// are both taller than wide or both wider than tall, and choice 2 inverts that. Example: page
// 2100×2970 on printer 4960×7016 gives portrait; page 2970×2100 gives landscape. A square page
// gives false before inversion.
bool paginaEmRetrato(int orientationChoice, int w, int h, int printerW, int printerH) {
    if (orientationChoice == 3) return true;
    if (orientationChoice == 4) return false;
    const bool automatic = (h > w && printerH > printerW) || (h < w && printerH < printerW);
    return orientationChoice == 2 ? !automatic : automatic;
}

Enquadramento enquadraPagina(bool portrait, int printerW, int printerH, int w, int h, bool fit,
                             bool centre) {
    Enquadramento e;
    // The paper as oriented: portrait takes the printer's width as width, landscape its height;
    // the sum minus that gives the other side.
    e.nLargPapel = portrait ? printerW : printerH;
    e.nAltPapel = printerW + printerH - e.nLargPapel;
    e.nLargJan = w;
    e.nAltJan = h;
    // Fitting, or a page without a size, stretches the page over the whole paper.
    if (fit || w <= 0 || h <= 0) {
        e.nLargVp = e.nLargPapel;
        e.nAltVp = e.nAltPapel;
        return e;
    }
    // Otherwise one scale keeps the page's proportions. Example: paper 4960×7016, page 2970×2100:
    // scale min(1.670, 3.341) = 1.670, viewport 4960×3507, and centring puts it at y (7016 − 3507)
    // / 2 = 1754; uncentred, the origin stays at Enquadramento's default.
    const double scale =
        std::min(static_cast<double>(e.nLargPapel) / w, static_cast<double>(e.nAltPapel) / h);
    e.nLargVp = static_cast<int>(std::round(w * scale));
    e.nAltVp = static_cast<int>(std::round(h * scale));
    if (centre) {
        e.nXvp = (e.nLargPapel - e.nLargVp) / 2;
        e.nYvp = (e.nAltPapel - e.nAltVp) / 2;
    }
    return e;
}

// Three lines (model, paper in mm, resolution in points), with "(nenhum)" and "(indeterminado)"
// when no printer name comes back. The text also serves as the fingerprint LVRFSELPGIMP compares
// to notice printer changes made elsewhere.
std::string cDescricaoImpressora() {
    std::string name;
    int w = 0, h = 0, wmm = 0, hmm = 0;
    bool portrait = true;
    INFOIMP(false, name, w, h, wmm, hmm, portrait);
    std::string s = name.empty() ? std::string("(nenhum)") : name;
    s += "\r\n";
    s += name.empty() ? std::string("(indeterminado)")
                      : std::to_string(wmm) + " x " + std::to_string(hmm) + " mm";
    s += "\r\n";
    s += std::to_string(w) + " x " + std::to_string(h) + " pontos";
    return s;
}

void ATZSELIMP(ROTULO* label) {
    if (label) label->cTexto(cDescricaoImpressora());
}

// Builds pageList for the choice: 1 gives "1-N", 2 the current page, anything else the typed list
// without blanks, which must select at least one page between 1 and N. Each failure tells the
// user, focuses the field and returns false; pageList may already be set by then.
bool LVRFSELPGIMP(int pageCount, int currentPage, int choice, std::string& pageList,
                  ROTULO* printerLabel, CONTROLE* listField, CONTROLE* copiesField,
                  const std::string& typedList, int copies) {
    if (choice == 1) {
        pageList = "1-" + std::to_string(pageCount);
    } else if (choice == 2) {
        pageList = std::to_string(currentPage);
    } else {
        pageList = semBrancos(typedList);
        if (pageList.empty()) {
            INFORMACAO("Informe quais páginas deseja imprimir."_w);
            if (listField) listField->RecebeFoco();
            return false;
        }
        bool any = false;
        for (int p = 1; p <= pageCount && !any; ++p)
            any = LSELPAGINA(p, pageList);
        if (!any) {
            INFORMACAO("Especifique somente números de páginas entre 1 e "_w +
                       std::to_string(pageCount) + ".");
            if (listField) listField->RecebeFoco();
            return false;
        }
    }
    if (copies <= 0) {
        INFORMACAO("Informe quantas cópias de cada página deseja imprimir."_w);
        if (copiesField) copiesField->RecebeFoco();
        return false;
    }
    // A printer description that no longer matches the current one means the setup changed
    // meanwhile: the label is refreshed and false returned, so the user confirms again.
    if (printerLabel) {
        const std::string shown = printerLabel->cTexto();
        const std::string now = cDescricaoImpressora();
        if (shown != now) {
            INFORMACAO("A configuração de impressora foi alterada em outra janela."_w + kQuebra +
                       "Verifique a configuração atualizada antes de continuar."_w);
            printerLabel->cTexto(now);
            return false;
        }
    }
    return true;
}

void LOOPIMPRESSAO(const std::string& title, const std::string& /*folder*/,
                   const std::vector<std::string>& pageFiles, int pageCount,
                   const OpcoesImpressao& options, JANELA* progressDialog, ROTULO* label,
                   MEDIDOR* gauge, BOTAO* cancel) {
    // The dialog can be destroyed while events are processed; the QPointer then clears and stops
    // the loop.
    QPointer<JANELA> dialog = progressDialog;
    auto fecha = [&] {
        if (dialog) dialog->Fim();
    };
    const std::vector<std::pair<int, int>> order =
        ordemImpressao(pageCount, options.cPaginas, options.nCopias, options.lDecrescente);
    if (gauge) {
        gauge->nTotal(static_cast<int>(order.size()));
        gauge->nValor(0);
    }
    // Shared so the cancel action keeps a valid flag for as long as the button holds the action.
    auto parado = std::make_shared<bool>(false);
    if (cancel) cancel->bAcao([parado] { *parado = true; });

    std::string name;
    int W = 0, H = 0, wmm = 0, hmm = 0;
    bool S = true;
    // S is the printer's orientation at the start, and C the one currently set; volta puts S back
    // if C moved away from it.
    INFOIMP(false, name, W, H, wmm, hmm, S);
    if (name.empty()) {
        ALERTA(avisoSemImpressora());
        fecha();
        return;
    }
    bool C = S;
    PrinterDeviceContext* dc = nullptr;
    bool started = false;
    auto volta = [&] {
        if (C != S) W32_PRINTERORIENTATION(S ? 1 : 2);
        C = S;
    };

    for (const auto& [page, copy] : order) {
        if (*parado || !dialog) break;
        if (label) {
            label->cTexto(cRotuloImpressao(page, copy));
            label->Refresca();
        }
        // A page number without a file gets an empty name: LEHEMF leaves zero bounds, no picture
        // is loaded, nothing prints, but the gauge still advances.
        const std::string file = page >= 1 && page <= static_cast<int>(pageFiles.size())
                                     ? pageFiles[static_cast<std::size_t>(page - 1)]
                                     : std::string();
        int l = 0, t = 0, r = 0, b = 0, fl = 0, ft = 0, fr = 0, fb = 0;
        LEHEMF(file, l, t, r, b, fl, ft, fr, fb);
        // EMF bounds are inclusive, hence the + 1.
        const int w = r - l + 1, h = b - t + 1;
        const bool P = paginaEmRetrato(options.nOrientacao, w, h, W, H);
        if (P != C) {
            W32_PRINTERORIENTATION(P ? 1 : 2);
            C = P;
        }
        // The context and the document start only at the first page, after its orientation is set.
        if (!started) {
            dc = W32_PRINTERDC();
            // A job that cannot start (no context, a file that cannot be written) is told.
            if (!dc || W32_STARTDOC(dc, title) <= 0) {
                ALERTA(avisoSemImpressora());
                volta();
                fecha();
                return;
            }
            started = true;
        }
        const HENHMETAFILE picture = W32_GETENHMETAFILE(file);
        if (picture) {
            // A page that cannot start ends the document and the whole job.
            if (W32_STARTPAGE(dc) <= 0) {
                W32_DELETEENHMETAFILE(picture);
                W32_ENDDOC(dc);
                ALERTA(avisoSemImpressora());
                volta();
                fecha();
                return;
            }
            const Enquadramento e = enquadraPagina(P, W, H, w, h, options.lAjusta, options.lCentra);
            // Anisotropic mapping sends the page's extent onto the viewport independently in x and
            // y, which lets fitting stretch the page.
            W32_SETMAPMODE(dc, kMmAnisotropic);
            dc->setBkMode(kTransparent);
            W32_SETVIEWPORTORGEX(dc, e.nXvp, e.nYvp);
            W32_SETVIEWPORTEXTEX(dc, e.nLargVp, e.nAltVp);
            W32_SETWINDOWEXTEX(dc, e.nLargJan, e.nAltJan);
            W32_PLAYENHMETAFILE(dc, picture, l, t, r, b);
            W32_DELETEENHMETAFILE(picture);
            W32_ENDPAGE(dc);
        }
        if (gauge) gauge->nSomaValor(1);
        QCoreApplication::processEvents(); // "Cancelar" acts before the next page
    }
    // Canceled before the first page, no document was started and none is ended.
    if (started) W32_ENDDOC(dc);
    volta();
    fecha();
}

// The progress dialog: a label, a gauge below it and a centred "Cancelar" below that. Its close
// test reads the shared estado, kept alive by the lambda that holds it.
void IMPSELPAGS(const std::string& title, const std::string& folder,
                const std::vector<std::string>& pageFiles, int pageCount,
                const OpcoesImpressao& options, JANELA* owner) {
    struct Estado {
        bool podeFechar = false;
    };
    auto estado = std::make_shared<Estado>();
    int windowState = 1;
    auto* dialog = SWDIALOGO(
        "ProgessoImpressao", "Progresso da impressão"_w, false, false, owner,
        [estado] { return estado->podeFechar; }, windowState);
    auto* label = (new ROTULO)->Cria("Inicializando...", POS_CENTRO, 300, TAM_AUTO, dialog);
    label->InfoPos(POS_ESQUERDA, dialog, 0, POS_TOPO, dialog, 0);
    auto* gauge = (new MEDIDOR)->Cria(0, 1, 300, TAM_AUTO, dialog);
    gauge->InfoPos(POS_ESQUERDA, dialog, 0, POS_ABAIXO, label, 8);
    auto* cancel = (new BOTAO)->Cria("Cancelar", {}, TAM_AUTO, TAM_AUTO, dialog);
    cancel->InfoPos(POS_CENTRO, gauge, 0, POS_ABAIXO, gauge, 8);
    // The delayed callbacks run later and check that the dialog still exists.
    QPointer<JANELA> guard = dialog;
    // One shot, 1000 ms after the dialog shows, so that it is painted before the first page;
    // the loop closes the dialog (the examiner cannot).
    dialog->Abre(true, windowState, [=] {
        if (!guard) return;
        guard->AgendaAcao(1000, [=] {
            if (!guard) return;
            LOOPIMPRESSAO(title, folder, pageFiles, pageCount, options, guard, label, gauge,
                          cancel);
        });
    });
    (void)estado;
}

void SELPAGSIMP(const std::string& title, const std::string& folder,
                const std::vector<std::string>& pageFiles, int currentPage, JANELA* owner,
                bool printDirectly) {
    const int count = static_cast<int>(pageFiles.size());
    // No pages does nothing; the current page is clamped, so 7 with 5 files offers 5.
    if (count == 0) return;
    currentPage = std::clamp(currentPage, 1, count);
    // All pages with OpcoesImpressao's defaults and no dialog.
    if (printDirectly) {
        OpcoesImpressao o;
        o.cPaginas = "1-" + std::to_string(count);
        IMPSELPAGS(title, folder, pageFiles, count, o, owner);
        return;
    }

    // Values bound to the controls and shared with the OK action: all pages, automatic
    // orientation, fitting and centring on, ascending order, one copy.
    struct Campos {
        Value escolha = 1.0;
        Value lista = std::string(40, ' ');
        Value orientacao = 1.0;
        Value ajusta = true;
        Value centra = true;
        Value decrescente = false;
        Value copias = std::string(" 1");
        bool confirmado = false;
        std::string paginas;
    };
    auto c = std::make_shared<Campos>();
    // Filled once the controls exist, so callbacks of controls created earlier can reach them;
    // null until then, hence the checks.
    struct Controles {
        CAIXAEDICAO* lista = nullptr;
        CHECKBOX* centra = nullptr;
    };
    auto ctl = std::make_shared<Controles>();
    int windowState = 1;
    auto* dialog = SWDIALOGO("SelPagsImp", "Imprimir", false, false, owner, {}, windowState);

    // Pages.
    auto* grpPag = SWGRUPO("Páginas a imprimir"_w, false, dialog);
    grpPag->InfoPos(POS_ESQUERDA, dialog, 0, POS_TOPO, dialog, 0);
    auto* radPag = SWRADIO(
        {"Todas ("_w + std::to_string(count) + " no total)",
         "Somente a página atual (página "_w + std::to_string(currentPage) + ")",
         "Páginas selecionadas abaixo (exemplo: 1, 4-6):"_w},
        Array{1.0, 2.0, 3.0}, vinculo(c->escolha),
        [ctl](const Array& args) -> Value {
            // Only the third choice, the typed list, enables the list field and moves focus to it.
            const bool terceira = !args.empty() && args[0].isNumber() && args[0].number() == 3;
            if (ctl->lista) {
                ctl->lista->Habilita(terceira);
                if (terceira) ctl->lista->RecebeFoco();
            }
            return {};
        },
        TAM_AUTO, true, grpPag, "Indique quais páginas deseja imprimir"_w);
    radPag->InfoPos(POS_ESQUERDA, grpPag, 0, POS_TOPO, grpPag, 0);
    auto* lista =
        SWTEXTO(vinculo(c->lista), 1, -10, false, false, grpPag,
                "Informe números de página e/ou intervalos separados por vírgula. Ex: 1, 3, "
                "5-7"_w,
                "Exemplo: 1, 4-6");
    // Blank text: typing starts at the left.
    lista->cTexto(""); // blank: typing starts at the left
    lista->InfoPos(POS_ESQUERDA, grpPag, 0, POS_ABAIXO, radPag, 4);
    lista->InfoTam(TAM_ATEBORDA, 0, 0, 0);
    lista->Desabilita();
    ctl->lista = lista;
    // With one page, "all" and "current" are the same page, so the choice is locked at 1.
    if (count == 1) radPag->Habilita(false);

    // Printer.
    auto* grpImp = SWGRUPO("Impressora", false, dialog);
    grpImp->InfoPos(POS_ESQUERDA, dialog, 0, POS_ABAIXO, grpPag, 8);
    auto* rotulos = (new ROTULO)
                        ->Cria("Modelo: \r\nTamanho do papel: \r\nResolução final: "_w, POS_DIREITA,
                               TAM_AUTO, TAM_AUTO, grpImp);
    rotulos->InfoPos(POS_ESQUERDA, grpImp, 0, POS_TOPO, grpImp, 0);
    auto* descricao =
        (new ROTULO)->Cria(cDescricaoImpressora(), POS_ESQUERDA, -16, TAM_AUTO, grpImp);
    descricao->InfoPos(POS_DEPOIS, rotulos, 4, POS_TOPO, rotulos, 0);
    auto* botImp =
        SWBOTAO("Selecionar e configurar impressora", {}, TAM_AUTO, grpImp,
                "Clique para selecionar e configurar a impressora que deseja empregar durante esta "
                "sessão"_w);
    botImp->InfoPos(POS_ESQUERDA, grpImp, 0, POS_ABAIXO, rotulos, 8);
    QPointer<JANELA> guard = dialog;
    // The guard is checked again because the dialog may be gone once the printer setup returns.
    botImp->bAcao([guard, descricao] {
        if (!guard) return;
        LCONFIGIMP(guard);
        if (guard) ATZSELIMP(descricao);
    });

    // Options, at the right of both groups (either may be the wider one), a group apart.
    dialog->NovoGrupo();
    auto* grpOpc = SWGRUPO("Opções"_w, false, dialog);
    grpOpc->InfoPos(POS_DIREITA, dialog, 0, POS_TOPO, dialog, 0);
    auto* grpOri = SWGRUPO("Orientação do papel"_w, false, grpOpc);
    grpOri->InfoPos(POS_ESQUERDA, grpOpc, 0, POS_TOPO, grpOpc, 0);
    auto* radOri =
        SWRADIO({"Automática normal"_w, "Automática invertida"_w, "Retrato para todas as páginas"_w,
                 "Paisagem para todas as páginas"_w},
                Array{1.0, 2.0, 3.0, 4.0}, vinculo(c->orientacao), {}, TAM_AUTO, true, grpOri,
                "Indique a orientação desejada. Páginas mais largas do que altas "
                "ficam maiores com paisagem."_w);
    radOri->InfoPos(POS_ESQUERDA, grpOri, 0, POS_TOPO, grpOri, 0);
    auto* ajusta = SWCHECKBOX(
        "Ajustar dimensões das páginas às do papel"_w, vinculo(c->ajusta),
        [ctl](const Array& args) -> Value {
            // Fitting fills the paper, and enquadraPagina skips centring then, so centring is
            // enabled only without fitting; it starts disabled because fitting starts on.
            const bool on = !args.empty() && args[0].isLogical() && args[0].logical();
            if (ctl->centra) ctl->centra->Habilita(!on);
            return {};
        },
        TAM_AUTO, grpOpc, "Assinale para deformar páginas para que ocupem o papel inteiro"_w,
        "Deforma páginas para que ocupem o papel inteiro"_w);
    ajusta->InfoPos(POS_ESQUERDA, grpOpc, 0, POS_ABAIXO, grpOri, 8);
    auto* centra = SWCHECKBOX("Centralizar páginas no papel"_w, vinculo(c->centra), {}, TAM_AUTO,
                              grpOpc, "Assinale para imprimir as páginas no centro do papel"_w,
                              "Centraliza imagem no papel"_w);
    centra->InfoPos(POS_ESQUERDA, grpOpc, 0, POS_ABAIXO, ajusta, 4);
    centra->Desabilita();
    ctl->centra = centra;
    auto* decresc =
        SWCHECKBOX("Imprimir páginas em ordem decrescente"_w, vinculo(c->decrescente), {}, TAM_AUTO,
                   grpOpc, "Assinale para imprimir as páginas em ordem decrescente de número"_w,
                   "Inverte ordem de impressão"_w);
    decresc->InfoPos(POS_ESQUERDA, grpOpc, 0, POS_ABAIXO, centra, 4);
    auto* rotCopias = (new ROTULO)->Cria("Cópias"_w, POS_ESQUERDA, TAM_AUTO, TAM_AUTO, grpOpc);
    auto* copias = SWTEXTO(vinculo(c->copias), 2, -2.5, false, false, grpOpc,
                           "Informe quantas cópias de cada página selecionada deseja imprimir"_w,
                           "Cópias de cada página selecionada"_w);
    copias->TamTexto(2);
    copias->InfoPos(POS_DEPOIS, rotCopias, 4, POS_ABAIXO, decresc, 8);
    rotCopias->InfoPos(POS_ESQUERDA, grpOpc, 0, POS_CENTRO, copias, 0);

    // The buttons, below the options.
    dialog->NovoGrupo();
    BOTAO* ok = nullptr;
    BOTAO* cancelar = nullptr;
    SWBOTOKCAN(ok, cancelar, dialog, [=] {
        if (!guard) return;
        // Pulls the controls' values into the bound Values before they are read.
        guard->AtzVariavel();
        const int escolha = c->escolha.isNumber() ? static_cast<int>(c->escolha.number()) : 1;
        const std::string digitada = c->lista.isTextOrMemo() ? c->lista.text() : std::string();
        // The copies value may arrive as text or number; text that is not a number becomes 0 and
        // is refused.
        const std::string textoCopias = c->copias.isTextOrMemo() ? c->copias.text()
                                        : c->copias.isNumber()
                                            ? std::to_string(static_cast<int>(c->copias.number()))
                                            : std::string();
        const int nCopias = std::atoi(semBrancos(textoCopias).c_str());
        std::string paginas;
        // On failure the dialog stays open for the correction.
        if (!LVRFSELPGIMP(count, currentPage, escolha, paginas, descricao, lista, copias, digitada,
                          nCopias))
            return;
        c->paginas = paginas;
        c->confirmado = true;
        guard->Fim();
    });
    dialog->Abre(true, windowState);
    // Options are read once Abre returns; confirmado is set only by an accepted OK, so Cancel or
    // closing prints nothing.
    if (!c->confirmado) return;
    OpcoesImpressao o;
    o.cPaginas = c->paginas;
    // Values of an unexpected type fall back to the defaults, and copies to at least 1.
    o.nOrientacao = c->orientacao.isNumber() ? static_cast<int>(c->orientacao.number()) : 1;
    o.lAjusta = c->ajusta.isLogical() ? c->ajusta.logical() : true;
    o.lCentra = c->centra.isLogical() ? c->centra.logical() : true;
    o.lDecrescente = c->decrescente.isLogical() && c->decrescente.logical();
    const std::string textoCopias = c->copias.isTextOrMemo() ? c->copias.text() : std::string("1");
    o.nCopias = std::max(1, std::atoi(semBrancos(textoCopias).c_str()));
    IMPSELPAGS(title, folder, pageFiles, count, o, owner);
}

} // namespace vorlap
