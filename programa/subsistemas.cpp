#include "programa/subsistemas.h"

#include "data/tabelas/basevorlane.h"
#include "data/textos/congerdbf.h"
#include "data/criterios/helpdbf.h"
#include "data/base/servicoseditores.h"
#include "editors/trocapfom.h"
#include "data/criterios/terminologia.h"
#include "editors/comdep.h"
#include "editors/comra.h"
#include "editors/conclusoes.h"
#include "editors/janelaedicaocomrex.h"
#include "editors/avalciclo.h"
#include "editors/equipe.h"
#include "editors/janelas.h"
#include "editors/visita.h"
#include "exchange/gravacao.h"
#include "exchange/leitura.h"
#include "exchange/mesclagem.h"
#include "exchange/restauracao.h"
#include "exchange/servicos.h"
#include "exchange/textoexport.h"
#include "reports/form1.h"
#include "reports/form1b.h"
#include "reports/form16.h"
#include "reports/form1a.h"
#include "reports/form4c.h"
#include "reports/form4v.h"
#include "reports/form6.h"
#include "reports/form7.h"
#include "reports/form8.h"
#include "reports/form9.h"
#include "reports/form9t.h"
#include "reports/form3r.h"
#include "reports/formconf.h"
#include "reports/formaval.h"
#include "reports/grafico.h"
#include "reports/preview.h"
#include "reports/formperc.h"
#include "reports/formpont.h"
#include "reports/formularios.h"
#include "scoring/entradasform.h"
#include "scoring/instalacao.h"
#include "scoring/qdpont.h"
#include "scoring/totaisgerais.h"
#include "shell/ambiente.h"
#include "shell/aplicativo.h"
#include "shell/atualizacoes.h"
#include "shell/avaliacoes.h"
#include "shell/dbfutil.h"
#include "shell/entradas.h"
#include "shell/inicio.h"
#include "shell/instalador.h"
#include "shell/ortografia.h"
#include "shell/janelaprincipal.h"
#include "shell/menus.h"
#include "shell/servicos.h"
#include "support/archive/ui/cipui.h"
#include "toolkit/janela.h"
#include "toolkit/impressora.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

// The help table of the running program, from start-up to shut-down.
std::unique_ptr<vorlap::HELPDBF> ajuda;

} // namespace

namespace vorlap {

void instalaSubsistemas() {
    installScoring();
    avisoFolhaFerramentas() = [](std::shared_ptr<BITMAP> sheet) {
        installPreviewToolbarSheet(std::move(sheet));
    };
    installEditorServices({[](const std::string& text, int& sign) {
        return LTROCAPFOMPADROES(text, sign);
    }});
    EntradasFormularios forms;
    forms.form1 = [](const std::optional<std::string>& items, std::optional<int> examiner) {
        FORM1(items, examiner);
    };
    forms.form1B = [](const std::optional<std::string>& items, std::optional<int>) {
        FORM1B(items);
    };
    forms.outros["FORM6"] = [](const std::optional<std::string>& items, std::optional<int>) {
        FORM6(items);
    };
    forms.outros["FORM1A"] = [](const std::optional<std::string>& items,
                                std::optional<int> examiner) { FORM1A(items, examiner); };
    forms.outros["FORM7"] = [](const std::optional<std::string>& items, std::optional<int>) {
        FORM7(items);
    };
    forms.outros["FORM4C"] = [](const std::optional<std::string>&, std::optional<int>) { FORM4C(); };
    forms.outros["FORM4V"] = [](const std::optional<std::string>&, std::optional<int>) { FORM4V(); };
    forms.outros["FORM16"] = [](const std::optional<std::string>& items,
                                std::optional<int> examiner) { FORM16(items, examiner); };
    FORM8() = [] { DIALOGOFORM8(); };
    forms.outros["FORM2"] = [](const std::optional<std::string>&, std::optional<int> ex) { FORM2(ex); };
    forms.outros["FORM5M"] = [](const std::optional<std::string>&, std::optional<int>) { FORM5M(); };
    forms.outros["FORM5C"] = [](const std::optional<std::string>&, std::optional<int>) { FORM5C(); };
    forms.outros["FORM5V"] = [](const std::optional<std::string>&, std::optional<int>) { FORM5V(); };
    forms.outros["FORM3"] = [](const std::optional<std::string>&, std::optional<int>) { FORM3(); };
    forms.outros["FORM3M"] = [](const std::optional<std::string>&, std::optional<int>) { FORM3M(); };
    forms.outros["FORM3C"] = [](const std::optional<std::string>&, std::optional<int>) { FORM3C(); };
    forms.outros["FORM3V"] = [](const std::optional<std::string>&, std::optional<int>) { FORM3V(); };
    forms.outros["FORM3R"] = [](const std::optional<std::string>&, std::optional<int>) { FORM3R(); };
    forms.outros["FORM9"] = [](const std::optional<std::string>& pv, std::optional<int> ex) { FORM9PV(false, pv, ex); };
    forms.outros["FORM9R"] = [](const std::optional<std::string>& pv, std::optional<int> ex) { FORM9PV(true, pv, ex); };
    forms.outros["FORM9COM"] = [](const std::optional<std::string>& c, std::optional<int> ex) { FORM9COMENTARIO(false, c, ex); };
    forms.outros["FORM9RCOM"] = [](const std::optional<std::string>& c, std::optional<int> ex) { FORM9COMENTARIO(true, c, ex); };
    forms.outros["FORMAVAL"] = [](const std::optional<std::string>& code, std::optional<int>) { FORMAVAL(code ? std::atoi(code->c_str()) : 0); };
    forms.outros["FORMAVEX"] = [](const std::optional<std::string>&, std::optional<int> ex) { FORMAVEX(ex); };
    forms.indisponivel = [] { funcaoIndisponivel(0); };
    forms.liberada = [](int activity) { return LATVLIBERADA(activity); };
    installFormEntries(std::move(forms));

    Entradas& e = entradas();
    e.GRAVADISCO = [](int purpose, int role) { GRAVADISCO(purpose, role); };
    e.LEDISCO = [](int code, int role, int examiner, std::function<void()> afterReading) {
        LEDISCO(code, role, examiner, std::move(afterReading));
    };
    e.recuperaRestauracoes = [] { RECUPERARESTAURACOES(); };
    // The option dialogs of the print menu, by print code; one line per form.
    static const std::map<int, std::function<void()>> dialogosImpressao = {
        {2700, [] { FORM1(std::nullopt, std::nullopt); }},
        {2720, [] { FORM1B(std::nullopt); }},
        {2890, [] { FORM6(std::nullopt); }},
        {2710, [] { FORM1A(std::nullopt, std::nullopt); }},
        {2800, [] { FORM4C(); }},
        {2810, [] { FORM4V(); }},
        {2910, [] { FORM7(std::nullopt); }},
        {2920, [] { DIALOGOFORM8(); }},
        {2960, [] { FORM16(std::nullopt, std::nullopt); }},
        {2730, [] { FORM2(); }},
        {2840, [] { FORM5M(); }},
        {2830, [] { FORM5C(); }},
        {2850, [] { FORM5V(); }},
        {2750, [] { FORM3(); }},
        {2770, [] { FORM3M(); }},
        {2760, [] { FORM3C(); }},
        {2790, [] { FORM3V(); }},
        {2780, [] { FORM3R(); }},
        {2740, [] { FORM2F(); }},
        {2860, [] { FORM5F(); }},
        {2861, [] { FORM5FAT(); }},
        {2930, [] { FORM9(false); }},
        {2940, [] { FORM9(true); }},
        {2950, [] { FORM9T(); }},
        {3020, [] { GRAFICO3(); }},
        {3100, [] { FORMAVAL(3100); }},
        {3110, [] { FORMAVEX(); }},
        {3120, [] { FORMAVAL(3120); }},
        {3130, [] { FORMAVAL(3130); }},
    };
    e.FORMULARIO = [](int code) {
        const auto it = dialogosImpressao.find(code);
        if (it != dialogosImpressao.end())
            it->second();
        else
            funcaoIndisponivel(code);
    };
    e.podeFecharAvaliacao = [] { return lPodeFecharAvaliacao(); };
    e.LCONFIGIMP = [](JANELA* owner) { return LCONFIGIMP(owner); };
    e.REXTEXTO = [] { REXTEXTO(); };
    e.RATEXTO = [] { RATEXTO(); };
    // The closing also waits for a text export being written.
    e.podeFecharAvaliacao = [antes = e.podeFecharAvaliacao] {
        return (!antes || antes()) && lPodeFecharExportacaoTexto();
    };

    e.EDICAOCOMREX = [](int code) { EDICAOCOMREX(code); };
    e.EDICAOCOMDEP = [](int code) { EDICAOCOMDEP(code); };
    e.EDICAOCOMRA = [](int code) { EDICAOCOMRA(code); };
    e.CONCRIT = [](int code) { CONCRIT(code); };
    e.CONGER = [](int code) { CONGER(code); };
    e.INTROGER = [](int code) { INTROGER(code); };
    e.QDPONT = [](int code) { QDPONT(code); };
    e.TOTAIS = [] { TOTAIS(); };
    e.REGPVSOVS = [](int code) { REGPVSOVS(code); };
    e.CADLOC = [] { CADLOC(); };
    e.CADCONT = [] { CADCONT(); };
    e.CADEX = [] { CADEX(); };
    e.DESIG = [] { DESIG(); };
    e.REGAVALCICLO = [](int code) { REGAVALCICLO(code); };
    e.AMBIENTETRAB = [] { AMBIENTETRAB(); };
    e.SOBRE = [] { SOBRE(); };
    e.GERADORTABELA = [] { DBFUTIL(); };
    e.CIPUTIL = [] { CIPUTIL(); };
    e.INSTALA = [](const std::string& installer, const std::string& resources,
                   std::function<void(const std::string&)> afterCopy) {
        INSTALA(installer, resources, std::move(afterCopy));
    };
    e.LORTOGRAFIA = [] { LORTOGRAFIA(); };
    instalaServicosVisita({[](int wanted) { INICDADOS(wanted); },
                           [](int kind) { DEBUGBEEP(kind); }, {}});

    e.abreAjuda = [] {
        ajuda = std::make_unique<HELPDBF>();
        ajuda->Cria();
        OHELP = ajuda.get();
        return ajuda->lReindexa();
    };
    e.fechaAjuda = [] {
        OHELP = nullptr;
        if (ajuda) ajuda->Fim();
        ajuda.reset();
    };
    e.DicaDoDia = [] { if (OHELP) OHELP->DicaDoDia(); };
    e.SobreLogo = [](int logo) { if (OHELP) OHELP->SobreLogo(logo); };
    e.VORAJUDA = [] { if (OHELP) OHELP->Ativa(); };
    e.AJUDACRITERIOS = [] {
        if (OBASESIS && OBASESIS->oCrit) OBASESIS->oCrit->Ativa();
    };

    ServicosIntercambio s;
    s.janelasAbertas = [] { return OJANPRI ? OJANPRI->nJanelas() : 0; };
    s.pastaAberta = [] { return CDIRDADOS; };
    s.arquivoLogAtz = [] { return CARQLOGATZ(); };
    s.versaoSistema = [] { return versaoPrograma() / 100.0; };
    s.avaliacoesPresentes = [](int examiner) {
        std::vector<EntradaAvaliacao> found;
        std::vector<std::string> names;
        NSCANDADOS(examiner, found, names);
        std::vector<AvaliacaoPresente> out;
        for (const EntradaAvaliacao& e : found)
            out.push_back({e.pasta, e.id, e.nome, e.tipo, e.cargo, e.dhCria, e.dhAcesso});
        return out;
    };
    s.nomeNovoDir = [](const std::string& id) { return CNOMENOVODIR(id, false); };
    s.abreDir = [](const std::string& folder, int examiner, int role, bool integrity) {
        return ABREDIR(folder, examiner, role, integrity);
    };
    s.abertaEmOutraCopia = [](const std::string& folder) { return LOUTRACOPIAUSA(folder); };
    s.atividadeLiberada = [](int activity) { return LATVLIBERADA(activity); };
    s.traduzToken = [](const std::string& word) { return CTRADUZTOKEN(word); };
    s.novoLogAtz = [](const std::string& folder) { NOVOLOGATZ(folder); };
    s.podeLerDados = [](double version, int type) {
        return LPODELERDADOS(static_cast<int>(std::lround(version * 100)), type);
    };
    s.fechaDir = [](bool logOut) { return !entradas().LFECHADIR || entradas().LFECHADIR(logOut); };
    s.avisoNaoDisponivel = [] { funcaoIndisponivel(0); };
    s.rotinaLeitura = [](const LeituraRecebida& r) { return RECEBEMESCLA(r); };
    s.criaRegistro = [](const std::string& folder, int examiner, int role) {
        return CRIAREGISTRO(folder, examiner, role);
    };
    s.fimRegistro = [] { FIMREGISTRO(); };
    s.integridade = [] { if (entradas().INTEGRIDADE) entradas().INTEGRIDADE(false); };
    instalaServicosIntercambio(std::move(s));
}

} // namespace vorlap
