/*
 * Prints evaluation questionnaires of four kinds, each tied to a question table, an answer table
 * and a dialog code from 3100 to 3130. The questions are read once and split into sections at
 * heading questions. For each examiner the answers are looked up and measured, then drawn page by
 * page with option boxes, observations and, for scored sections, a closing box of mean
 * percentages. GERAFORMAVAL opens the canvas, closes the calling dialog, draws and shows the
 * preview. The dialogs keep per-code state in a static map and refuse a second print while one
 * runs.
 */
#include "reports/formaval.h"

#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/tabelas/basevorlane.h"
#include "data/textos/avcicpergdbf.h"
#include "data/textos/avcicrespdbf.h"
#include "reports/algarismos.h"
#include "reports/canvas.h"
#include "reports/comentariosform.h"
#include "reports/dialogotabela.h"
#include "reports/formularios.h"
#include "reports/preview.h"
#include "support/gdi.h"
#include "support/tempfolders.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "support/valuetext.h"
#include "toolkit/combo.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/radio.h"
#include "toolkit/recursos.h"

#include <QWidget>
#include <algorithm>
#include <map>
#include <memory>

namespace vorlap {

using dados::AreaPropria;
using formularios::vinculoForm;

// --- the core
// --------------------------------------------------------------------------------------

void LeOpcoesFormAval(const std::string& optionsText, const std::string& percentsText,
                      std::vector<std::string>& options, std::vector<double>& percents) {
    // Both lists are cleared first and stay empty when the options text does not evaluate to an
    // array. Value arrays are read from position 1, and a non-text option gives an empty label.
    // When the percents text is not an array at all, every percent is -1.
    options.clear();
    percents.clear();
    const Value o = UVALOREXP(optionsText);
    if (!o.isArray()) return;
    const Value p = UVALOREXP(percentsText);
    for (std::size_t i = 1; i <= o.size(); ++i) {
        options.push_back(o.at(i).isTextOrMemo() ? o.at(i).text() : std::string());
        // A list of percentages shorter than the options gives -1 for the options left over.
        const Value v = p.isArray() ? p.at(i) : Value();
        percents.push_back(v.isNumber() ? v.number() : -1);
    }
}

// Gives the section mean in tenths, rounded half up by doubling: a sum of 1735 over 2 questions
// gives (3470 + 2) / 4 = 868, that is 86.8%. A negative sum, which marks a section with an
// unusable choice, or no questions gives -1.
long long nMediaSecaoAval(long long sumTenths, int questions) {
    if (sumTenths < 0 || questions <= 0) return -1;
    return (2 * sumTenths + questions) / (2 * static_cast<long long>(questions));
}

// -1 prints as dashes; 868 prints as 86.8 followed by %, through CSTRPERC with width 5 and one
// decimal.
std::string cMediaSecaoAval(long long meanTenths) {
    if (meanTenths < 0) return "------";
    return CSTRPERC(static_cast<double>(meanTenths) / 10.0, 5, 1) + "%";
}

// Types 1 to 4 set the name, the file prefix and the question and answer tables. Any other type
// leaves the name empty, which GERAFORMAVAL treats as unknown, and the tables null, which stops
// DesenhaFormAval. Without the system base the name is still set but the tables stay null.
TipoFormAval tipoFormAval(int type) {
    TipoFormAval t;
    const PARMSISTEMA* p = OPARMSIS.get();
    BASEVORLANE* b = OBASESIS;
    switch (type) {
    case 1:
        t.cNome = "Avaliação de Apresentação do "_w + (p ? p->cIniRG : std::string());
        t.cPrefixo = "FormARG";
        if (b) t.oPerg = b->oARGperg.get(), t.oResp = b->oARGresp.get();
        break;
    case 2:
        t.cNome = "Avaliação de Desempenho de "_w + (p ? p->cNomeEX : std::string());
        t.cPrefixo = "FormAEX";
        // Only types 2 and 3 add a mark after the examiner's name in the first-page header.
        t.cAposNome = "  (avaliado)";
        if (b) t.oPerg = b->oAEXperg.get(), t.oResp = b->oAEXresp.get();
        break;
    case 3:
        t.cNome = "Avaliação de Desempenho de "_w + (p ? p->cNomeEXSR : std::string());
        t.cPrefixo = "FormASR";
        t.cAposNome = "  (avaliador)";
        if (b) t.oPerg = b->oASRperg.get(), t.oResp = b->oASRresp.get();
        break;
    case 4:
        t.cNome = "Avaliação do Processo"_w;
        t.cPrefixo = "FormAP";
        if (b) t.oPerg = b->oAPperg.get(), t.oResp = b->oAPresp.get();
        break;
    default:
        break;
    }
    return t;
}

// The inverse of codigoDoTipo, 3100 + 10 × (type − 1); any other code gives 0.
int nTipoFormAval(int code) {
    switch (code) {
    case 3100:
        return 1;
    case 3110:
        return 2;
    case 3120:
        return 3;
    case 3130:
        return 4;
    default:
        return 0;
    }
}

// --- the pages
// ---------------------------------------------------------------------------------------

namespace {

constexpr double kUltimaLinha = 79;  // a block passing it goes to the next page
constexpr double kLinhaEscrita = 78; // a text line passing it goes to the next page

std::string nomeEx() {
    return OPARMSIS ? OPARMSIS->cNomeEX : std::string();
}

// A question as the questions table holds it, read whole.
struct Questao {
    std::string cCodigo;
    // Types 1 and 3 are section headings and type 2 is a choice question with options; for any
    // other type the answer text prints as the observation.
    int nTipo = 0;
    std::string cTexto;
    std::vector<std::string> acOpcoes;
    // One percent per option, -1 where none was given.
    std::vector<double> anPercs;
};

// Reads every record not marked deleted, in the order the work area walks them; an area that fails
// to open gives no questions and so empty forms.
std::vector<Questao> leQuestoes(AVCICPERGDBF& perg) {
    std::vector<Questao> out;
    AreaPropria q(perg, 1);
    if (!q.ok()) return out;
    for (q->goTop(); !q->eof(); q->skip()) {
        if (q->deleted()) continue;
        Questao x;
        x.cCodigo = dados::semBrancosDireita(dados::cCampo(*q, "CODQ"));
        x.nTipo = static_cast<int>(dados::nCampo(*q, "TIPOQ"));
        x.cTexto = dados::cCampo(*q, "TEXTO");
        LeOpcoesFormAval(dados::cCampo(*q, "OPCOES"), dados::cCampo(*q, "PERCS"), x.acOpcoes,
                         x.anPercs);
        out.push_back(std::move(x));
    }
    return out;
}

// A question as it prints for one examiner.
struct QuestaoImpressa {
    std::vector<std::string> linhas;
    std::string cOpcao;
    std::vector<std::string> obs;
    double nAltura = 0;    // the question's lines
    double nAlturaObs = 0; // the observation's lines and their quarters (0 without one)
};

struct Secao {
    std::string cTitulo;
    int nTipo = 0; // 1 scored, 3 unscored, 0 the questions before any heading
    bool lTitulo = false;
    std::vector<QuestaoImpressa> questoes;
    // 2.5 for a heading plus each question's height and observation height; it decides whether the
    // whole section fits on the page.
    double nAltura = 0;
    long long nSoma = 0; // tenths; -1 once a choice question has no option
};

struct Resposta {
    // False when there is no answer table or no record under the candidate, examiner and question
    // key; the question then prints as not found.
    bool achada = false;
    int nOpcao = 0;
    std::string cTexto;
};

Resposta leResposta(table::WorkArea* r, int candidate, int examiner, const std::string& code) {
    Resposta out;
    if (!r || !dados::lBusca(*r, cChaveResposta(candidate, examiner, code))) return out;
    out.achada = true;
    out.nOpcao = static_cast<int>(dados::nCampo(*r, "OPCAO"));
    out.cTexto = dados::cCampoDecripto(*r, "TEXTO");
    return out;
}

// Splits the questions into sections at heading questions and measures every other question for
// one examiner, so drawing needs no further reads. Questions before any heading go into an
// untitled section of type 0.
std::vector<Secao> montaSecoes(IMPRESSORAEMF& c, const std::vector<Questao>& questoes,
                               table::WorkArea* r, int candidate, int examiner) {
    std::vector<Secao> secoes;
    for (const Questao& q : questoes) {
        if (q.nTipo == 1 || q.nTipo == 3) {
            Secao s;
            s.cTitulo = q.cTexto;
            s.nTipo = q.nTipo;
            s.lTitulo = true;
            s.nAltura = 2.5;
            secoes.push_back(std::move(s));
            continue;
        }
        if (secoes.empty()) secoes.emplace_back();
        Secao& s = secoes.back();
        QuestaoImpressa p;
        // Questions wrap at 90 columns to leave room for the option box from column 93;
        // observations wrap at the full 120.
        p.linhas = c.acLinTexto(q.cCodigo + " - " + q.cTexto, 90.0);
        if (p.linhas.empty()) p.linhas.emplace_back();
        // A one-line question is 2 high, with its text half a line down; n lines take n + 0.5, so
        // 3 lines give 3.5.
        p.nAltura = p.linhas.size() >= 2 ? static_cast<double>(p.linhas.size()) + 0.5 : 2;
        const Resposta a = leResposta(r, candidate, examiner, q.cCodigo);
        std::string obs;
        double perc = 0;
        // A missing answer shows a note in the option box and keeps perc at 0, so it does not mark
        // the section sum as -1.
        if (!a.achada) {
            p.cOpcao = "(parecer não localizado)"_w;
        } else if (q.nTipo == 2) {
            if (a.nOpcao >= 1 && a.nOpcao <= static_cast<int>(q.acOpcoes.size())) {
                p.cOpcao = q.acOpcoes[static_cast<std::size_t>(a.nOpcao - 1)];
                perc = q.anPercs[static_cast<std::size_t>(a.nOpcao - 1)];
            } else {
                perc = -1;
            }
            if (!a.cTexto.empty()) obs = "Obs: " + a.cTexto;
        } else {
            obs = a.cTexto;
        }
        if (!obs.empty()) {
            p.obs = c.acLinTexto(obs, 120.0);
            if (!p.obs.empty()) p.nAlturaObs = static_cast<double>(p.obs.size()) + 0.5;
        }
        // Once -1, the sum stays -1 for the rest of the section; otherwise the option's percent is
        // added in tenths through nDecimosDe.
        if (s.nSoma >= 0) s.nSoma = perc < 0 ? -1 : s.nSoma + nDecimosDe(perc);
        s.nAltura += p.nAltura + p.nAlturaObs;
        s.questoes.push_back(std::move(p));
    }
    return secoes;
}

} // namespace

void FORMAVALPAG(IMPRESSORAEMF& c, const std::string& formName, double& line, int& page,
                 int candidate, int examiner, const std::string& afterName) {
    (void)candidate;
    if (c.hDCemf) {
        c.TextoAlin(80, 1, 120, 1, "Continua...");
        c.FimPagina();
    }
    c.NovaPagina();
    ++page;
    c.Texto(2, 1, cNomeAvaliacaoForm());
    c.LinhaHor(3.25);
    // Only an examiner's first page carries the form name and the examiner's number and protected
    // name, so text starts at 7.5 there and at 3.5 on later pages.
    if (page == 1) {
        c.TextoAlin(4, 1, 120, 2, "Formulário de "_w + formName);
        const std::string nome = OBASESIS && OBASESIS->oExam
                                     ? dados::semBrancosDireita(OBASESIS->oExam->cNomeEx(examiner))
                                     : std::string();
        c.TextoAlin(5.5, 1, 120, 2,
                    nomeEx() + " " + CZEROSESQ(examiner, 5) + " - " +
                        CSTRINGPROTEGIDA(examiner, nome) + afterName);
        c.LinhaHor(7.25);
        line = 7.5;
    } else {
        line = 3.5;
    }
    // The bottom rule at 80 bounds the text area; kUltimaLinha and kLinhaEscrita keep the content
    // above it.
    c.LinhaHor(80);
}

void DesenhaFormAval(IMPRESSORAEMF& c, int type, const std::vector<int>& candidates,
                     const std::vector<int>& examiners) {
    const TipoFormAval t = tipoFormAval(type);
    if (!t.oPerg) return;
    // The questions once; each examiner's answers read whole, one record at a time.
    const std::vector<Questao> questoes = leQuestoes(*t.oPerg);
    // The answers come from one work area opened here; if it fails to open, every question prints
    // as not found.
    std::unique_ptr<AreaPropria> resp;
    if (t.oResp) {
        resp = std::make_unique<AreaPropria>(*t.oResp, 1);
        if (!resp->ok()) resp.reset();
    }
    const CanetaPtr solida = CANETAWIN32::Cria(kPenSolid, 0, 0, true);
    const CanetaPtr pontilhada = CANETAWIN32::Cria(kPenDot, 0, 0, true);
    // The examiner at each position is paired with the candidate at the same position, or with the
    // system's candidate when candidates is shorter. Each examiner starts at page 0 and ends their
    // own last page, so each set opens with the first-page header.
    for (std::size_t k = 0; k < examiners.size(); ++k) {
        const int ex = examiners[k];
        const int cand = k < candidates.size() ? candidates[k] : NCANDSIS;
        const std::vector<Secao> secoes =
            montaSecoes(c, questoes, resp ? &**resp : nullptr, cand, ex);
        double line = 80;
        int page = 0;
        int questoesNaPagina = 0;
        auto pagina = [&] {
            FORMAVALPAG(c, t.cNome, line, page, cand, ex, t.cAposNome);
            questoesNaPagina = 0;
        };
        std::vector<std::pair<std::string, long long>> medias;
        for (const Secao& s : secoes) {
            // A page that holds no question yet keeps the section: changing page would only
            // leave it blank.
            if (page == 0 || (line + s.nAltura > kUltimaLinha && questoesNaPagina > 0)) pagina();
            if (s.lTitulo) {
                // The heading band runs from line + 1 to line + 2.5 across the page, the 2.5 that
                // montaSecoes counted.
                c.CaixaCheia(line + 1, 1, line + 2.5, 121);
                c.LinhaHor(line + 1, std::nullopt, std::nullopt, solida);
                c.TextoAlin(line + 1.25, 1, 120, 2, s.cTitulo);
                line += 2.5;
            }
            for (std::size_t i = 0; i < s.questoes.size(); ++i) {
                const QuestaoImpressa& q = s.questoes[i];
                // A question moves whole to the next page only if the page already holds one; a
                // question taller than a page starts where it is and breaks line by line below.
                if (line + q.nAltura + q.nAlturaObs > kUltimaLinha && questoesNaPagina > 0)
                    pagina();
                const double inicio = line;
                // The option box beside the question when all its lines fit on the page.
                if (s.nTipo == 1 && inicio + q.nAltura <= 80) {
                    const double meio = inicio + q.nAltura / 2;
                    c.CaixaCheia(meio - 0.75, 93, meio + 0.75, 121);
                    c.Caixa(meio - 0.75, 93, meio + 0.75, 121, pontilhada);
                    c.TextoAlin(meio - 0.5, 93, 28, 2, q.cOpcao);
                }
                // Multi-line text starts a quarter line down; a single line starts half a line
                // down, which centres it in its height of 2.
                double y = line + (q.linhas.size() >= 2 ? 0.25 : 0.5);
                bool quebrou = false;
                for (const std::string& l : q.linhas) {
                    // A question longer than a page goes on on the next.
                    if (y > kLinhaEscrita) {
                        pagina();
                        y = line;
                        quebrou = true;
                    }
                    c.Texto(y, 1, l);
                    y += 1;
                }
                // After a break the measured height no longer applies, so the next line follows
                // the last printed one with half a line of space.
                line = quebrou ? y + 0.5 : inicio + q.nAltura;
                if (!q.obs.empty()) {
                    // Observations start a quarter line below the question and end with another
                    // quarter, the 0.5 added to their height; they also break line by line.
                    y = line + 0.25;
                    for (const std::string& l : q.obs) {
                        if (y > kLinhaEscrita) {
                            pagina();
                            y = line;
                        }
                        c.Texto(y, 1, l);
                        y += 1;
                    }
                    line = y + 0.25;
                }
                // Counted after any break, so a question that spilled over counts for the new
                // page.
                ++questoesNaPagina;
                // The rule under a section's last question is solid; the others are dotted.
                c.LinhaHor(line, std::nullopt, std::nullopt,
                           i + 1 == s.questoes.size() ? solida : pontilhada);
            }
            // Only scored sections get a mean; unscored sections and the untitled section of type
            // 0 do not.
            if (s.nTipo == 1)
                medias.push_back(
                    {s.cTitulo, nMediaSecaoAval(s.nSoma, static_cast<int>(s.questoes.size()))});
        }
        if (!medias.empty()) {
            // One band for the Totais heading and one per mean, each 1.5 high: three scored
            // sections give 6 lines.
            const double altura = static_cast<double>(medias.size() + 1) * 1.5;
            // The box moves to a new page when it does not fit with the line of space above it,
            // even on a page without questions.
            if (page == 0 || line + 1 + altura > kUltimaLinha) pagina();
            line += 1;
            c.CaixaCheia(line, 21, line + 1.5, 101);
            c.Caixa(line, 21, line + altura, 101, solida);
            c.TextoAlin(line + 0.25, 21, 80, 2, "Totais");
            for (std::size_t i = 0; i < medias.size(); ++i) {
                const double y = line + 1.5 * static_cast<double>(i + 1) + 0.25;
                c.TextoTruncado(y, 22, 70, 0, medias[i].first);
                c.TextoAlin(y, 93, 7, 1, cMediaSecaoAval(medias[i].second));
            }
            line += altura;
        }
        // An examiner with no sections and no means opens no page and ends none.
        if (page > 0) c.FimPagina();
    }
}

// --- the dialogs and the road --------------------------------------------------------------------

namespace {

// The state of one evaluation dialog; its close handler resets it to this default.
struct DialogoAval {
    CAIXADIALOGOVORLANE* dlg = nullptr;
    BOTAO* imprimir = nullptr;
    COMBOBOX* exam = nullptr;
    bool imprimindo = false;
    // The colleagues listed when the dialog opened, printed in full when the choice is all.
    std::vector<int> lista;
    std::shared_ptr<Value> vVisualiza, vEscolha, vExam;
};

// Holds one entry per dialog code. A lookup creates an empty entry, so a null dlg means no dialog
// of that code is open.
DialogoAval& estado(int code) {
    static std::map<int, DialogoAval> d;
    return d[code];
}

int codigoDoTipo(int type) {
    return 3100 + 10 * (type - 1);
}

// Closes the dialog only if it is the one registered for the code. imprimindo is cleared first
// because the close handler refuses to close while it is set.
void fechaDialogo(int code, CAIXADIALOGOVORLANE* dialog) {
    DialogoAval& d = estado(code);
    if (!dialog || d.dlg != dialog) return;
    d.imprimindo = false;
    dialog->lFim();
}

// No second print runs while one is under way; the button is disabled meanwhile and re-enabled
// only if the dialog survived. Code 3110 prints the chosen examiner or all colleagues; every other
// code prints the current candidate for the evaluating examiner.
void imprimeDoDialogo(int code) {
    DialogoAval& d = estado(code);
    if (!d.dlg || d.imprimindo) return;
    d.dlg->AtzVariavel();
    d.imprimindo = true;
    if (d.imprimir) d.imprimir->Desabilita();
    CAIXADIALOGOVORLANE* dlg = d.dlg;
    const bool preview = d.vVisualiza->logical();
    if (code == 3110) {
        IMPFORMAEX(static_cast<int>(d.vEscolha->number()), static_cast<int>(d.vExam->number()),
                   d.lista, preview, dlg);
    } else {
        GERAFORMAVAL(nTipoFormAval(code), {NCANDSIS}, {nExaminadorAval()}, preview, dlg);
    }
    DialogoAval& depois = estado(code);
    if (depois.dlg) {
        depois.imprimindo = false;
        if (depois.imprimir) depois.imprimir->Habilita();
    }
}

// The dialog of a code: `top` builds what stands above the preview box (null: nothing).
void abreDialogo(int code, const std::string& id, const std::string& caption,
                 const std::function<CONTROLE*(CAIXADIALOGOVORLANE*, DialogoAval&)>& top) {
    // The preview flag starts checked. `top` runs inside this call, before the footer is built,
    // and the footer sits under the control it returns.
    DialogoAval& d = estado(code);
    d.vVisualiza = std::make_shared<Value>(true);
    int state = 1;
    d.dlg = SWDIALOGOFORM(
        id, caption,
        [code] {
            DialogoAval& e = estado(code);
            if (e.imprimindo) return false;
            e = DialogoAval{};
            return true;
        },
        state);
    CAIXADIALOGOVORLANE* dlg = d.dlg;
    CONTROLE* acima = top ? top(dlg, d) : nullptr;
    d.imprimir = formularios::RodapeDialogoForm(dlg, acima, 8, d.vVisualiza,
                                                [code] { imprimeDoDialogo(code); });
    dlg->Abre(false, state);
}

} // namespace

bool GERAFORMAVAL(int type, const std::vector<int>& candidates, const std::vector<int>& examiners,
                  bool preview, CAIXADIALOGOVORLANE* dialog) {
    // Returns false without printing for a type with no name; otherwise it returns true only when
    // at least one page was drawn.
    const TipoFormAval t = tipoFormAval(type);
    if (t.cNome.empty()) return false;
    // Held from "Imprimir" to the canvas's end, whatever happens to the dialog meanwhile.
    ImpressaoEmCurso emCurso;
    std::string pasta;
    std::string titulo = t.cNome;
    // The canvas is 120 columns by 80 lines, the grid the page layout uses; pasta and titulo go on
    // to VISUAIMP.
    std::unique_ptr<IMPRESSORAEMF> canvas = SWIMPWMF(pasta, titulo, t.cPrefixo, 120, 80, true);
    if (!canvas) return false; // the folder function has told the examiner
    // The dialog closes only once the canvas exists, so a failed canvas leaves it open.
    fechaDialogo(codigoDoTipo(type), dialog);
    {
        JANELA* aguarde = SWJANAGUARDE(nullptr, "Preparando páginas do impresso..."_w, 5);
        DesenhaFormAval(*canvas, type, candidates, examiners);
        if (aguarde) aguarde->Fim();
    }
    canvas->Fim();
    // The page count is read after Fim, and the canvas is released before the preview is shown.
    const bool paginas = canvas->nPaginas() > 0;
    canvas.reset();
    // A questionnaire without questions goes to the preview all the same, which says so.
    VISUAIMP(pasta, titulo, !preview, true);
    return paginas;
}

// Every examiner in the register except the one doing the evaluation; the list is empty without
// the register.
std::vector<int> anColegasFormAval() {
    std::vector<int> out;
    if (!OBASESIS || !OBASESIS->oExam) return out;
    std::vector<int> numeros;
    std::vector<std::string> textos;
    OBASESIS->oExam->Examinadores(numeros, textos);
    const int proprio = nExaminadorAval();
    for (int n : numeros)
        if (n != proprio) out.push_back(n);
    return out;
}

bool IMPFORMAEX(int choice, int examiner, const std::vector<int>& list, bool preview,
                CAIXADIALOGOVORLANE* dialog) {
    // Choice 1 prints the given examiner alone, and any other choice prints the whole list. An
    // empty list prints nothing and returns false. Every examiner is paired with the system's
    // candidate.
    std::vector<int> exs = choice == 1 ? std::vector<int>{examiner} : list;
    if (exs.empty()) return false;
    const std::vector<int> cands(exs.size(), NCANDSIS);
    return GERAFORMAVAL(2, cands, exs, preview, dialog);
}

// Code 3110 is refused here because FORMAVEX opens that dialog with its examiner choice, and
// unknown codes give type 0. ids is indexed by type − 1, so its empty second entry is never used.
void FORMAVAL(int code) {
    const int type = nTipoFormAval(code);
    if (type == 0 || type == 2) return;
    if (CAIXADIALOGOVORLANE* dlg = estado(code).dlg) {
        dlg->Traz();
        return;
    }
    const std::string ids[] = {"FormularioARG", "", "FormularioASR", "FormularioAP"};
    std::string caption;
    // Type 4 falls to the default caption.
    switch (type) {
    case 1:
        caption = "Impressão de Avaliação de Apresentação do "_w +
                  (OPARMSIS ? OPARMSIS->cIniRG : std::string());
        break;
    case 3:
        caption = "Impressão de Avaliação de Desempenho de "_w +
                  (OPARMSIS ? OPARMSIS->cNomeEXSR : std::string());
        break;
    default:
        caption = "Impressão de Avaliação do Processo"_w;
        break;
    }
    abreDialogo(code, ids[type - 1], caption, {});
}

// Without colleagues to evaluate, a message is shown and no dialog opens. A given examiner found
// in the list preselects the single-examiner choice with that examiner; otherwise the choice is
// all, with the first colleague preset in the combo.
void FORMAVEX(std::optional<int> examiner) {
    if (CAIXADIALOGOVORLANE* dlg = estado(3110).dlg) {
        dlg->Traz();
        return;
    }
    const std::vector<int> lista = anColegasFormAval();
    const std::string ex = nomeEx();
    if (lista.empty()) {
        INFORMACAO("Não existe nenhum outro "_w + ex + " na equipe para ser avaliado!");
        return;
    }
    const bool naLista =
        examiner && std::find(lista.begin(), lista.end(), *examiner) != lista.end();
    const std::string exs = CTRADUZTOKEN("Examinadores");
    abreDialogo(
        3110, "FormularioAEX", "Impressão de Avaliação de Desempenho de "_w + ex,
        [&](CAIXADIALOGOVORLANE* dlg, DialogoAval& d) -> CONTROLE* {
            d.lista = lista;
            d.vEscolha = std::make_shared<Value>(naLista ? 1.0 : 2.0);
            d.vExam = std::make_shared<Value>(static_cast<double>(naLista ? *examiner : lista[0]));
            CAIXAGRUPO* g = SWGRUPO("Imprimir Avaliação de Desempenho para..."_w, true, dlg);
            g->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
            RADIOMENU* r = SWRADIO(
                {"... " + ex + " específico:"_w, "... todos os " + exs},
                Array{Value(1.0), Value(2.0)}, vinculoForm(d.vEscolha),
                [](const Array&) {
                    DialogoAval& e = estado(3110);
                    if (e.exam && e.vEscolha) e.exam->Habilita(e.vEscolha->number() == 1);
                    return Value();
                },
                TAM_AUTO, true, g,
                "Indique para quais " + exs + " deseja imprimir a Avaliação de Desempenho"_w);
            r->InfoPos(POS_ESQUERDA, g, 0, POS_TOPO, g, 0);
            // The examiners as the register words them, the evaluation's own left out.
            std::vector<int> numeros;
            std::vector<std::string> textos;
            if (OBASESIS && OBASESIS->oExam) OBASESIS->oExam->Examinadores(numeros, textos);
            std::vector<std::string> mostrados;
            Array valores;
            for (std::size_t i = 0; i < numeros.size(); ++i) {
                // Register order is kept, and entries beyond the text list show the zero-padded
                // number.
                if (std::find(lista.begin(), lista.end(), numeros[i]) == lista.end()) continue;
                mostrados.push_back(i < textos.size() ? textos[i] : CZEROSESQ(numeros[i], 5));
                valores.emplace_back(static_cast<double>(numeros[i]));
            }
            d.exam = SWCOMBOBOX(mostrados, valores, vinculoForm(d.vExam), TAM_AUTO, {}, g,
                                "Selecione o "_w + ex +
                                    " para o qual deseja imprimir a Avaliação de Desempenho"_w);
            // Right of the buttons, level with the first.
            d.exam->InfoPos(POS_DEPOIS, r, 6, POS_TOPO, r, 0);
            // Matches the initial choice: the combo is enabled only when choice 1 was preselected.
            d.exam->Habilita(naLista);
            return g;
        });
}

// Null when no dialog of the code is open; the lookup creates an entry for the code the first
// time.
CAIXADIALOGOVORLANE* dialogoFormAval(int code) {
    return estado(code).dlg;
}

} // namespace vorlap
