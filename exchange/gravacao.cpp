/*
 * Drives the writing of an evaluation's data to a file: the list of purposes with their check
 * masks, the pre-write checks, the choice of folder, the archive write, automatic backups with
 * rotation, and the dispatch protocol. GRAVADISCO is the entry point. It takes a purpose, asking
 * for one when 0, stops on obsolete activities, and runs LTESTAGRAVA on the purpose's mask. It
 * then asks for a folder until one is accepted, writes through LCIPDIRDADOS or LCIPAVALCICLO, and
 * for purpose 710 shows the protocol. Several steps first use a replacement from
 * servicosIntercambio() and otherwise fall back to the global OBASESIS or OPARMSIS objects, which
 * may be null. The folder chooser can be replaced through defineSeletorPasta.
 */
#include "exchange/gravacao.h"

#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/tabelas/basevorlane.h"
#include "exchange/conteudo.h"
#include "exchange/dialogos.h"
#include "exchange/pregravacao.h"
#include "exchange/servicos.h"
#include "platform/table/fileio.h"
#include "support/archive/ui/cipui.h"
#include "support/choosefolder.h"
#include "support/files.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/mensagens.h"

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlap {

namespace fs = std::filesystem;

namespace {

// Separates message lines in the confirmations and alerts.
const char CR = '\r';

// Static chooser, empty until defineSeletorPasta sets it; while it is empty, escolhePasta falls
// back to CSELDIR.
SeletorPasta& seletor() {
    static SeletorPasta s;
    return s;
}

std::string escolhePasta(const std::string& start, const std::string& title) {
    if (seletor()) return seletor()(start, title);
    return CSELDIR(0, start, title, false);
}

// When system parameters are not loaded, a default-constructed set supplies the names, so the
// purpose labels can still be built.
const PARMSISTEMA& parametros() {
    static const PARMSISTEMA neutros;
    return OPARMSIS ? *OPARMSIS : neutros;
}

// False when the base or its control object is missing, so purpose 780 is not blocked then.
bool protegeIniciais() {
    if (!OBASESIS || !OBASESIS->oCtrl) return false;
    return OBASESIS->oCtrl->uValor("ProtegeIniExSeNec", false).logical();
}

// The examiner number "NUMEX" from the control object, or 0 when that object is missing.
int examinadorCriador() {
    if (!OBASESIS || !OBASESIS->oCtrl) return 0;
    return static_cast<int>(OBASESIS->oCtrl->uValor("NUMEX", 0).number());
}

// A folder's plain files of the extension, with their modification times.
std::vector<BackupPresente> backupsPresentes(const std::string& folder, const std::string& ext) {
    std::vector<BackupPresente> out;
    std::error_code ec;
    // The error_code form avoids exceptions. The first error ends the scan, and the files
    // collected so far are kept.
    for (fs::directory_iterator it(nativePath(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = fromPath(it->path().filename());
        if (!matchesMask(name, "*." + ext)) continue;
        struct stat st;
        // lstat does not follow links, so symbolic links, folders and other non-regular entries
        // are skipped.
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Modification time in nanoseconds: 2 s and 5 ns give 2000000005.
        out.push_back(
            {name, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
    }
    return out;
}

// A data file written inside the archive dialog, which stays open until the examiner closes it
// unless `autoClose`; an empty list is refused with the writer's own warning, before any dialog.
bool gravaComDialogo(const std::string& file, const std::vector<ArquivoDados>& files,
                     bool autoClose) {
    if (files.empty()) return gravaArquivoDados({file}, files, true);
    // The sum of the file sizes is the dialog's total for the progress bar.
    std::uint64_t total = 0;
    for (const ArquivoDados& f : files)
        total += f.tamanho;
    // The writer gets the dialog's progress reporter. Here, as on the empty-list path, an existing
    // file is replaced (replace = true).
    return CipProgressDialog(file, total, autoClose, [&](const CipWriteProgress& progress) {
        return gravaArquivoDados({file}, files, true, nullptr, progress);
    });
}

} // namespace

// A chooser that tests false sends escolhePasta back to CSELDIR.
void defineSeletorPasta(SeletorPasta s) {
    seletor() = std::move(s);
}

// Each entry holds a code, a label and a mask. The mask's bits pick the findings in
// achadosPreGravacao, and 0 means no checks. For example, 71 = 64+4+2+1 means the spelling
// question plus bits 1, 2 and 4, and 296 = 256+32+8. Labels are rebuilt from the current
// parameters on every call.
std::vector<FinalidadeGravacao> finalidadesGravacao() {
    const PARMSISTEMA& p = parametros();
    const std::string g = "Gravação de "_w;
    const std::string gd = "Gravação de dados para "_w;
    return {
        {700, "Simples cópia de segurança (nenhuma verificação preliminar)"_w, 0},
        {710,
         g + p.cIniREX + " para " + p.cIniEXSR + " agregar com outros (com geração de protocolo)"_w,
         67},
        {730, g + p.cIniREX + "s agregados para " + p.cIniEX + "s compararem avaliações"_w, 71},
        {740, g + p.cIniREX + "s ajustados para " + p.cIniEXSR + " agregar", 0},
        {750, g + p.cIniREX + "s ajustados para " + p.cNomeCoord, 71},
        {760, g + p.cIniREX + "s " + "ajustados" + " com Introdução Geral para "_w + p.cIniEX + "s",
         0},
        {770, g + p.cIniREX + "s depurados para o " + p.cIniEXSR, 0},
        {780,
         g + p.cIniREX + (p.lDepuraREX ? "s depurados" : "s ajustados") +
             " com Introdução Geral para "_w + p.cIniEX + "s prepararem consenso",
         0},
        {810, "Gravação de registros pós-consenso para "_w + p.cNomeCoord, 16},
        {820, "Gravação de registros de consenso para "_w + p.cIniEXSR + " integrar", 0},
        {830,
         "Gravação de registros pós-consenso para "_w + p.cIniEXRL + " apoiar preparo do " +
             p.cIniRA + " preliminar",
         0},
        {840, gd + p.cIniEXSR + " integrar " + p.cIniRA + " preliminar", 0},
        {850, gd + p.cIniEX + "s gerarem PVs", 0},
        {860, gd + p.cIniEXSR + " integrar PVs", 0},
        {870,
         "Gravação de PVs "_w + "integrados " + "para " + p.cIniEX + "s emitirem e estudarem PVs",
         0},
        {880, gd + p.cIniEXSR + " integrar sinalizações de OVs, se solicitado pelo "_w + p.cIniEXSR,
         0},
        {890, "Gravação de dados para equipe integrar sinalizações de OVs"_w, 0},
        {900, "Gravação de registros de consenso pós-visita para "_w + p.cIniEXSR + " integrar", 0},
        {910,
         g + p.cIniRA + " preliminar para " + p.cIniEXRL + " preparar sua parte, se for o caso", 0},
        {920, gd + p.cIniEXSR + " integrar " + p.cIniRA + " final", 0},
        {930,
         "Gravação do "_w + p.cIniRA + " final para equipe e " + p.cNomeCoord +
             ", para julgamento pós-visita"_w,
         296},
        {940,
         "Gravação de Avaliação de Desempenho de "_w + p.cIniEX + "s para " + p.cIniEXSR +
             " integrar, se solicitado pelo " + p.cIniEXSR,
         0},
        {950, "Gravação de dados de Avaliações de Encerramento do Ciclo para "_w + p.cNomeCoord, 0},
    };
}

// Unknown codes give 0. Purpose 930 with a conformity plan adds bit 128: 296 + 128 = 424. The
// whole list is rebuilt on every call.
int mascaraGravacao(int purpose, bool conformityPlan) {
    for (const FinalidadeGravacao& f : finalidadesGravacao())
        if (f.codigo == purpose) return f.mascara + (purpose == 930 && conformityPlan ? 128 : 0);
    return 0;
}

std::vector<std::string> achadosPreGravacao(int mask) {
    std::vector<std::string> out;
    const auto& replaced = servicosIntercambio().achadosPontuacao;
    std::optional<DadosPreGravacao> data;
    // Fixed order: the spelling question (64) comes first, then the rest from 1 to 256.
    for (int bit : {64, 1, 2, 4, 8, 16, 32, 128, 256}) {
        if (!(mask & bit)) continue;
        // Bit 64 adds a fixed question without reading any data.
        if (bit == 64) {
            out.push_back(
                "* A revisão ortográfica e gramatical das produções escritas foi feita?"_w);
            continue;
        }
        std::vector<std::string> findings;
        if (replaced) {
            findings = replaced(bit);
        } else {
            // Read at most once, only when a bit without a replacement needs it, and with the
            // whole mask; later bits reuse it.
            if (!data) data = lePreGravacao(pastaAvaliacaoAberta(), mask);
            findings = achadosDoBit(bit, *data);
        }
        // Sub-findings come with their own bullet.
        for (const std::string& finding : findings)
            out.push_back(finding.rfind("    - ", 0) == 0 ? finding : "* " + finding);
    }
    return out;
}

// With no findings it returns true without any dialog. Otherwise the findings are joined by CRLF
// and shown, and the result is true only when the examiner chooses to write anyway; with no GUI
// that is false.
bool LTESTAGRAVA(int mask) {
    const std::vector<std::string> findings = achadosPreGravacao(mask);
    if (findings.empty()) return true;
    std::string text;
    for (const std::string& f : findings)
        text += (text.empty() ? "" : "\r\n") + f;
    return DLGTESTEPREGRAVACAO(text);
}

bool LCIPDIRDADOS(const std::string& file, const std::string& folder, bool autoClose) {
    // The open evaluation's data file carries the examiner's working times and the moment of
    // the write.
    const std::string open = pastaAvaliacaoAberta();
    // Only when writing the open evaluation itself (compared as native paths) are the working
    // times and access moment updated, and this happens before the files are listed. The seconds
    // value filled in here is discarded.
    if (!open.empty() && nativePath(open) == nativePath(folder)) {
        if (const auto& f = servicosIntercambio().atzSegsOnOff) {
            f();
        } else if (OBASESIS && OBASESIS->oExam) {
            double secondsOn = 0;
            OBASESIS->oExam->AtzSegsOnOff(secondsOn);
        }
        if (OBASESIS && OBASESIS->oCtrl) OBASESIS->oCtrl->AtzAcesso();
    }
    return gravaComDialogo(file, listaArquivosAvaliacao(folder, arquivoLogAtz()), autoClose);
}

// Only the questionnaire tables go into this file, and the dialog stays open until it is closed.
bool LCIPAVALCICLO(const std::string& file, const std::string& folder) {
    return gravaComDialogo(file, listaQuestionarios(folder), false);
}

// Returns the path written, or "" when the Backup folder cannot be created or the write fails. The
// existing files are listed before the write, so the new backup can never be among those deleted.
// With replace false, the writer takes the first free name among the plain name and _(1) to _(99).
// Deletion uses that earlier list, which counts every plain file of the extension in the Backup
// folder.
std::string CBKPAUTO(const std::string& folder) {
    const std::string backup = CCONCATDIR(folder, "Backup");
    if (!LCRIADIR(backup)) return {};
    const std::string ext = extensaoDados();
    const std::vector<BackupPresente> before = backupsPresentes(backup, ext);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string evaluation = CREMOVECAMINHO(folder);
    // What an automatic backup ended midway left, whatever its moment, goes first.
    removePassagensOrfas(
        backup, [&](std::string_view target) { return lNomeBackupAuto(target, evaluation, ext); });
    std::vector<std::string> destinations;
    for (const std::string& name : nomesBackupAuto(evaluation, local, ext))
        destinations.push_back(CCONCATDIR(backup, name));
    std::string written;
    if (!gravaArquivoDados(destinations, listaArquivosAvaliacao(folder, arquivoLogAtz()), false,
                           &written))
        return {};
    // Only once the new backup stands do the oldest go.
    for (const std::string& name : backupsAExcluir(before))
        table::removeFile(CCONCATDIR(backup, name));
    // The folder is synced after the deletions, so its entries reflect the rotation.
    table::syncFolder(backup);
    return written;
}

// Counts comments and blank scores through the replacement, or else in the open evaluation's
// folder; when counting fails it alerts and shows nothing.
void PROTOCOLOREX(int examiner) {
    int comments = 0, blank = 0;
    const auto& conta = servicosIntercambio().contaProtocolo;
    const bool counted =
        conta ? conta(examiner, comments, blank)
              : contaProtocoloPasta(pastaAvaliacaoAberta(), examiner, comments, blank);
    if (!counted) {
        ALERTA("O protocolo de remessa não pôde ser calculado."_w);
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_mon counts from 0, hence the +1.
    DLGPROTOCOLOREX(protocoloRemessa(local.tm_mday, local.tm_mon + 1, comments, blank, examiner));
}

// The second argument is ignored. Nothing is written while any window is open or when no
// evaluation is open.
void GRAVADISCO(int purpose, int) {
    if (nJanelasAbertas() > 0) {
        INFORMACAO("Feche as janelas abertas para poder acionar funções de gravação de dados."_w);
        return;
    }
    const std::string dataFolder = pastaAvaliacaoAberta();
    if (dataFolder.empty()) return;
    // Only released purposes are offered. If none is released, or the dialog is cancelled (0),
    // nothing is written.
    if (purpose == 0) {
        std::vector<FinalidadeGravacao> released;
        for (const FinalidadeGravacao& f : finalidadesGravacao())
            if (atividadeLiberada(f.codigo)) released.push_back(f);
        if (released.empty()) return;
        purpose = DLGTIPOGRAVACAO(released);
        if (purpose == 0) return;
    }
    // Stops when either this purpose or activity 999 is obsolete.
    if (LATVOBSOLETA(purpose) || LATVOBSOLETA(999)) return;
    std::string ext = extensaoDados();
    if (purpose == 780 && protegeIniciais()) {
        INFORMACAO("Atenção! Faltou designar a equipe de consenso e liberar dados dos "_w +
                   traduzToken("Examinadores") + " para a Equipe.");
        return;
    }
    if (purpose == 950) {
        INFORMACAO("ATENÇÃO: O arquivo com dados de Avaliações de Encerramento do Ciclo gerado "
                   "por esta função NÃO é equivalente a um arquivo de cópia de segurança de sua "
                   "avaliação e só poderá ser lido corretamente pelo sistema Vorlane Apoio "
                   "utilizado pel"_w +
                   parametros().cNomeCoord + ".");
        // The questionnaire file gets its own extension, so its name differs from that of a full
        // data file.
        ext = "bda";
    }
    const auto& plano = servicosIntercambio().usaPlanoConformidade;
    const bool conformity =
        plano ? plano() : OBASESIS && OBASESIS->oCrit && OBASESIS->oCrit->lUsaPlano(2);
    if (!LTESTAGRAVA(mascaraGravacao(purpose, conformity))) return;

    // The file name is fixed once; the loop only changes the folder.
    const std::string name = CNOMEDEFBKP(ext);
    std::string path;
    // Cancelling the chooser ends everything. The chosen folder is remembered as "UltDirGravacao"
    // even if it is then declined. Declining the fixed-drive warning reopens the chooser, while
    // declining the overwrite ends the write.
    for (;;) {
        std::string start = programFolder();
        if (OCONFIG) start = OCONFIG->uValor("UltDirGravacao", start).text();
        const std::string folder = escolhePasta(
            start, "Indique a pasta onde deseja que o arquivo com dados de sua avaliação seja "
                   "gerado. Esse arquivo receberá o nome "_w +
                       name + ".");
        if (folder.empty()) return;
        if (OCONFIG) OCONFIG->NovoValor("UltDirGravacao", folder);
        path = CCONCATDIR(folder, name);
        if (W32_GETDRIVETYPE(folder) == kDriveFixed &&
            !LCONFIRMACAO("Você não indicou uma unidade de armazenamento removível para gravar "
                          "seus dados."_w +
                          CR + "Deseja prosseguir?"))
            continue;
        if (LEHARQ(path)) {
            if (!LCONFIRMACAO("O arquivo " + path + " já existe."_w + CR + CR +
                                  "Deseja sobrepô-lo?"_w,
                              4, true))
                return;
            // The old file stays until the new one has passed its test and takes its name;
            // only a folder that cannot be written is reported here.
            if (::access(nativePath(folder).c_str(), W_OK) != 0) {
                ALERTA("O disco está protegido contra gravação."_w + CR +
                       "Desproteja-o e tente novamente.");
                return;
            }
        }
        break;
    }
    // Purpose 950 writes only the questionnaires. Every other purpose writes the whole folder and
    // leaves the dialog open.
    const bool ok =
        purpose == 950 ? LCIPAVALCICLO(path, dataFolder) : LCIPDIRDADOS(path, dataFolder, false);
    // The protocol is shown only after a successful 710 write.
    if (ok && purpose == 710) PROTOCOLOREX(examinadorCriador());
}

} // namespace vorlap
