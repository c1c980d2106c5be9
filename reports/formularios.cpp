#include "reports/formularios.h"

#include "data/tabelas/basevorlane.h"
#include "data/base/termos.h"
#include "reports/canvas.h"
#include "reports/consultasform.h"
#include "reports/preview.h"
#include "support/tempfolders.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controle.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

namespace vorlap {

namespace {

int impressoesEmCurso = 0;

// The wait window of a drawing: opened with the first page, so a form that finds nothing
// to print shows none; ended when the drawing is done or at the end of the scope.
struct JanelaAguarde {
    JANELA* janela = nullptr;
    void abre() {
        if (!janela) janela = SWJANAGUARDE(nullptr, "Preparando páginas do impresso..."_w, 5);
    }
    void fim() {
        if (janela) janela->Fim();
        janela = nullptr;
    }
    JanelaAguarde() = default;
    ~JanelaAguarde() { fim(); }
    JanelaAguarde(const JanelaAguarde&) = delete;
    JanelaAguarde& operator=(const JanelaAguarde&) = delete;
};

} // namespace

const std::vector<Formulario>& tabelaFormularios() {
    static const std::vector<Formulario> tabela = [] {
        struct Linha {
            const char* codigo;
            int atividade;
            const char* prefixo;
            int colunas, linhas;
            bool retrato;
            const char* dialogo; // "" for "Formulario" + code
            const char* titulo;
        };
        const Linha linhas[] = {
            {"1", 2700, "Form1", 120, 80, true, "", "COMENTÁRIOS INDIVIDUAIS ("},
            {"1A", 2710, "Form1A", 200, 60, false, "", "COMPARAÇÃO DE AVALIAÇÕES INDIVIDUAIS ("},
            {"1B", 2720, "Form1B", 120, 80, true, "", "COMENTÁRIOS INDIVIDUAIS "},
            {"2", 2730, "Form2", 100, 0, true, "", ""},
            {"2F", 2740, "Form2F", 0, 0, true, "", ""},
            {"3", 2750, "Form3", 0, 0, true, "", ""},
            {"3M", 2770, "Form3M", 0, 0, true, "", ""},
            {"3C", 2760, "Form3C", 0, 0, true, "", ""},
            {"3V", 2790, "Form3V", 0, 0, true, "", ""},
            {"3R", 2780, "Form3R", 0, 0, true, "", ""},
            {"4C", 2800, "Form4C", 120, 80, true, "", "RELATO DA DISCUSSÃO DE CONSENSO"},
            {"4V", 2810, "Form4V", 120, 80, true, "", "RELATO DA DISCUSSÃO DE CONSENSO PÓS-VISITA"},
            {"5M", 2840, "Form5M", 100, 0, true, "", ""},
            {"5C", 2830, "Form5C", 100, 0, true, "", ""},
            {"5V", 2850, "Form5V", 100, 0, true, "", ""},
            {"5F", 2860, "Form5F", 0, 0, true, "", ""},
            {"5Fat", 2861, "Form5Fat", 0, 0, true, "", ""},
            {"6", 2890, "Form6", 120, 80, true, "", "COMENTÁRIOS DO "},
            {"7", 2910, "Form7", 120, 80, true, "", "CONCLUSÕES POR "},
            {"8", 2920, "Form8", 120, 80, true, "", "CONCLUSÃO GERAL"},
            {"9", 2930, "Form9", 132, 75, true, "", ""},
            {"9R", 2940, "Form9R", 132, 75, true, "", ""},
            {"9T", 2950, "Form9T", 120, 0, true, "", ""},
            {"16", 2960, "Form16", 160, 80, true, "", "COMENTÁRIOS INDIVIDUAIS VS. DO "},
            {"chart", 3020, "Graf3", 150, 60, false, "Grafico3", ""},
            {"A", 3100, "", 120, 80, true, "FormularioARG", ""},
            {"AEX", 3110, "", 120, 80, true, "FormularioAEX", ""},
            {"ASR", 3120, "", 120, 80, true, "FormularioASR", ""},
            {"AP", 3130, "", 120, 80, true, "FormularioAP", ""},
        };
        std::vector<Formulario> out;
        for (const Linha& l : linhas) {
            Formulario f;
            f.cCodigo = l.codigo;
            f.nAtividade = l.atividade;
            f.cPrefixo = l.prefixo;
            f.nColunas = l.colunas;
            f.nLinhas = l.linhas;
            f.lRetrato = l.retrato;
            f.cIdDialogo = *l.dialogo ? std::string(l.dialogo) : "Formulario" + f.cCodigo;
            f.cTitulo = fromUtf8(l.titulo);
            out.push_back(std::move(f));
        }
        return out;
    }();
    return tabela;
}

const Formulario* formulario(std::string_view code) {
    for (const Formulario& f : tabelaFormularios())
        if (f.cCodigo == code) return &f;
    return nullptr;
}

std::string cNomeFormulario(std::string_view code) {
    return "Formulário "_w + std::string(code);
}

int nSelNiveisForm(bool hasBoxes, bool first, bool second, CONTROLE* firstBox) {
    if (!hasBoxes || (first && second)) return 0;
    if (first) return 1;
    if (second) return 2;
    INFORMACAO("Você não indicou nenhum tipo de comentário."_w);
    if (firstBox) firstBox->RecebeFoco();
    return -1;
}

std::string cMsgNenhumComentario() {
    return "Nenhum comentário é selecionável para o formulário."_w;
}

bool lRoteiroForm(const RoteiroForm& road) {
    const Formulario* f = formulario(road.cCodigo);
    if (!f || !road.bGerador) return false;
    ImpressaoEmCurso emCurso;
    std::string pasta;
    std::string titulo = cNomeFormulario(f->cCodigo);
    std::unique_ptr<IMPRESSORAEMF> canvas =
        SWIMPWMF(pasta, titulo, f->cPrefixo, road.nColunas > 0 ? road.nColunas : f->nColunas,
                 road.nLinhas > 0 ? road.nLinhas : f->nLinhas, f->lRetrato);
    if (!canvas) return false; // the folder function has told the examiner
    if (road.bAposCanvas) road.bAposCanvas();
    bool nada = false;
    {
        JanelaAguarde aguarde;
        formularios::ConsultasForm consultas;
        canvas->bAntesPrimeiraPagina = [&aguarde] { aguarde.abre(); };
        road.bGerador(*canvas, nada);
        canvas->bAntesPrimeiraPagina = nullptr;
    }
    canvas->Fim(nada);
    if (nada || (canvas->nPaginas() == 0 && !road.lPreviewSemPaginas)) {
        canvas.reset();
        MATADIRTEMP(pasta);
        INFORMACAO(road.cNadaSelecionavel.empty() ? cMsgNenhumComentario()
                                                  : road.cNadaSelecionavel);
        if (road.bFocoItens) road.bFocoItens();
        return false;
    }
    canvas.reset();
    VISUAIMP(pasta, titulo, !road.lVisualiza, true);
    return true;
}

std::string cNomeAvaliacaoForm() {
    if (!OBASESIS || !OBASESIS->oCtrl) return {};
    return CDECRIPTO(OBASESIS->oCtrl->uValor("CICLO", Value(std::string())).text());
}

void CabecalhoForm(IMPRESSORAEMF& canvas, std::string_view code, const std::string& title) {
    canvas.Texto(2, 1, cNomeAvaliacaoForm());
    canvas.TextoAlin(2, 1, canvas.nCols, 1, cNomeFormulario(code));
    canvas.LinhaHor(3.5);
    canvas.Texto(4, 1, title);
}

void RodapeForm(IMPRESSORAEMF& canvas, double lastLine, bool withDate) {
    canvas.LinhaHor(lastLine);
    if (withDate) canvas.Texto(lastLine, 1, DTOC(DDHPARAD(CDHATUAL())));
}

void ContinuaForm(IMPRESSORAEMF& canvas, double line, double column) {
    canvas.Texto(line, column, "Continua...");
}

std::string cTruncadoForm() {
    return "**** Comentário truncado pelo Vorlane ****"_w;
}

ImpressaoEmCurso::ImpressaoEmCurso() {
    ++impressoesEmCurso;
}
ImpressaoEmCurso::~ImpressaoEmCurso() {
    --impressoesEmCurso;
}

int nImpressoesEmCurso() {
    return impressoesEmCurso;
}

bool lPodeFecharAvaliacao() {
    if (impressoesEmCurso == 0) return true;
    INFORMACAO("Aguarde o fim da impressão em andamento."_w);
    return false;
}

} // namespace vorlap
