#include "reports/comentariosform.h"

#include "data/tabelas/basevorlane.h"
#include "data/comentarios/comrexdbf.h"
#include "data/criterios/critdbf.h"
#include "data/examinadores/examdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/examinadores/sispon.h"
#include "data/criterios/terminologia.h"
#include "platform/table/workarea.h"
#include "reports/canvas.h"
#include "reports/formularios.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "support/valuetext.h"
#include "toolkit/controles.h"
#include "toolkit/dialogos.h"
#include "toolkit/janela.h"
#include "toolkit/radio.h"

namespace vorlap::formularios {

SISPON* sisPonForm() {
    if (OSISPON) return OSISPON.get();
    if (OBASESIS && OBASESIS->oComRex) return OBASESIS->oComRex->oSisPon;
    return nullptr;
}

std::string cChaveOrdem(const SHAREDDBF& table, const std::string& orderName) {
    for (int i = 1; i <= static_cast<int>(table.acDescOrdem.size()); ++i)
        if (table.cDescOrd(i) == orderName) return table.cExpressao(table.anChaveOrd(i));
    return {};
}

int nGrupoPFOM(int sign) {
    if (sign == 1 || sign == 2) return 1;
    if (sign == 3 || sign == 4) return 2;
    if (sign == 5) return 3;
    return 0;
}

Value RegistroLido::campo(std::string_view name) const {
    return a_.bufferedField(a_.fieldPos(name));
}

std::string RegistroLido::cDecripto(std::string_view name) const {
    return CDECRIPTO(c(name));
}

bool lLeComentarios(SHAREDDBF& table, const std::string& orderName, const std::string& condition,
                    bool withPoints,
                    const std::function<std::string(const ComentarioForm&)>& suffix,
                    std::vector<ComentarioForm>& out) {
    out.clear();
    const std::string key = cChaveOrdem(table, orderName);
    if (key.empty()) return false;
    dados::AreaPropria a(table, 1);
    if (!a.ok()) return false;
    if (!table.NtxTemp(a.numero(), key, condition)) return false;
    CRITDBF* crit = OBASESIS ? OBASESIS->oCrit.get() : nullptr;
    SISPON* sp = sisPonForm();
    const std::string npv = OPARMSIS ? OPARMSIS->cIniNPV : std::string();
    const bool hasSit = a->fieldPos("SITDEP") > 0;
    const bool report = a->fieldPos("CODRA") > 0;
    for (a->goTop(); !a->eof(); a->skip()) {
        // Every column of the record is read here, at once, as the area read the record when
        // it reached it: another copy rewriting it later changes nothing of what this one
        // prints.
        const RegistroLido r(*a);
        ComentarioForm c;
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
        c.nSitDep = hasSit ? static_cast<int>(r.n("SITDEP")) : 0;
        c.lVV = r.l("CVV");
        const bool destaque = r.l("DESTAQUE");
        const std::string texto = r.cDecripto("TEXTO");
        const std::string atrib = dados::semBrancosDireita(r.c("ATRIB"));
        const std::string tpv = withPoints ? CTRIMCRLF(r.cDecripto("TPV")) : "";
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
    case 1: s = "+/++", t = "PONTOS FORTES"; break;
    case 2: s = "-/--", t = "OPORTUNIDADES PARA MELHORIA"; break;
    case 3: s = "NA", t = "NÃO APLICÁVEIS"_w; break;
    default: break;
    }
    c.LinhaHor(line + 0.5);
    line += 1;
    c.TextoAlin(line, 1, 5, 2, s);
    c.TextoAlin(line, 7, 5, 2, second);
    c.TextoAlin(line, 13, 4, 2, third);
    c.Texto(line, 18, t);
    return line + 2;
}

CHECKBOX* CaixasNiveisForm(const CRITDBF& crit, CONTINENTE* g, CONTROLE* above,
                           const std::shared_ptr<Value>& level1,
                           const std::shared_ptr<Value>& level2) {
    CHECKBOX* primeira = nullptr;
    CONTROLE* anterior = above;
    for (int nivel : {1, 2}) {
        const std::string nome = crit.cNomeNivel(0, nivel, true);
        CHECKBOX* cb = SWCHECKBOX("... comentários de "_w + nome,
                                  vinculoForm(nivel == 1 ? level1 : level2), {}, TAM_AUTO, g,
                                  "Assinale para incluir comentários de "_w + nome +
                                      " no formulário"_w);
        if (anterior)
            cb->InfoPos(POS_ESQUERDA, g, 0, POS_ABAIXO, anterior, nivel == 1 ? 6 : 2);
        else
            cb->InfoPos(POS_ESQUERDA, g, 0, POS_TOPO, g, 0);
        if (!primeira) primeira = cb;
        anterior = cb;
    }
    return primeira;
}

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
    if (bestOnly && OPARMSIS && OPARMSIS->lUsaDestaque) {
        CHECKBOX* dest = SWCHECKBOX(
            "Imprimir somente comentários de melhores práticas/resultados"_w, vinculoForm(bestOnly),
            {}, TAM_AUTO, dlg,
            "Assinale para imprimir somente comentários que abordam as melhores práticas e os melhores resultados"_w);
        dest->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, acima, 4);
        acima = dest;
    }
    if (withNull) {
        CHECKBOX* nulos = SWCHECKBOX(
            "Imprimir também comentários marcados como 'Nulos'"_w, vinculoForm(withNull), {},
            TAM_AUTO, dlg, "Assinale para incluir comentários marcados como 'Nulos' no formulário"_w);
        nulos->InfoPos(POS_ESQUERDA, dlg, 0, POS_ABAIXO, acima, 4);
        acima = nulos;
    }
    return RodapeDialogoForm(dlg, acima, 4, preview, std::move(print));
}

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

COMBOBOX* ComboExaminadoresForm(CONTINENTE* parent, const std::shared_ptr<Value>& examiner,
                                const std::string& statusText) {
    std::vector<int> numeros;
    std::vector<std::string> textos;
    if (OBASESIS && OBASESIS->oExam) OBASESIS->oExam->Examinadores(numeros, textos);
    Array valores;
    valores.reserve(numeros.size());
    for (int n : numeros) valores.emplace_back(static_cast<double>(n));
    return SWCOMBOBOX(textos, valores, vinculoForm(examiner), TAM_AUTO, {}, parent, statusText);
}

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

void ReabreDialogoForm(CAIXADIALOGOVORLANE* dlg, CAIXAEDICAO* itemsBox, COMBOBOX* examinerBox,
                       const std::optional<std::string>& items, std::optional<int> examiner) {
    if (items && itemsBox) itemsBox->cTexto(CPICTLISTA(*items, 60));
    if (examiner && examinerBox) examinerBox->uValor(Value(*examiner));
    dlg->RecebeFoco();
}

Block vinculoForm(const std::shared_ptr<Value>& variable) {
    return [variable](const Array& args) -> Value {
        if (!args.empty()) *variable = args[0];
        return *variable;
    };
}

void GeraPorSinal(IMPRESSORAEMF& c, const std::vector<ComentarioForm>& coms,
                  const LayoutPorSinal& l) {
    std::string item;
    int grupo = 0;
    double line = 0;
    bool vazia = true;
    for (const ComentarioForm& com : coms) {
        if (com.cItem != item) {
            if (!item.empty()) {
                l.bRodape(item);
                c.FimPagina();
            }
            item = com.cItem;
            grupo = nGrupoPFOM(com.nPFOM);
            line = l.bPagina(item, com.nPFOM);
            vazia = true;
        }
        const std::vector<std::string> linhas = c.acLinTexto(com.cTexto, double(l.nLargura));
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
    if (!item.empty()) {
        l.bRodape(item);
        c.FimPagina();
    }
}

void GeraPorRequisito(IMPRESSORAEMF& c, const std::vector<ComentarioForm>& coms,
                      const LayoutPorRequisito& l) {
    std::string item, topico;
    int req = -1;
    double line = 0;
    bool vazia = true;
    for (const ComentarioForm& com : coms) {
        if (com.cItem != item) {
            if (!item.empty()) {
                l.bRodape(item);
                c.FimPagina();
            }
            item = com.cItem;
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
        line += 0.5;
        l.bMarcas(line, com);
        line = EscreveLinhas(c, line, l.nColTexto, linhas, cortado);
        vazia = false;
    }
    if (!item.empty()) {
        l.bRodape(item);
        c.FimPagina();
    }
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
