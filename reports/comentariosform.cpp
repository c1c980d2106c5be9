#include "reports/comentariosform.h"

#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/comentarios/comrexdbf.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/ponitemdbf.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "platform/expr/expr.h"
#include "platform/table/workarea.h"
#include "reports/canvas.h"
#include "reports/consultasform.h"
#include "reports/dialogotabela.h"
#include "reports/formularios.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "support/valuetext.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"
#include "toolkit/radio.h"

#include <map>
#include <set>

namespace vorlap::formularios {

// The global OSISPON wins; otherwise the one held by the comment base of OBASESIS is used. Null
// when neither exists, so every caller checks the result.
SISPON* sisPonForm() {
    if (OSISPON) return OSISPON.get();
    if (OBASESIS && OBASESIS->oComRex) return OBASESIS->oComRex->oSisPon;
    return nullptr;
}

// Gives an empty Value when there is no context or the field is absent; a position of 0 or less
// counts as absent.
Value campoFiltroForm(expr::Context* ctx, std::string_view name) {
    if (!ctx) return Value();
    const int pos = ctx->fieldPos(name);
    return pos > 0 ? ctx->fieldGet(pos) : Value();
}

// Registers `name` once per process, and the static set makes any later call with the same name do
// nothing, even with another filter or test. The lambda holds `filter` by reference, so the filter
// must outlive the registration. The registered function fails on a wrong argument count and
// otherwise yields true only when the filter passes and then the test passes; the test is skipped
// when the filter fails.
void RegistraFiltroForm(const std::string& name, int arguments, const FiltroItensForm& filter,
                        bool (*test)(expr::Context* ctx, const Array& args)) {
    static std::set<std::string> registradas;
    if (!registradas.insert(name).second) return;
    registerDataFunctions();
    const std::string erro =
        name + (arguments == 0 ? "() takes no argument" : "() takes one argument");
    expr::registerFunction(
        name,
        [arguments, &filter, test, erro](const Array& a, expr::Context* ctx) -> Result<Value> {
            if (static_cast<int>(a.size()) != arguments) return Error{erro};
            return Value(filter.lPassa(ctx) && test(ctx, a));
        });
}

void FiltroItensForm::Guarda(int candidate, int levels, const std::string& items) {
    candidato = candidate;
    niveis = levels;
    itens = items;
}

// A record passes only when NUMCAND equals the stored candidate, the level mask (0 meaning any
// level) shares a bit with the code's plan, and the code is among the selected items. For example,
// niveis 1 with nPlanoCrit giving 2 yields 1 & 2 = 0, so the record is rejected. Without criteria
// nothing passes.
bool FiltroItensForm::lPassa(expr::Context* ctx) const {
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    if (!crit) return false;
    const Value cand = campoFiltroForm(ctx, "NUMCAND");
    if (!cand.isNumber() || static_cast<int>(cand.number()) != candidato) return false;
    const std::string code = dados::semBrancosDireita(campoFiltroForm(ctx, "CODCRIT").text());
    if (niveis != 0 && (crit->nPlanoCrit(code) & niveis) == 0) return false;
    return crit->lCodCritSel(code, itens);
}

// Empty when no criteria are loaded.
std::string cNomeItemForm(const std::string& item) {
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    return crit ? dados::semBrancosDireita(cNomeCritForm(*crit, item)) : std::string();
}

// Maps each blank-trimmed code to its index in criteria order; emplace keeps the first index when
// a code repeats. The map sits behind a shared_ptr, so copies of this functor share it.
PosicaoItensForm::PosicaoItensForm()
    : pos_(std::make_shared<std::map<std::string, std::size_t>>()) {
    if (CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr) {
        const std::vector<std::string> itens = crit->acCodCrit(0, -1);
        for (std::size_t i = 0; i < itens.size(); ++i)
            pos_->emplace(dados::semBrancos(itens[i]), i);
    }
}

// Unknown items get the map's size, which puts them after every known one: with 3 known codes, an
// unknown item gets 3.
std::size_t PosicaoItensForm::operator()(const std::string& item) const {
    const auto it = pos_->find(item);
    return it == pos_->end() ? pos_->size() : it->second;
}

void MolduraForm(IMPRESSORAEMF& c, const std::string& form, const std::string& title,
                 const std::string& label, const std::string& item,
                 const std::optional<std::string>& line4) {
    c.NovaPagina();
    CabecalhoForm(c, form, title);
    if (line4) c.TextoAlin(4, 1, c.nCols, 1, *line4);
    c.Texto(6, 1, label + ": " + item + " " + cNomeItemForm(item));
    RodapeForm(c, 80, true);
}

// Draws vertical rules from 7.5 to 80 at the gaps between the header cells of CabecalhoGrupoPFOM
// (columns 1–5, 7–11 and 13–16, text from 18). Returns the first line after that header.
double ColunasPorSinalForm(IMPRESSORAEMF& c, int sign, const std::string& second,
                           const std::string& third) {
    for (double col : {6.5, 12.5, 17.5})
        c.Linha(7.5, col, 80, col);
    return CabecalhoGrupoPFOM(c, 7, sign, second, third);
}

double CabTopicoForm(IMPRESSORAEMF& c, double line, const std::string& topic) {
    line += 0.5;
    c.Texto(line, 1,
            CTRADUZTOKEN("Topico") + ": " + dados::semBrancos(topic) + " " + cNomeItemForm(topic));
    return line + 1;
}

double CabRequisitoForm(IMPRESSORAEMF& c, double line, const std::string& topic, int requirement) {
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    std::vector<int> classes;
    std::vector<std::string> texts;
    if (crit) InfoReqsCritForm(*crit, topic, classes, texts);
    line += 0.5;
    std::string t = "???";
    if (requirement >= 1 && static_cast<std::size_t>(requirement) <= texts.size() &&
        static_cast<std::size_t>(requirement) <= classes.size())
        t = CRITDBF::cPrefixoReq(classes[static_cast<std::size_t>(requirement - 1)]) + " " +
            texts[static_cast<std::size_t>(requirement - 1)];
    c.Texto(line, 3, t);
    return line + 1;
}

void PontuacaoRodapeForm(IMPRESSORAEMF& c, const std::string& item, bool found, double score,
                         std::string detail, const std::string& label,
                         const std::function<void()>& statisticsHead) {
    SISPON* sp = sisPonForm();
    // No score record: the text of no score, never the zero of a record read past the end.
    if (!found) detail = sp ? sp->cDetPonVazio(1, item) : std::string();
    // The statistics pages end the open page and leave their last page open, so the score line
    // below lands on that last statistics page. When the item is not of statistics type, nothing
    // happens and the line stays on the current page.
    if (found) PaginasEstatRo(c, item, detail, statisticsHead);
    c.TextoAlin(80, 1, c.nCols, 1,
                label + (sp ? sp->cTxtPercDet(1, item, score, detail) : std::string()));
}

// The seek key is the candidate number in 4 characters followed by the item padded to 7. `read`
// runs only on a hit, inside this function's own work area, and false means no record or no table.
bool lPonItemForm(const std::string& item,
                  const std::function<void(PONITEMDBF& table, dados::AreaPropria& area)>& read) {
    if (!OBASESIS || !OBASESIS->oPonItem) return false;
    PONITEMDBF& t = *OBASESIS->oPonItem;
    dados::AreaPropria a(t, 1);
    if (!a.ok() || !dados::lBusca(*a, dados::cStrN(NCANDSIS, 4) + dados::cPad(item, 7)))
        return false;
    read(t, a);
    return true;
}

// Signs 1–2 give group 1 (strengths), 3–4 give group 2 (opportunities), 5 gives group 3 (not
// applicable), and any other value gives 0, which has no header text.
int nGrupoPFOM(int sign) {
    if (sign == 1 || sign == 2) return 1;
    if (sign == 3 || sign == 4) return 2;
    if (sign == 5) return 3;
    return 0;
}

// Taken from the area's buffer, which holds the record as it was when the area reached it.
Value RegistroLido::campo(std::string_view name) const {
    return a_.bufferedField(a_.fieldPos(name));
}

std::string RegistroLido::cDecripto(std::string_view name) const {
    return CDECRIPTO(c(name));
}

// Clears `out` first, so a failure (no key for the order, no work area, or no temporary index)
// returns false with an empty list. Records come back in the temporary index's order under
// `condition`.
bool lLeComentarios(SHAREDDBF& table, const std::string& orderName, const std::string& condition,
                    bool withPoints,
                    const std::function<std::string(const ComentarioForm&)>& suffix,
                    std::vector<ComentarioForm>& out) {
    out.clear();
    const std::string key = table.cChaveOrdem(orderName);
    if (key.empty()) return false;
    dados::AreaPropria a(table, 1);
    if (!a.ok()) return false;
    if (!table.NtxTemp(a.numero(), key, condition)) return false;
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    SISPON* sp = sisPonForm();
    const std::string npv = OPARMSIS ? OPARMSIS->cIniNPV : std::string();
    const bool hasSit = a->fieldPos("SITDEP") > 0;
    // A CODRA column marks a report table: the code then comes from CODRA, and the null flag and
    // NUMCODREX are read as well.
    const bool report = a->fieldPos("CODRA") > 0;
    for (a->goTop(); !a->eof(); a->skip()) {
        // Every column of the record is read here, at once, as the area read the record when
        // it reached it: another copy rewriting it later changes nothing of what this one
        // prints.
        const RegistroLido r(*a);
        ComentarioForm c;
        // The topic is the stored code, the item is its parent code, and the subcode is the
        // trimmed sub-part shown in the sign layout.
        c.cTopico = dados::semBrancosDireita(r.c("CODCRIT"));
        c.cItem = crit ? crit->cSuperCodCrit(c.cTopico) : c.cTopico;
        c.cSubCod = CTRIMSUBCOD(crit ? crit->cSubCodCrit(c.cTopico) : std::string());
        c.cCodigo = r.c(report ? "CODRA" : "CODREX");
        if (report) {
            c.lNulo = r.l("IGNRA");
            c.cNumCodRex = dados::semBrancosDireita(r.c("NUMCODREX"));
        }
        c.nPFOM = static_cast<int>(r.n("PFOM"));
        c.nIndReq = static_cast<int>(r.n("INDREQ"));
        c.nExaminador = static_cast<int>(r.n("NUMEX"));
        // Tables without SITDEP give 0.
        c.nSitDep = hasSit ? static_cast<int>(r.n("SITDEP")) : 0;
        c.lVV = r.l("CVV");
        const bool destaque = r.l("DESTAQUE");
        const std::string texto = r.cDecripto("TEXTO");
        const std::string atrib = dados::semBrancosDireita(r.c("ATRIB"));
        const std::string tpv = withPoints ? CTRIMCRLF(r.cDecripto("TPV")) : "";
        // The suffix is added after the SISPON wording, and the notes text comes last on its own
        // line, labelled with the configured name.
        c.cTexto = sp ? sp->cTextoCom(c.cItem, texto, atrib, destaque) : texto;
        if (suffix) c.cTexto += suffix(c);
        if (!tpv.empty()) c.cTexto += "\r\n" + npv + ": " + tpv;
        out.push_back(std::move(c));
    }
    return true;
}

double EscreveLinhas(IMPRESSORAEMF& canvas, double line, double column,
                     const std::vector<std::string>& lines, bool cut, double lastLine) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (line > lastLine) break;
        if (cut && i + 1 < lines.size() && line + 1 > lastLine) {
            canvas.Texto(line, column, cTruncadoForm());
            return line + 1;
        }
        canvas.Texto(line, column, lines[i]);
        line += 1;
    }
    return line;
}

double CabecalhoGrupoPFOM(IMPRESSORAEMF& c, double line, int sign, const std::string& second,
                          const std::string& third) {
    std::string s, t;
    switch (nGrupoPFOM(sign)) {
    case 1:
        s = "+/++", t = "PONTOS FORTES";
        break;
    case 2:
        s = "-/--", t = "OPORTUNIDADES PARA MELHORIA";
        break;
    case 3:
        s = "NA", t = "NÃO APLICÁVEIS"_w;
        break;
    default:
        break;
    }
    c.LinhaHor(line + 0.5);
    line += 1;
    c.TextoAlin(line, 1, 5, 2, s);
    c.TextoAlin(line, 7, 5, 2, second);
    c.TextoAlin(line, 13, 4, 2, third);
    c.Texto(line, 18, t);
    return line + 2;
}

// One checkbox per level, stacked. The first goes 6 below `above`, or at the top of the group when
// there is none, and the second goes 2 below the first. The first checkbox is returned.
CHECKBOX* CaixasNiveisForm(const CRITDBF& crit, CONTINENTE* g, CONTROLE* above,
                           const std::shared_ptr<Value>& level1,
                           const std::shared_ptr<Value>& level2) {
    CHECKBOX* primeira = nullptr;
    CONTROLE* anterior = above;
    for (int nivel : {1, 2}) {
        const std::string nome = crit.cNomeNivel(0, nivel, true);
        CHECKBOX* cb = SWCHECKBOX(
            "... comentários de "_w + nome, vinculoForm(nivel == 1 ? level1 : level2), {}, TAM_AUTO,
            g, "Assinale para incluir comentários de "_w + nome + " no formulário"_w);
        if (anterior)
            cb->InfoPos(POS_ESQUERDA, g, 0, POS_ABAIXO, anterior, nivel == 1 ? 6 : 2);
        else
            cb->InfoPos(POS_ESQUERDA, g, 0, POS_TOPO, g, 0);
        if (!primeira) primeira = cb;
        anterior = cb;
    }
    return primeira;
}

// Each control is placed below the previous one, with `acima` tracking the lowest control so far.
// The grouping radio stores 1 for by-requirement and 2 for by-sign. The highlight and null
// checkboxes appear only when their variables are given. Returns the print button.
BOTAO* FinalDialogoForm(CAIXADIALOGOVORLANE* dlg, CONTROLE* acima,
                        const std::shared_ptr<Value>& grouping,
                        const std::shared_ptr<Value>& withPoints,
                        const std::shared_ptr<Value>& bestOnly,
                        const std::shared_ptr<Value>& preview, std::function<void()> print,
                        const std::shared_ptr<Value>& withNull) {
    const std::string npv = OPARMSIS ? OPARMSIS->cIniNPV : std::string();
    CAIXAGRUPO* ga = SWGRUPO("Agrupar comentários..."_w, true, dlg);
    ga->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, acima, 8);
    RADIOMENU* agrupa = SWRADIO({"... por Requisito de "_w + CTRADUZTOKEN("subitem"),
                                 "... em Pontos Fortes e Oportunidades para Melhoria"},
                                Array{Value(1.0), Value(2.0)}, vinculoForm(grouping), {}, TAM_AUTO,
                                true, ga, "Indique o formato desejado");
    agrupa->InfoPos(POS_ESQUERDA, ga, 0, POS_TOPO, ga, 0);
    CHECKBOX* tpv = SWCHECKBOX("Incluir "_w + npv + "s", vinculoForm(withPoints), {}, TAM_AUTO, dlg,
                               "Assinale para imprimir também as "_w + npv + "s dos comentários"_w);
    tpv->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, ga, 8);
    acima = tpv;
    // When highlights are off, CaixaDestaqueForm gives back the control it was passed, so the
    // chain continues unchanged.
    if (bestOnly) acima = CaixaDestaqueForm(dlg, acima, 4, bestOnly);
    if (withNull) {
        CHECKBOX* nulos =
            SWCHECKBOX("Imprimir também comentários marcados como 'Nulos'"_w, vinculoForm(withNull),
                       {}, TAM_AUTO, dlg,
                       "Assinale para incluir comentários marcados como 'Nulos' no formulário"_w);
        nulos->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, acima, 4);
        acima = nulos;
    }
    return RodapeDialogoForm(dlg, acima, 4, preview, std::move(print));
}

CONTROLE* CaixaDestaqueForm(CAIXADIALOGOVORLANE* dlg, CONTROLE* above, int gap,
                            const std::shared_ptr<Value>& bestOnly) {
    if (!OPARMSIS || !OPARMSIS->lUsaDestaque) return above;
    CHECKBOX* dest = SWCHECKBOX(
        "Imprimir somente comentários de melhores práticas/resultados"_w, vinculoForm(bestOnly), {},
        TAM_AUTO, dlg,
        "Assinale para imprimir somente comentários que abordam as melhores práticas e os melhores resultados"_w);
    dest->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, above, gap);
    return dest;
}

// Only the print button is returned; the printer and close buttons made by SWBOTIMPSAI are not
// kept here.
BOTAO* RodapeDialogoForm(CAIXADIALOGOVORLANE* dlg, CONTROLE* above, int gap,
                         const std::shared_ptr<Value>& preview, std::function<void()> print) {
    CHECKBOX* vis = SWCHECKBOX("Visualizar formulário antes de imprimi-lo"_w, vinculoForm(preview),
                               {}, TAM_AUTO, dlg,
                               "Para consultar o formulário na tela e opcionalmente imprimi-lo"_w);
    if (above)
        vis->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, above, gap);
    else
        vis->InfoPos(POS_ESQUERDA, dlg, 0, POS_TOPO, dlg, 0);
    dlg->NovoGrupo();
    BOTAO* impressora = nullptr;
    BOTAO* imprimir = nullptr;
    BOTAO* fechar = nullptr;
    SWBOTIMPSAI(impressora, imprimir, fechar, dlg, std::move(print));
    return imprimir;
}

// Values are the examiner numbers, parallel to the display texts.
COMBOBOX* ComboExaminadoresForm(CONTINENTE* parent, const std::shared_ptr<Value>& examiner,
                                const std::string& statusText) {
    std::vector<int> numeros;
    std::vector<std::string> textos;
    if (OBASESIS && OBASESIS->oExam) OBASESIS->oExam->Examinadores(numeros, textos);
    Array valores;
    valores.reserve(numeros.size());
    for (int n : numeros)
        valores.emplace_back(static_cast<double>(n));
    return SWCOMBOBOX(textos, valores, vinculoForm(examiner), TAM_AUTO, {}, parent, statusText);
}

// Returns the lowest control so the caller can place the next one beneath it. `itemsBox` always
// receives the item field; the examiner combo and its label are added only when `examiner` is
// given. Both labels are made the same width so the two fields line up.
CONTROLE* CamposItensForm(CAIXADIALOGOVORLANE* dlg, const CRITDBF& crit,
                          const std::shared_ptr<Value>& items, CAIXAEDICAO*& itemsBox,
                          const std::shared_ptr<Value>& examiner, COMBOBOX** examinerBox,
                          const std::string& examinerStatus) {
    ROTULO* rotItens = SWROTULO(crit.cTxtSaySel(0, -1), POS_DIREITA, TAM_AUTO, TAM_AUTO, dlg);
    itemsBox = SWTEXTO(vinculoForm(items), 1, -20, false, false, dlg, crit.cMsgGetSel(0, -1));
    itemsBox->InfoPos(POS_DEPOIS, rotItens, 4, POS_TOPO, dlg, 0);
    rotItens->InfoPos(POS_ESQUERDA, dlg, 0, POS_CENTRO, itemsBox, 0);
    if (!examiner) return itemsBox;
    const std::string nomeEx = OPARMSIS ? OPARMSIS->cNomeEX : std::string();
    ROTULO* rotEx = SWROTULO(nomeEx, POS_DIREITA, TAM_AUTO, TAM_AUTO, dlg);
    rotItens->nMesmaLarg({rotEx}, TAM_AUTO);
    COMBOBOX* exam = ComboExaminadoresForm(dlg, examiner, examinerStatus);
    exam->InfoPos(POS_DEPOIS, rotEx, 4, POS_ABAIXO, itemsBox, 6);
    rotEx->InfoPos(POS_ESQUERDA, dlg, 0, POS_CENTRO, exam, 0);
    if (examinerBox) *examinerBox = exam;
    return exam;
}

// Only the values given are written back into the dialog, and then it is brought to the front.
void ReabreDialogoForm(CAIXADIALOGOVORLANE* dlg, CAIXAEDICAO* itemsBox, COMBOBOX* examinerBox,
                       const std::optional<std::string>& items, std::optional<int> examiner) {
    if (items && itemsBox) itemsBox->cTexto(CPICTLISTA(*items, 60));
    if (examiner && examinerBox) examinerBox->uValor(Value(*examiner));
    dlg->Traz();
}

// The control's binding block: a call with an argument stores it, and every call returns the
// current value. The shared_ptr keeps the variable alive as long as the control holds the block.
Block vinculoForm(const std::shared_ptr<Value>& variable) {
    return [variable](const Array& args) -> Value {
        if (!args.empty()) *variable = args[0];
        return *variable;
    };
}

// Gives -1 when there are no criteria, the level choice is invalid, or the item list fails
// validation; otherwise it gives the level mask from nSelNiveisForm.
int nNiveisOpcoesForm(const OpcoesComentariosForm& o) {
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    if (!crit) return -1;
    const int niveis = nSelNiveisForm(crit->nPlanos() > 1, o.lNivel1, o.lNivel2, o.oNivel1);
    if (niveis < 0) return -1;
    if (!crit->lVrfLstCods(o.cItens, o.oItens, 0, -1, false)) return -1;
    return niveis;
}

RoteiroForm RoteiroComentariosForm(const std::string& form, const OpcoesComentariosForm& o) {
    RoteiroForm r;
    r.cCodigo = form;
    r.lVisualiza = o.lVisualiza;
    r.bFocoItens = [itens = o.oItens] {
        if (itens) itens->RecebeFoco();
    };
    return r;
}

// Always false, so a caller can return its result directly after telling the user.
bool lNenhumComentarioForm(const OpcoesComentariosForm& o) {
    INFORMACAO(cMsgNenhumComentario());
    if (o.oItens) o.oItens->RecebeFoco();
    return false;
}

void DialogoComentariosForm::LeOpcoes(OpcoesComentariosForm& o) const {
    o.cItens = vItens->text();
    o.lNivel1 = vN1->logical();
    o.lNivel2 = vN2->logical();
    o.lVisualiza = vVisualiza->logical();
    o.oNivel1 = nivel1;
    o.oItens = itens;
}

// The dialog is checked again after `print`, since the pointer is read afresh before the button is
// enabled again.
void ImprimeDoDialogoForm(DialogoComentariosForm& d, const std::function<void()>& print) {
    if (!d.dlg || d.imprimindo) return;
    d.dlg->AtzVariavel();
    // "Imprimir" cannot be pressed again, nor the dialog closed, while its pages are drawn.
    d.imprimindo = true;
    if (d.imprimir) d.imprimir->Desabilita();
    print();
    d.imprimindo = false;
    if (d.dlg && d.imprimir) d.imprimir->Habilita();
}

// nEstado is set before the dialog is made. A close request is refused while printing; otherwise
// `forget` runs and the close goes ahead.
CAIXADIALOGOVORLANE* DialogoImpressaoForm(DialogoComentariosForm& d, const std::string& form,
                                          std::function<void()> forget) {
    d.nEstado = 1;
    d.dlg = SWDIALOGOFORM(
        "Formulario" + form, "Impressão do Formulário "_w + form,
        [&d, forget = std::move(forget)] {
            if (d.imprimindo) return false;
            forget();
            return true;
        },
        d.nEstado);
    return d.dlg;
}

// Returns null when the dialog already exists (it is only refilled and raised), when the activity
// is obsolete, or when no criteria are loaded. Otherwise it builds the shared variables with their
// defaults and returns the lowest control built.
CONTROLE* InicioDialogoForm(DialogoComentariosForm& d, const std::string& form, int activity,
                            const std::optional<std::string>& items, std::optional<int> examiner,
                            const std::optional<std::string>& examinerTip) {
    if (d.dlg) {
        ReabreDialogoForm(d.dlg, d.itens, d.exam, items, examiner);
        return nullptr;
    }
    if (LATVOBSOLETA(activity) || LATVOBSOLETA(300)) return nullptr;
    if (!OBASESIS || !OBASESIS->oCrit) return nullptr;
    CRITDBF& crit = *OBASESIS->oCrit;
    d.vItens = std::make_shared<Value>(CPICTLISTA(items.value_or(""), 60));
    // The examiner variable exists only when a tip is given; an examiner of 0 falls back to
    // nExaminadorAval.
    if (examinerTip) {
        const int ex = examiner.value_or(0);
        d.vExam = std::make_shared<Value>(static_cast<double>(ex != 0 ? ex : nExaminadorAval()));
    }
    d.vN1 = std::make_shared<Value>(true);
    d.vN2 = std::make_shared<Value>(true);
    d.vAgrupa = std::make_shared<Value>(1.0);
    d.vTPV = std::make_shared<Value>(true);
    d.vDestaque = std::make_shared<Value>(false);
    d.vNulos = std::make_shared<Value>(false);
    d.vVisualiza = std::make_shared<Value>(true);
    CAIXADIALOGOVORLANE* dlg =
        DialogoImpressaoForm(d, form, [&d] { d = DialogoComentariosForm{}; });
    const std::string nomeEx = OPARMSIS ? OPARMSIS->cNomeEX : std::string();
    CONTROLE* acima = examinerTip ? CamposItensForm(dlg, crit, d.vItens, d.itens, d.vExam, &d.exam,
                                                    "Selecione o "_w + nomeEx + *examinerTip)
                                  : CamposItensForm(dlg, crit, d.vItens, d.itens);
    if (crit.nPlanos() > 1) {
        CAIXAGRUPO* g = SWGRUPO("Imprimir...", true, dlg);
        g->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, acima, 8);
        d.nivel1 = CaixasNiveisForm(crit, g, nullptr, d.vN1, d.vN2);
        acima = g;
    }
    return acima;
}

// One state per form code, default-made on first request. std::map nodes never move, so the
// returned reference stays valid.
DialogoComentariosForm& DialogoForm(const std::string& form) {
    static std::map<std::string, DialogoComentariosForm> dialogos;
    return dialogos[form];
}

// `imprimir` is stored before opening so ImprimeDoDialogoForm can disable and re-enable that
// button.
void AbreDialogoForm(DialogoComentariosForm& d, BOTAO* print) {
    d.imprimir = print;
    // The labels of the item field and of the examiner choice stand clear of the window's
    // edges, as far in as the message boxes keep their texts. Set now, the groups inside keep
    // their own narrow borders.
    d.dlg->Espacamentos(kMargemLateralForm);
    d.dlg->Abre(false, d.nEstado);
}

// The text runs from column 18 over 103 columns, ending at 121. With the code shown, VV sits one
// line under the code in the same cell, which is why a one-line comment needs an extra line.
LayoutPorSinal LayoutPorSinalForm(IMPRESSORAEMF& c, bool withCode) {
    LayoutPorSinal l;
    l.nLargura = 103;
    l.nColTexto = 18;
    l.lVVLinhaExtra = withCode;
    l.bMarcas = [&c, withCode](double line, const ComentarioForm& com) {
        c.TextoAlin(line, 1, 5, 2, CPFOMPARAC(com.nPFOM));
        c.TextoAlin(line, 7, 5, 2, com.cSubCod);
        if (withCode) c.TextoAlin(line, 13, 4, 2, com.cCodigo);
        if (com.lVV) c.TextoAlin(withCode ? line + 1 : line, 13, 4, 2, "VV");
    };
    return l;
}

// Showing the code shifts the text 5 columns right and narrows it by 5, so the text ends at column
// 121 either way (12 + 109 = 17 + 104).
LayoutPorRequisito LayoutPorRequisitoForm(IMPRESSORAEMF& c, bool withCode) {
    LayoutPorRequisito l;
    l.nLargura = withCode ? 104 : 109;
    l.nColTexto = withCode ? 17 : 12;
    l.bCabTopico = [&c](double line, const std::string& topic) {
        return CabTopicoForm(c, line, topic);
    };
    l.bCabRequisito = [&c](double line, const std::string& topic, int req) {
        return CabRequisitoForm(c, line, topic, req);
    };
    l.bMarcas = [&c, withCode](double line, const ComentarioForm& com) {
        c.TextoAlin(line, 5, 2, 2, CPFOMPARAC(com.nPFOM));
        if (com.lVV) c.TextoAlin(line, 8, 3, 2, "VV");
        if (withCode) c.TextoAlin(line, 12, 4, 2, com.cCodigo);
    };
    return l;
}

namespace {

// The foot of the item's last page and the page's end (nothing before the first item), then
// the next item (none at the end).
void PassaItem(IMPRESSORAEMF& c, std::string& item, const std::string& next,
               const std::function<void(const std::string&)>& foot) {
    if (!item.empty()) {
        foot(item);
        c.FimPagina();
    }
    item = next;
}

} // namespace

void GeraPorSinal(IMPRESSORAEMF& c, const std::vector<ComentarioForm>& coms,
                  const LayoutPorSinal& l) {
    std::string item;
    int grupo = 0;
    double line = 0;
    bool vazia = true;
    for (const ComentarioForm& com : coms) {
        if (com.cItem != item) {
            PassaItem(c, item, com.cItem, l.bRodape);
            // The item's first group counts as current, so its first comment draws no group header
            // through bCabSinal.
            grupo = nGrupoPFOM(com.nPFOM);
            line = l.bPagina(item, com.nPFOM);
            vazia = true;
        }
        const std::vector<std::string> linhas = c.acLinTexto(com.cTexto, double(l.nLargura));
        // A one-line comment with VV on its own line reserves 2 rows.
        const bool vvExtra = l.lVVLinhaExtra && com.lVV && linhas.size() == 1;
        const int g = nGrupoPFOM(com.nPFOM);
        bool cortado = false;
        for (;;) {
            double precisa = vvExtra ? 2 : static_cast<double>(linhas.size());
            if (g != grupo) precisa += 3;
            if (line + precisa <= 79) break;
            if (vazia) {
                cortado = true;
                break;
            }
            if (l.bContinua)
                l.bContinua();
            else
                ContinuaForm(c);
            c.FimPagina();
            grupo = g;
            line = l.bPagina(item, com.nPFOM);
            vazia = true;
        }
        if (g != grupo) {
            line = l.bCabSinal(line, com.nPFOM);
            grupo = g;
        }
        l.bMarcas(line, com);
        line = EscreveLinhas(c, line, l.nColTexto, linhas, cortado);
        if (vvExtra) line += 1;
        vazia = false;
    }
    PassaItem(c, item, {}, l.bRodape);
}

// Each comment needs its rows, plus 1.5 for a new topic header and 1.5 for a requirement header,
// which always comes with a new topic: 4 rows under a new topic need 7. Breaking a page clears the
// topic and requirement, so both headers repeat on the new page. `cortado` is set when even the
// fresh page cannot hold the comment.
void GeraPorRequisito(IMPRESSORAEMF& c, const std::vector<ComentarioForm>& coms,
                      const LayoutPorRequisito& l) {
    std::string item, topico;
    double line = 0;
    bool vazia = true;
    int req = -1;
    for (const ComentarioForm& com : coms) {
        if (com.cItem != item) {
            PassaItem(c, item, com.cItem, l.bRodape);
            line = l.bPagina(item);
            topico.clear();
            req = -1;
            vazia = true;
        }
        const std::vector<std::string> linhas = c.acLinTexto(com.cTexto, double(l.nLargura));
        auto precisa = [&] {
            double n = static_cast<double>(linhas.size());
            const bool novoTopico = com.cTopico != topico;
            if (novoTopico) n += 1.5;
            if (novoTopico || com.nIndReq != req) n += 1.5;
            return n;
        };
        bool cortado = false;
        if (line + precisa() > 79) {
            if (vazia) {
                cortado = true;
            } else {
                ContinuaForm(c);
                c.FimPagina();
                line = l.bPagina(item);
                topico.clear();
                req = -1;
                vazia = true;
                cortado = line + precisa() > 79;
            }
        }
        if (com.cTopico != topico) {
            line = l.bCabTopico(line, com.cTopico);
            topico = com.cTopico;
            req = -1;
        }
        if (com.nIndReq != req) {
            line = l.bCabRequisito(line, com.cTopico, com.nIndReq);
            req = com.nIndReq;
        }
        // Half a line separates each comment from whatever precedes it.
        line += 0.5;
        l.bMarcas(line, com);
        line = EscreveLinhas(c, line, l.nColTexto, linhas, cortado);
        vazia = false;
    }
    PassaItem(c, item, {}, l.bRodape);
}

bool PaginasEstatRo(IMPRESSORAEMF& c, const std::string& item, const std::string& detail,
                    const std::function<void()>& head) {
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    if (!crit || crit->nTipoCrit(item) != 2) return false;
    const Value detalhe = UVALOREXP(detail);
    std::vector<std::string> linhas, valores;
    if (!LEHDETPONESTATRO(detalhe) || !RELESTATRO(detalhe, linhas, valores) || linhas.empty())
        return false;
    valores.resize(linhas.size());
    ContinuaForm(c);
    c.FimPagina();
    head();
    double line = 9;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const std::string& l = linhas[i];
        // An empty line steps 0.75, "\r" steps 1.5, and text steps 1. Spacers never force a page
        // break.
        const double passo = l.empty() ? 0.75 : l == "\r" ? 1.5 : 1;
        // The report goes on on another statistics page rather than over the foot.
        if (line + passo > 79 && !l.empty() && l != "\r") {
            ContinuaForm(c);
            c.FimPagina();
            head();
            line = 9;
        }
        if (l.empty() || l == "\r") {
            line += passo;
            continue;
        }
        c.Texto(line, 1, l);
        if (!valores[i].empty()) c.TextoAlin(line, 117, 3, 1, valores[i]);
        line += 1;
    }
    return true;
}

} // namespace vorlap::formularios
