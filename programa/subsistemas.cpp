/*
 * Fills the lower subsystems' entry tables and hooks with the routines of the higher ones, in one
 * call made before start-up. It sets the table layer's index reporter and installs scoring, the
 * preview toolbar hook and the editor services. It then sorts the forms' dialogs by button name
 * and by activity code, fills the shell's entry table, and hands the exchange its services. The
 * help table sits in a holder that is never destroyed and that the help entries share: opening it
 * sets OHELP, closing clears OHELP before ending the table, and the other help entries do nothing
 * while OHELP is null.
 */
#include "programa/subsistemas.h"

#include "data/base/servicoseditores.h"
#include "data/criterios/helpdbf.h"
#include "data/criterios/terminologia.h"
#include "data/tabelas/basevorlane.h"
#include "data/textos/congerdbf.h"
#include "editors/avalciclo.h"
#include "editors/comdep.h"
#include "editors/comra.h"
#include "editors/conclusoes.h"
#include "editors/equipe.h"
#include "editors/janelaedicaocomrex.h"
#include "editors/janelas.h"
#include "editors/trocapfom.h"
#include "editors/visita.h"
#include "exchange/gravacao.h"
#include "exchange/leitura.h"
#include "exchange/mesclagem.h"
#include "exchange/restauracao.h"
#include "exchange/servicos.h"
#include "exchange/textoexport.h"
#include "platform/table/ntx.h"
#include "reports/form8.h"
#include "reports/formularios.h"
#include "reports/preview.h"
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
#include "shell/janelaprincipal.h"
#include "shell/menus.h"
#include "shell/ortografia.h"
#include "shell/servicos.h"
#include "support/archive/ui/cipui.h"
#include "toolkit/impressora.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

// The help table of the running program, from start-up to shut-down. The holder is never
// destroyed: a program ended by exit() (the display lost) must not end a table after the
// engine's registry of work areas is gone; the shut-down ends the table.
std::unique_ptr<vorlap::HELPDBF>& ajuda = *new std::unique_ptr<vorlap::HELPDBF>;

} // namespace

namespace vorlap {

void instalaSubsistemas() {
    // An index found at odds with its table is told to the user as the integrity pass's
    // findings are; the next opening without other users builds it again, and tells so as
    // information.
    table::setIndexProblemReporter([](const std::string& message, table::IndexReport kind) {
        if (kind == table::IndexReport::Rebuilt)
            INFORMACAO(message);
        else
            ERRO(message);
    });
    installScoring();
    avisoFolhaFerramentas() = [](std::shared_ptr<BITMAP> sheet) {
        installPreviewToolbarSheet(std::move(sheet));
    };
    installEditorServices(
        {[](const std::string& text, int& sign) { return LTROCAPFOMPADROES(text, sign); }});
    // The forms' dialogs, from the table of forms: by name for the editors' buttons, by activity
    // code for the print menu.
    EntradasFormularios forms;
    std::map<int, DialogoFormulario> dialogosImpressao;
    for (const Formulario& f : tabelaFormularios()) {
        // A form whose activity code is zero gets no print-menu entry. A later form with the same
        // code replaces the earlier one's dialog in the map.
        if (f.nAtividade) dialogosImpressao[f.nAtividade] = f.abre;
        for (const EntradaBotao& b : f.entradas) {
            // FORM1 and FORM1B go to their own slots and any other name goes to outros; a name
            // repeated across forms keeps the last form's dialog.
            if (b.cNome == "FORM1")
                forms.form1 = b.abre;
            else if (b.cNome == "FORM1B")
                forms.form1B = b.abre;
            else
                forms.outros[b.cNome] = b.abre;
        }
    }
    FORM8() = [] { DIALOGOFORM8(); };
    forms.indisponivel = [] { funcaoIndisponivel(0); };
    forms.liberada = [](int activity) { return LATVLIBERADA(activity); };
    installFormEntries(std::move(forms));

    // A reference into the shell's shared table, so every assignment below lands there. LFECHADIR
    // and INTEGRIDADE are not set here; the services further down read them through entradas() at
    // call time rather than capturing them now.
    Entradas& e = entradas();
    e.GRAVADISCO = [](int purpose, int role) { GRAVADISCO(purpose, role); };
    e.LEDISCO = [](int code, int role, int examiner, std::function<void()> afterReading) {
        LEDISCO(code, role, examiner, std::move(afterReading));
    };
    e.recuperaRestauracoes = [] { RECUPERARESTAURACOES(); };
    // The map is moved into the lambda, so the local is left empty after this. A known code opens
    // its dialog with both arguments unset. An unknown code is passed on to funcaoIndisponivel,
    // while the other unavailable hooks pass 0.
    e.FORMULARIO = [dialogosImpressao = std::move(dialogosImpressao)](int code) {
        const auto it = dialogosImpressao.find(code);
        if (it != dialogosImpressao.end())
            it->second(std::nullopt, std::nullopt);
        else
            funcaoIndisponivel(code);
    };
    e.podeFecharAvaliacao = [] { return lPodeFecharAvaliacao(); };
    e.fechaDialogosImpressao = [] { return lFechaDialogosForm(); };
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
    // The visit services get data initialisation and the beep; their third member is left empty.
    instalaServicosVisita(
        {[](int wanted) { INICDADOS(wanted); }, [](int kind) { DEBUGBEEP(kind); }, {}});

    e.abreAjuda = [] {
        // OHELP is pointed at the table only after Cria. The entry returns what lReindexa returns.
        ajuda = std::make_unique<HELPDBF>();
        ajuda->Cria();
        OHELP = ajuda.get();
        return ajuda->lReindexa();
    };
    e.fechaAjuda = [] {
        // OHELP is cleared first, so DicaDoDia, SobreLogo and VORAJUDA find it null and do nothing
        // while the table ends and after.
        OHELP = nullptr;
        if (ajuda) ajuda->Fim();
        ajuda.reset();
    };
    e.DicaDoDia = [] {
        if (OHELP) OHELP->DicaDoDia();
    };
    e.SobreLogo = [](int logo) {
        if (OHELP) OHELP->SobreLogo(logo);
    };
    e.VORAJUDA = [] {
        if (OHELP) OHELP->Ativa();
    };
    e.AJUDACRITERIOS = [] {
        if (OBASESIS && OBASESIS->oCrit) OBASESIS->oCrit->Ativa();
    };

    ServicosIntercambio s;
    // With no main window, the count of open windows is 0.
    s.janelasAbertas = [] { return OJANPRI ? OJANPRI->nJanelas() : 0; };
    s.pastaAberta = [] { return CDIRDADOS; };
    s.arquivoLogAtz = [] { return CARQLOGATZ(); };
    // The program's version is an integer in hundredths: 215 gives 2.15.
    s.versaoSistema = [] { return versaoPrograma() / 100.0; };
    s.avaliacoesPresentes = [](int examiner) {
        std::vector<EntradaAvaliacao> found;
        std::vector<std::string> names;
        NSCANDADOS(examiner, found, names);
        std::vector<AvaliacaoPresente> out;
        // Only the assessment entries are handed on, field by field; the names list filled by
        // NSCANDADOS is not used.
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
        // The version is turned back into hundredths by rounding, not truncation: 2.15 * 100 is
        // 214.99999999999997 in double, which lround makes 215, where a cast would give 214.
        return LPODELERDADOS(static_cast<int>(std::lround(version * 100)), type);
    };
    // When the shell has no LFECHADIR installed, closing counts as done and returns true.
    s.fechaDir = [](bool logOut) { return !entradas().LFECHADIR || entradas().LFECHADIR(logOut); };
    s.avisoNaoDisponivel = [] { funcaoIndisponivel(0); };
    s.rotinaLeitura = [](const LeituraRecebida& r) { return RECEBEMESCLA(r); };
    s.criaRegistro = [](const std::string& folder, int examiner, int role) {
        return CRIAREGISTRO(folder, examiner, role);
    };
    s.fimRegistro = [] { FIMREGISTRO(); };
    s.integridade = [] {
        // Does nothing when the shell has no integrity routine installed.
        if (entradas().INTEGRIDADE) entradas().INTEGRIDADE(false);
    };
    instalaServicosIntercambio(std::move(s));
}

} // namespace vorlap
