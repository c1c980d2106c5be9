/*
 * Receives data that another examiner exported and merges it into the evaluation that is open.
 * Each receiving routine checks the file with LCONFEREMESCLA, checks the team size, asks what to
 * take where needed, and takes an automatic backup with LBKPMESCLA. It then describes its work as
 * a MesclaEncenada, with callbacks for table steps, whole-file replacements and a final check, and
 * hands it to LAPLICAMESCLA. LAPLICAMESCLA closes the evaluation, holds its session marker, copies
 * every table file into a staging folder and runs the callbacks on that copy. Only after the
 * staging is made durable is it swapped in and the evaluation reopened. RECEBEMESCLA picks the
 * routine from the purpose code of the received file.
 */
#include "exchange/mesclagem.h"

#include "data/base/parmsistema.h"
#include "data/base/recortes.h"
#include "data/base/registros.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/tabelas/basevorlane.h"
#include "exchange/conferencia.h"
#include "exchange/gravacao.h"
#include "exchange/leitura.h"
#include "exchange/restauracao.h"
#include "exchange/selecao.h"
#include "exchange/sincpvs.h"
#include "platform/table/durable.h"
#include "platform/table/fileio.h"
#include "platform/table/workarea.h"
#include "support/files.h"
#include "support/nativefiles.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/mensagens.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace vorlap {

namespace fs = std::filesystem;

namespace {

// Joins the lines of the messages shown to the user.
const char CR = '\r';

// The session marker the shell keeps in an evaluation folder while a copy has it open; held
// exclusively by a merge from the closing to the swap, so that no copy opens the evaluation
// in between (an opening waits for it).
class TravaSessao {
public:
    // The lock is taken without waiting: if another holder has the marker, the descriptor is
    // closed at once and ok() reports false. A failed open also leaves fd_ negative, with the same
    // result.
    explicit TravaSessao(const std::string& folder) {
        fd_ = ::open(toPath(CCONCATDIR(folder, "SESSAO.LCK")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC,
                     0644);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    // Every early return of a merge drops the marker through the destructor.
    ~TravaSessao() { solta(); }
    // Copying is deleted because two copies would unlock and close the same descriptor twice.
    TravaSessao(const TravaSessao&) = delete;
    TravaSessao& operator=(const TravaSessao&) = delete;
    bool ok() const { return fd_ >= 0; }
    // Calling this again does nothing because fd_ is set to -1, so an explicit release followed by
    // the destructor is harmless.
    void solta() {
        if (fd_ < 0) return;
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// For example, "EXAM" in folder F gives F/EXAM.DBF.
std::string tabela(const std::string& folder, const char* name) {
    return CCONCATDIR(folder, std::string(name) + ".DBF");
}

// Non-numeric values give 0, so such rows count as examiner 0. Numbers are truncated toward zero.
int numero(const table::WorkArea& a, const char* field) {
    const Value v = a.fieldGet(field);
    return v.isNumber() ? static_cast<int>(v.number()) : 0;
}

// The examiner's kept rows of a table read with the engine; -1 when it cannot be read.
long contaDoExaminador(const std::string& path, int examiner) {
    AreaLeitura leitura;
    if (!leitura.abre(path, true)) return -1;
    table::WorkArea& a = *leitura.area();
    long n = 0;
    // Every row of the table is visited, and only NUMEX is compared.
    for (a.goTop(); !a.eof(); a.skip())
        if (numero(a, "NUMEX") == examiner) ++n;
    return n;
}

// Deletes every row of the examiner in the table, packs it, and appends the file's rows of the
// examiner; the growth of the table comes back.
bool substituiDoExaminador(SHAREDDBF& t, const std::string& from, int examiner, long& growth) {
    // Cleared first, so a caller sees 0 growth after any failed step.
    growth = 0;
    {
        // The delete pass lives in its own scope, so its area is committed and released before
        // lEnxuga packs the table.
        dados::AreaPropria a(t, 1, true);
        if (!a.ok()) return false;
        // Order 0 walks the rows in physical order, so deleting during the walk does not depend on
        // an index.
        a->setOrder(0);
        for (a->goTop(); !a->eof(); a->skip())
            if (numero(*a, "NUMEX") == examiner && !a->deleteRecord()) return false;
        if (!a->commit()) return false;
    }
    if (!t.lEnxuga()) return false;
    dados::AreaPropria a(t, 1, true);
    if (!a.ok()) return false;
    // The count is taken after the pack, so growth is only the appended rows. For example, 40 rows
    // before and 52 after the filtered append gives a growth of 12.
    const long before = a->recCount();
    const auto appended = a->appendFrom(from, "NUMEX == " + std::to_string(examiner));
    if (!appended || !a->commit()) return false;
    growth = a->recCount() - before;
    return true;
}

int examinadorProprio() {
    // Without a base or a control table the own examiner is 0, and that number matches no real
    // examiner in the checks below.
    if (!OBASESIS || !OBASESIS->oCtrl) return 0;
    return static_cast<int>(OBASESIS->oCtrl->uValor("NUMEX", 0).number());
}

bool marcaSenior(int examiner) {
    // False when there is no base or control table, or when the control table refuses the new
    // NUMEXSR value.
    return OBASESIS && OBASESIS->oCtrl && OBASESIS->oCtrl->NovoValor("NUMEXSR", Value(examiner));
}

// Every examiner answers each question of the examiner-performance questionnaire once.
bool confereRespostas() {
    // With no response table there is nothing to check, so the merge goes on.
    if (!OBASESIS || !OBASESIS->oAEXresp) return true;
    return OBASESIS->oAEXresp->lChkRegs();
}

std::vector<std::string> arquivosDeTabela(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    // The loop stops at the first error, so an unreadable folder yields only the names already
    // collected.
    for (fs::directory_iterator it(nativePath(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        // symlink_status does not follow links, so links and subfolders are left out and only
        // regular DBF and DBT files are copied.
        const fs::file_status st = it->symlink_status(ec);
        if (ec || !fs::is_regular_file(st)) continue;
        const std::string name = fromPath(it->path().filename());
        if (matchesMask(name, "*.DBF") || matchesMask(name, "*.DBT")) out.push_back(name);
    }
    return out;
}

// Every table of the staging opens with the engine and reads whole.
bool stagingLimpo(const std::string& staging) {
    // The folder as a whole must first read as an evaluation; then each DBF must open cleanly. DBT
    // files are checked only through their tables.
    if (!LEHDDVORLANE(staging)) return false;
    for (const std::string& name : arquivosDeTabela(staging))
        if (matchesMask(name, "*.DBF") && !tabelaAbreLimpa(CCONCATDIR(staging, name))) return false;
    return true;
}

// Gives the words that follow "recebimento" in messages for each purpose code; an unknown code
// gives an empty phrase. When no system parameters are loaded, default-constructed ones stand in.
std::string frasePadrao(int purpose) {
    const PARMSISTEMA neutros;
    const PARMSISTEMA& p = OPARMSIS ? *OPARMSIS : neutros;
    switch (purpose) {
    case 1010:
        return "de dados " + p.cIniREX;
    case 1020:
        return "de dados " + p.cIniREX + " depurados";
    case 1050:
    case 1060:
        return "de dados do consenso";
    case 1091:
        return "de dados de Avaliação de Desempenho dos "_w + CTRADUZTOKEN("Examinadores");
    case 1040:
        return "de dados " + p.cIniRA;
    case 1070:
    case 1080:
        return "de PVs/OVs";
    case 1090:
        return "de avaliação completa"_w;
    default:
        return {};
    }
}

} // namespace

// --- the frame ----------------------------------------------------------------------------------

bool LEQUIPEACEITA(int sender) {
    if (!OBASESIS || !OBASESIS->oExam) return false;
    EXAMDBF& exam = *OBASESIS->oExam;
    // A sender who is already in the team always passes, whatever its size.
    if (exam.lExisteExam(sender)) return true;
    int count = 0;
    double on = 0, off = 0;
    exam.Conta(count, on, off);
    // A new sender is refused once the team already holds kLimiteEquipe examiners.
    if (count < kLimiteEquipe) return true;
    ALERTA("Não é possível continuar o recebimento de dados pois a equipe desta avaliação já "
           "atingiu o limite de "_w +
           std::to_string(kLimiteEquipe) + " " + CTRADUZTOKEN("Examinadores") + ".");
    return false;
}

bool LBKPMESCLA(const std::string& phrase) {
    // Returns false only when the backup failed and the user declines to go on. A backup that
    // succeeds is announced together with its path.
    const std::string backup = CBKPAUTO(pastaAvaliacaoAberta());
    if (backup.empty())
        return LCONFIRMACAO("Não foi possível fazer uma cópia de segurança automática dos seus "
                            "dados."_w +
                                CR + "Deseja continuar o recebimento " + phrase + " assim mesmo?",
                            4, true);
    INFORMACAO("O Vorlane fez uma cópia de segurança automática dos seus dados."_w + CR +
               "Caso o resultado do recebimento " + phrase +
               " não seja satisfatório, você poderá recorrer a este arquivo para voltar à "
               "situação anterior:"_w +
               CR + backup);
    return true;
}

// Runs a staged merge: close, lock, copy into the staging, apply the steps there, check, make
// durable, swap, reopen. Every failure before the swap discards the staging and reopens the
// original, so the failure message can say the evaluation is unchanged.
bool LAPLICAMESCLA(const MesclaEncenada& m) {
    const ServicosIntercambio& sv = servicosIntercambio();
    const std::string folder = pastaAvaliacaoAberta();
    const int examiner = NEXSIS;
    const int role = NCARGOSIS;
    const std::string falhou = "Não foi possível concluir o recebimento "_w + m.frase +
                               ". Sua avaliação não foi alterada."_w;
    // Without the registry services the steps cannot be run against the staging, so nothing is
    // touched.
    if (folder.empty() || !sv.criaRegistro || !sv.fimRegistro) {
        ALERTA(falhou);
        return false;
    }
    // If the evaluation refuses to close, the routine returns before anything is locked or copied,
    // and does not reopen.
    if (sv.fechaDir && !sv.fechaDir(false)) return false;
    // One action: the tables written on the way reach the disk once, before the staging is
    // swapped in (a rename flushes them first), and the rest at the end.
    table::DurableAction acao;
    // Reopens with the examiner and role read before the close, so the reopened evaluation is the
    // one that was open.
    auto reabre = [&] { return sv.abreDir && sv.abreDir(folder, examiner, role, false); };
    // The whole evaluation is claimed: no other copy has it open, and none opens it until the
    // staging stands in its place.
    const bool elsewhere = sv.abertaEmOutraCopia && sv.abertaEmOutraCopia(folder);
    TravaSessao trava(folder);
    if (elsewhere || !trava.ok()) {
        // The marker is released before reopening, because an opening waits for it.
        trava.solta();
        ALERTA("A avaliação "_w + folder + " está aberta em outra cópia do "_w + UINFOAPP(1) + ".");
        reabre();
        return false;
    }
    const std::string staging = criaStaging();
    // Cleanup for every failure up to the swap. The staging is removed only if it exists, and the
    // lock is released before the reopen for the same reason as above.
    auto falha = [&] {
        if (!staging.empty() && LEHDIR(staging)) descartaStaging(staging);
        trava.solta();
        reabre();
        ALERTA(falhou);
        return false;
    };
    if (staging.empty()) return falha();
    {
        // Nothing in the staging counts before it is made durable whole (fechaStaging): the
        // steps leave its files and its folder unflushed.
        table::ScratchFolder rascunho(staging);
        // Every DBF and DBT of the evaluation is copied and verified, so the steps work on a full
        // copy.
        for (const std::string& name : arquivosDeTabela(folder))
            if (!copiaConferida(CCONCATDIR(folder, name), CCONCATDIR(staging, name)))
                return falha();
        if (!sv.criaRegistro(staging, examiner, role)) return falha();
        // A merge without steps counts as applied. fimRegistro still runs after failed steps, so
        // the registry is closed before any early return.
        const bool applied = m.passos ? m.passos() : true;
        sv.fimRegistro();
        table::selectArea(1);
        // The checks run in order: whole-file replacements come after the table steps,
        // stagingLimpo then reopens every table including the replaced ones, and the merge's own
        // check runs last.
        if (!applied || (m.arquivos && !m.arquivos(staging)) || !stagingLimpo(staging) ||
            (m.confere && !m.confere(staging)))
            return falha();
    }
    // The staging is made durable first and then swapped, so the evaluation is only ever replaced
    // by a staging that reached the disk whole.
    if (!fechaStaging(staging, folder)) return falha();
    if (!trocaStaging(staging, folder)) return falha();
    // Released only after the swap, so no opening can slip in between.
    trava.solta();
    if (!reabre()) {
        ALERTA("A avaliação "_w + folder + " recebeu os dados, mas não pôde ser aberta."_w);
        return false;
    }
    // The integrity pass runs only when the merge asks for it and the service exists, and only
    // once the evaluation is reopened on the new data.
    if (m.integridade && sv.integridade) sv.integridade();
    if (!acao.finish()) {
        // The received data already stand in the evaluation, which is open on them: they stay.
        ALERTA("O recebimento "_w + m.frase +
               " foi feito, mas o disco não confirmou a gravação dos dados recebidos."_w + CR +
               "Os dados recebidos foram mantidos na avaliação; verifique o disco antes de "
               "continuar."_w);
        return false;
    }
    return true;
}

// --- examiners ----------------------------------------------------------------------------------

bool LEREMETENTE(const std::string& folder, int sender) {
    // Reads the sender's row from the file's EXAM table and writes it into the local team for the
    // current candidate. Fails when the sender has no row in the file.
    if (!OBASESIS || !OBASESIS->oExam) return false;
    EXAMDBF& exam = *OBASESIS->oExam;
    AreaLeitura leitura;
    if (!leitura.abre(tabela(folder, "EXAM"))) return false;
    table::WorkArea& a = *leitura.area();
    a.goTop();
    // Linear search; the first row with the sender's number is used.
    while (!a.eof() && numero(a, "NUMEX") != sender)
        a.skip();
    if (a.eof()) return false;
    std::optional<long> colour;
    // Only a new examiner gets a colour. For example, with 3 examiners on the team the newcomer
    // gets NCOREXPADRAO(4); an existing examiner keeps its colour because nullopt is passed.
    if (!exam.lExisteExam(sender)) {
        int count = 0;
        double on = 0, off = 0;
        exam.Conta(count, on, off);
        colour = NCOREXPADRAO(count + 1);
    }
    const bool ok = exam.lAtzExam(
        sender, NCANDSIS, dados::cCampoDecripto(a, "INIEX"), dados::cCampoDecripto(a, "NOMEX"),
        dados::cCampoDecripto(a, "TEL"), dados::cCampoDecripto(a, "CIDADE"),
        dados::cCampoDecripto(a, "EMAIL"), true, dados::nCampo(a, "SEGSON"),
        dados::nCampo(a, "SEGSOFF"), std::nullopt, colour);
    // Any change to the team is followed by the check that every examiner answers each question
    // once.
    return ok && confereRespostas();
}

// Writes every examiner of the file's team into the local team, stopping at the first failed
// write.
bool LEEQUIPE(const std::string& folder) {
    if (!OBASESIS || !OBASESIS->oExam) return false;
    EXAMDBF& exam = *OBASESIS->oExam;
    const int own = examinadorProprio();
    AreaLeitura leitura;
    if (!leitura.abre(tabela(folder, "EXAM"))) return false;
    table::WorkArea& a = *leitura.area();
    std::vector<std::pair<int, long>> order;
    for (a.goTop(); !a.eof(); a.skip())
        order.emplace_back(numero(a, "NUMEX"), a.recNo());
    // Sorting pairs of number and record number applies examiners in ascending order. A number
    // repeated in the file is applied in record order, so its last row wins.
    std::sort(order.begin(), order.end());
    for (const auto& [number, record] : order) {
        // Rows with number 0, which includes rows whose NUMEX is not numeric, are skipped.
        if (number == 0) continue;
        a.goTo(record);
        const Value usa = a.fieldGet("USAPONT");
        // Scoring counts only when USAPONT is a logical true.
        const bool scoring = usa.isLogical() && usa.logical();
        const std::string items = dados::cCampoDecripto(a, "ITENS");
        const long colour = static_cast<long>(dados::nCampo(a, "COR"));
        // For the own examiner only scoring, items and colour are taken, and the personal fields
        // stay as they are locally. Every other examiner is written in full for the current
        // candidate.
        const bool ok =
            number == own
                ? exam.lAtzExam(number, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                std::nullopt, std::nullopt, scoring, std::nullopt, std::nullopt,
                                items, colour)
                : exam.lAtzExam(number, NCANDSIS, dados::cCampoDecripto(a, "INIEX"),
                                dados::cCampoDecripto(a, "NOMEX"), dados::cCampoDecripto(a, "TEL"),
                                dados::cCampoDecripto(a, "CIDADE"),
                                dados::cCampoDecripto(a, "EMAIL"), scoring,
                                dados::nCampo(a, "SEGSON"), dados::nCampo(a, "SEGSOFF"), items,
                                colour);
        if (!ok) return false;
    }
    return confereRespostas();
}

// --- individual reports -------------------------------------------------------------------------

void LEREX(const std::string& folder, int sender) {
    // Replaces the sender's individual comments and scores with those in the file. Each gate (file
    // check, team size, backup) can stop the receive before anything is staged.
    if (!OBASESIS || !LCONFEREMESCLA(1010, folder, sender)) return;
    if (!LEQUIPEACEITA(sender)) return;
    const std::string phrase = frasePadrao(1010);
    // "REX" stands in when no system parameters are loaded.
    const std::string rex = OPARMSIS ? OPARMSIS->cIniREX : std::string("REX");
    if (!LBKPMESCLA(phrase)) return;
    const std::string comments = tabela(folder, "COMREX");
    // Counted from the received file before the merge. An unreadable table gives -1, which no row
    // count can match, so the final check fails.
    const long expected = contaDoExaminador(comments, sender);
    long received = 0;
    MesclaEncenada m;
    m.frase = phrase;
    // The steps are chained with &&, so the first failure stops the rest. The senior mark goes to
    // the own examiner, not to the sender.
    m.passos = [&] {
        BASEVORLANE& b = *OBASESIS;
        if (!b.oComRex || !b.oPonEx || !LEREMETENTE(folder, sender)) return false;
        long scores = 0;
        return substituiDoExaminador(*b.oComRex, comments, sender, received) &&
               substituiDoExaminador(*b.oPonEx, tabela(folder, "PONEX"), sender, scores) &&
               b.oPonEx->lChkRegsEx(NCANDSIS, sender) && marcaSenior(examinadorProprio());
    };
    // Both counts must agree with the file. For example, if the file holds 7 comments of the
    // sender, the append must have grown COMREX by 7, and the staging's COMREX must hold exactly 7
    // rows of the sender.
    m.confere = [&](const std::string& staging) {
        return received == expected &&
               contaDoExaminador(tabela(staging, "COMREX"), sender) == expected;
    };
    if (!LAPLICAMESCLA(m)) return;
    INFORMACAO("Recebimento de dados "_w + rex + " concluído."_w + CR + std::to_string(received) +
               " comentário(s) recebido(s)."_w);
}

// --- depurated comments --------------------------------------------------------------------------

namespace {

// Appends to the area a copy of the source's current row, field by field where both have it.
bool copiaLinha(const table::WorkArea& from, table::WorkArea& to) {
    // Fields are matched by name. Destination fields missing from the source stay blank, and
    // source-only fields are dropped.
    if (!to.appendBlank()) return false;
    for (int p = 1; p <= to.fieldCount(); ++p) {
        const int q = from.fieldPos(to.fieldName(p));
        if (q > 0 && !to.fieldPut(p, from.fieldGet(q))) return false;
    }
    return true;
}

} // namespace

// Replaces the depurated comments of the chosen items with the file's rows for those items. Unlike
// LEREX, rows are chosen by CODCRIT and not by examiner.
void LEDEP(const std::string& folder, int sender) {
    if (!OBASESIS || !OBASESIS->oCrit || !LCONFEREMESCLA(1020, folder, sender)) return;
    if (!LEQUIPEACEITA(sender)) return;
    const std::string rex = OPARMSIS ? OPARMSIS->cIniREX : std::string("REX");
    std::string list;
    // LSELDEP fills list with the chosen items; a cancel stops before the backup.
    if (!LSELDEP("Recebimento de dados "_w + rex + " depurados",
                 "Indique para quais "_w + CTRADUZTOKEN("itens") +
                     " de avaliação deseja receber comentários "_w + rex +
                     " depurados contidos no arquivo fornecido."_w,
                 list))
        return;
    const std::string phrase = frasePadrao(1020);
    if (!LBKPMESCLA(phrase)) return;
    long received = 0;
    MesclaEncenada m;
    m.frase = phrase;
    m.passos = [&] {
        BASEVORLANE& b = *OBASESIS;
        if (!b.oComDep || !b.oCrit || !LEREMETENTE(folder, sender)) return false;
        const CRITDBF& crit = *b.oCrit;
        // CODCRIT is trimmed of blanks before it is tested against the chosen list, on both the
        // local and the file side.
        auto selected = [&](const table::WorkArea& w) {
            return crit.lCodCritSel(dados::semBrancos(dados::cCampo(w, "CODCRIT")), list);
        };
        {
            dados::AreaPropria a(*b.oComDep, 1, true);
            if (!a.ok()) return false;
            a->setOrder(0);
            // First every local row of a chosen item is deleted, then the table is packed, and
            // only then are the file's rows of those items appended.
            for (a->goTop(); !a->eof(); a->skip())
                if (selected(*a) && !a->deleteRecord()) return false;
            if (!a->commit()) return false;
        }
        if (!b.oComDep->lEnxuga()) return false;
        AreaLeitura leitura;
        if (!leitura.abre(tabela(folder, "COMDEP"))) return false;
        table::WorkArea& f = *leitura.area();
        dados::AreaPropria a(*b.oComDep, 1, true);
        if (!a.ok()) return false;
        const long before = a->recCount();
        for (f.goTop(); !f.eof(); f.skip())
            if (selected(f) && !copiaLinha(f, *a)) return false;
        if (!a->commit()) return false;
        // received is the table's growth after the appended rows are committed.
        received = a->recCount() - before;
        return marcaSenior(examinadorProprio());
    };
    if (!LAPLICAMESCLA(m)) return;
    INFORMACAO("Recebimento de dados "_w + rex + " depurados concluído."_w + CR +
               std::to_string(received) + " comentário(s) depurado(s) recebido(s)."_w);
}

// --- consensus data -----------------------------------------------------------------------------

bool copiaConsenso(const std::string& folder, const SelecaoConsenso& chosen) {
    // Copies the chosen consensus parts from the file's PONITEM into local rows with the same key.
    // The key is the candidate number padded to 4 digits followed by CODCRIT.
    if (!OBASESIS || !OBASESIS->oPonItem) return false;
    PONITEMDBF& items = *OBASESIS->oPonItem;
    AreaLeitura leitura;
    if (!leitura.abre(tabela(folder, "PONITEM"))) return false;
    table::WorkArea& f = *leitura.area();
    dados::AreaPropria a(items, 1, true);
    if (!a.ok()) return false;
    for (f.goTop(); !f.eof(); f.skip()) {
        const std::string key = dados::cStrN(numero(f, "NUMCAND"), 4) + dados::cCampo(f, "CODCRIT");
        // The file never adds rows here; it only overwrites matching ones.
        if (!dados::lBusca(*a, key)) continue; // rows missing here are skipped
        // Each of the four parts is copied independently. Scores go through CopiaPerc for column 1
        // or 2, and each discussion is copied together with its matching DHATZ field.
        if (chosen.pontuacoes1) items.CopiaPerc(f.number(), a.numero(), 1);
        if (chosen.discussoes1) {
            a->fieldPut("DISCU1", f.fieldGet("DISCU1"));
            a->fieldPut("DHATZ1", f.fieldGet("DHATZ1"));
        }
        if (chosen.pontuacoes2) items.CopiaPerc(f.number(), a.numero(), 2);
        if (chosen.discussoes2) {
            a->fieldPut("DISCU2", f.fieldGet("DISCU2"));
            a->fieldPut("DHATZ2", f.fieldGet("DHATZ2"));
        }
    }
    return a->commit();
}

void LECONS(int purpose, const std::string& folder, int sender) {
    if (!OBASESIS || !LCONFEREMESCLA(purpose, folder, sender)) return;
    if (!LEQUIPEACEITA(sender)) return;
    SelecaoConsenso chosen;
    // purpose 1060 is passed on as the selector's flag; 1050 and 1060 otherwise share this
    // routine.
    if (!LSELCONS("Integração de dados do consenso"_w,
                  "Assinale abaixo quais dados de consenso de sua avaliação deseja substituir "
                  "pelos contidos no arquivo fornecido."_w,
                  purpose == 1060, chosen))
        return;
    const std::string phrase = frasePadrao(purpose);
    if (!LBKPMESCLA(phrase)) return;
    const int role = NCARGOSIS;
    MesclaEncenada m;
    m.frase = phrase;
    m.passos = [&] {
        BASEVORLANE& b = *OBASESIS;
        if (!b.oPonItem || !LEREMETENTE(folder, sender) || !copiaConsenso(folder, chosen))
            return false;
        b.oPonItem->lAtualiza(NCANDSIS);
        // The senior mark is written only for role 2; other roles pass this step.
        return role != 2 || marcaSenior(examinadorProprio());
    };
    if (!LAPLICAMESCLA(m)) return;
    INFORMACAO("Integração de dados do consenso concluída."_w);
}

// --- examiner-performance assessment -------------------------------------------------------------

bool LADICAEX(const std::string& folder, int) {
    // Merges the file's examiner-performance answers into local rows that match. It never adds
    // rows, and it reports whether any field changed.
    if (!OBASESIS || !OBASESIS->oAEXresp) return false;
    AreaLeitura leitura;
    if (!leitura.abre(tabela(folder, "NAEX-RESP"))) return false;
    table::WorkArea& f = *leitura.area();
    dados::AreaPropria a(*OBASESIS->oAEXresp, 0, true);
    if (!a.ok()) return false;
    a->setOrder(0);
    // The local rows by candidate, examiner and question.
    std::map<std::string, long> local;
    // The key is candidate (4 digits), examiner (5 digits) and question code without blanks.
    // emplace keeps the first local row when a key repeats.
    auto chave = [](const table::WorkArea& w) {
        return dados::cStrN(numero(w, "NUMCAND"), 4) + dados::cStrN(numero(w, "NUMEX"), 5) +
               dados::semBrancos(dados::cCampo(w, "CODQ"));
    };
    for (a->goTop(); !a->eof(); a->skip())
        local.emplace(chave(*a), a->recNo());
    bool changed = false;
    for (f.goTop(); !f.eof(); f.skip()) {
        const auto it = local.find(chave(f));
        if (it == local.end()) continue;
        a->goTo(it->second);
        const int option = numero(f, "OPCAO");
        // An option of 0 in the file never overwrites; a different non-zero option replaces both
        // OPCAO and PERC.
        if (option != 0 && option != numero(*a, "OPCAO")) {
            a->fieldPut("OPCAO", Value(option));
            a->fieldPut("PERC", f.fieldGet("PERC"));
            changed = true;
        }
        const std::string theirs = dados::cCampoDecripto(f, "TEXTO");
        const std::string ours = dados::cCampoDecripto(*a, "TEXTO");
        // The file's text is appended only if the local text does not already contain it. For
        // example, "A" plus "B" gives "A\r\nB", and receiving "B" again leaves it unchanged, so a
        // repeated receive does not duplicate text.
        if (!theirs.empty() && ours.find(theirs) == std::string::npos) {
            a->fieldPut("TEXTO",
                        Value::memo(CCRIPTO(ours.empty() ? theirs : ours + "\r\n" + theirs)));
            changed = true;
        }
    }
    (void)a->commit();
    return changed;
}

// Receives performance answers only from an examiner already on the team. Any other sender gets an
// explanation before any backup is taken, so there is no team-size check here.
void LEAEX(const std::string& folder, int sender) {
    if (!OBASESIS || !OBASESIS->oExam || !LCONFEREMESCLA(1091, folder, sender)) return;
    const std::string examiners = CTRADUZTOKEN("Examinadores");
    if (!OBASESIS->oExam->lExisteExam(sender)) {
        INFORMACAO("Não faz sentido tentar ler dados de Avaliação de Desempenho dos "_w +
                   examiners + " registrados pelo " +
                   (OPARMSIS ? OPARMSIS->cNomeEX : std::string()) + " " + CZEROSESQ(sender, 5) +
                   ", pois ele não faz parte da sua atual equipe."_w);
        return;
    }
    const std::string phrase = frasePadrao(1091);
    if (!LBKPMESCLA(phrase)) return;
    bool changed = false;
    MesclaEncenada m;
    m.frase = phrase;
    m.passos = [&] {
        if (!LEREMETENTE(folder, sender)) return false;
        // The steps succeed once the sender is written, whether or not any answer changed; changed
        // only selects the closing message.
        changed = LADICAEX(folder, sender);
        return true;
    };
    if (!LAPLICAMESCLA(m)) return;
    INFORMACAO("Integração de dados de Avaliação de Desempenho dos "_w + examiners +
               " concluída."_w +
               (changed ? std::string() : CR + std::string("Nenhum dado novo foi importado.")));
}

// --- team report, verification points, complete evaluation ----------------------------------

namespace {

// The file's team: how many, and whether the examiner is in it; the number in the union with
// the local team.
struct EquipeArquivo {
    int total = 0;
    bool temProprio = false;
    int uniao = 0;
};

// An unreadable file gives all zeros and temProprio false. For example, a local team {1,2,3} and
// file rows 2, 3 and 5 give total 3 and uniao 4.
EquipeArquivo equipeArquivo(const std::string& folder, int own) {
    EquipeArquivo e;
    std::set<int> all;
    if (OBASESIS && OBASESIS->oExam) {
        std::vector<int> numbers;
        std::vector<std::string> names;
        OBASESIS->oExam->Examinadores(numbers, names);
        all.insert(numbers.begin(), numbers.end());
    }
    AreaLeitura leitura;
    if (!leitura.abre(tabela(folder, "EXAM"))) return e;
    table::WorkArea& a = *leitura.area();
    for (a.goTop(); !a.eof(); a.skip()) {
        const int n = numero(a, "NUMEX");
        ++e.total;
        if (n == own) e.temProprio = true;
        all.insert(n);
    }
    e.uniao = static_cast<int>(all.size());
    return e;
}

void avisaEquipeArquivo() {
    ALERTA("Não é possível continuar o recebimento de dados pois a equipe contida na avaliação "
           "fornecida supera o limite de "_w +
           std::to_string(kLimiteEquipe) + " " + CTRADUZTOKEN("Examinadores") + ".");
}

void avisaEquipeLocal() {
    ALERTA("Não é possível continuar o recebimento de dados pois a equipe desta avaliação já "
           "atingiu o limite de "_w +
           std::to_string(kLimiteEquipe) + " " + CTRADUZTOKEN("Examinadores") + ".");
}

// The file's team may join the local one: the file's team within the limit, and the union too
// (the item scores keep one column per examiner).
bool equipeCabe(const std::string& folder) {
    // The file's own size is checked before the union, so an oversized file gets its own message.
    const EquipeArquivo e = equipeArquivo(folder, examinadorProprio());
    if (e.total > kLimiteEquipe) {
        avisaEquipeArquivo();
        return false;
    }
    if (e.uniao > kLimiteEquipe) {
        avisaEquipeLocal();
        return false;
    }
    return true;
}

} // namespace

bool copiaTabelaInteira(const std::string& folder, const std::string& staging,
                        const std::string& name) {
    std::vector<std::string> ours, theirs;
    std::error_code ec;
    for (fs::directory_iterator it(nativePath(staging), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string n = fromPath(it->path().filename());
        if (matchesMask(n, name + ".DB*") || matchesMask(n, name + "*.NTX")) ours.push_back(n);
    }
    for (fs::directory_iterator it(nativePath(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string n = fromPath(it->path().filename());
        if (matchesMask(n, name + ".DB*")) theirs.push_back(n);
    }
    // If the file has no such table, nothing in the staging is removed and the merge fails.
    if (theirs.empty()) return false;
    for (const std::string& n : ours)
        if (!table::removeFile(CCONCATDIR(staging, n))) return false;
    for (const std::string& n : theirs)
        if (!copiaConferida(CCONCATDIR(folder, n), CCONCATDIR(staging, n))) return false;
    return true;
}

void LERA(const std::string& folder, int sender) {
    if (!OBASESIS || !LCONFEREMESCLA(1040, folder, sender)) return;
    if (!LEQUIPEACEITA(sender)) return;
    const PARMSISTEMA neutros;
    // A copy: the registry, and its parameters, are made again by the application.
    const PARMSISTEMA p = OPARMSIS ? *OPARMSIS : neutros;
    SelecaoRA sel;
    // The last argument false asks LSELRA for the parts to replace; LETUDO asks with true for the
    // parts to keep.
    if (!LSELRA(
            "Recebimento de dados " + p.cIniRA,
            "Indique quais porções do "_w + p.cIniRA +
                " de sua avaliação deseja substituir com os dados correspondentes do arquivo."_w,
            sel, false))
        return;
    const std::string phrase = frasePadrao(1040);
    if (!LBKPMESCLA(phrase)) return;
    const int role = NCARGOSIS;
    ContagemRA counts;
    MesclaEncenada m;
    m.frase = phrase;
    // The senior mark is written only for role 2.
    m.passos = [&] {
        return LEREMETENTE(folder, sender) &&
               SUBSTRAEPVS(folder, sel.comentarios, sel.conclusoes, sel.geral, false, counts) &&
               (role != 2 || marcaSenior(examinadorProprio()));
    };
    // The general conclusion is replaced as a whole file, and only when it was chosen.
    m.arquivos = [&](const std::string& staging) {
        return !sel.geral || substituiConGer(folder, staging);
    };
    if (!LAPLICAMESCLA(m)) return;
    std::string text =
        "Recebimento de dados " + p.cIniRA + " de " + p.cIniEXRL + " concluído."_w + CR;
    // A part chosen as "NENHUM" is left out of the summary.
    if (sel.comentarios != "NENHUM")
        text += CR + std::to_string(counts.comentariosRecebidos) + " comentário(s) recebido(s)"_w;
    if (sel.conclusoes != "NENHUM")
        text += CR + std::to_string(counts.conclusoesSubstituidas) + " Conclusão(ões) por "_w +
                CTRADUZTOKEN("criterio") + " substituída(s)"_w;
    if (sel.geral) text += CR + "Conclusão Geral substituída"_w;
    INFORMACAO(text);
}

// Receives PVs/OVs. Purpose 1080 keeps only those with a situation. Role 2 takes only the sender
// and checks only the sender against the limit; other roles take the file's whole team, which must
// fit with the local one.
void LEPVS(bool onlyWithSituation, int role, const std::string& folder, int sender) {
    const int purpose = onlyWithSituation ? 1080 : 1070;
    if (!OBASESIS || !LCONFEREMESCLA(purpose, folder, sender)) return;
    if (role == 2 ? !LEQUIPEACEITA(sender) : !equipeCabe(folder)) return;
    const std::string phrase = frasePadrao(purpose);
    if (!LBKPMESCLA(phrase)) return;
    ContagemPVs counts;
    MesclaEncenada m;
    m.frase = phrase;
    m.passos = [&] {
        return (role == 2 ? LEREMETENTE(folder, sender) : LEEQUIPE(folder)) &&
               SINCPVS(onlyWithSituation, folder, counts);
    };
    if (!LAPLICAMESCLA(m)) return;
    const PARMSISTEMA neutros;
    const PARMSISTEMA& p = OPARMSIS ? *OPARMSIS : neutros;
    INFORMACAO("Recebimento de arquivo com PVs/OVs de outro "_w + p.cNomeEX + " concluído."_w + CR +
               CR + "PVs/OVs atualizados: " + std::to_string(counts.pvsAtualizados) + CR +
               "PVs/OVs novos recebidos: " + std::to_string(counts.pvsNovos) + CR + CR +
               "Comentários "_w + p.cIniRA + " atualizados: " +
               std::to_string(counts.comentariosAtualizados) + CR + "Comentários "_w + p.cIniRA +
               " novos recebidos: " + std::to_string(counts.comentariosNovos));
}

// Receives a complete evaluation. The file's team is checked in order: within the limit,
// containing the own examiner, and its union with the local team within the limit. afterAction
// runs only after a merge that succeeds.
void LETUDO(int role, const std::string& folder, int sender, bool protection,
            const std::function<void()>& afterAction) {
    if (!OBASESIS || !LCONFEREMESCLA(1090, folder, sender)) return;
    const PARMSISTEMA neutros;
    // A copy: the registry, and its parameters, are made again by the application.
    const PARMSISTEMA p = OPARMSIS ? *OPARMSIS : neutros;
    const EquipeArquivo team = equipeArquivo(folder, examinadorProprio());
    if (team.total > kLimiteEquipe) {
        avisaEquipeArquivo();
        return;
    }
    if (!team.temProprio) {
        ALERTA(
            "O Vorlane não encontrou seus dados no cadastro de equipe da avaliação fornecida."_w +
            CR + "Você não pode fazer o recebimento dessa avaliação completa se o "_w +
            p.cNomeEXSR + " não tiver agregado seus dados."_w);
        return;
    }
    if (team.uniao > kLimiteEquipe) {
        avisaEquipeLocal();
        return;
    }
    // Only role 1 with lEXfazRA may keep parts of its own data; everyone else has the listed
    // tables replaced whole.
    const bool preserve = role == 1 && p.lEXfazRA;
    SelecaoRA sel;
    if (preserve &&
        !LSELRA("Recebimento de avaliação completa"_w,
                "Indique opcionalmente quais porções do "_w + p.cIniRA +
                    " de sua avaliação devem ser preservadas. "_w + "As porções do "_w + p.cIniRA +
                    " que não forem selecionadas e os demais dados da avaliação serão "
                    "substituídos pelo conteúdo do arquivo."_w,
                sel, true))
        return;
    const std::string phrase = frasePadrao(1090);
    if (!LBKPMESCLA(phrase)) return;
    // Read before the merge, while the parameters still describe the evaluation that is open.
    const bool conclusions = p.lConCrit;
    MesclaEncenada m;
    m.frase = phrase;
    // The only merge here that asks for the integrity pass after the reopen.
    m.integridade = true;
    m.passos = [&] {
        if (!LEEQUIPE(folder)) return false;
        // When keeping parts, the kept data and the PVs are merged from the file table by table
        // before the whole-file replacements run.
        if (preserve) {
            ContagemRA ra;
            ContagemPVs pvs;
            if (!SUBSTRAEPVS(folder, sel.comentarios, sel.conclusoes, sel.geral, true, ra) ||
                !SINCPVS(false, folder, pvs))
                return false;
        }
        // The file's release of the colleagues' initials is the evaluation's wish from now on
        // (a protection released stays released): the opening that follows the swap already
        // counts the file's team with it, and never announces a protection about to end.
        CTRLDBF* ctrl = OBASESIS ? OBASESIS->oCtrl.get() : nullptr;
        if (!protection && ctrl && ctrl->uValor("ProtegeIniExSeNec", false).logical() &&
            !ctrl->NovoValor("ProtegeIniExSeNec", false))
            return false;
        // Role 2 gets no senior mark; any other role marks the sender as senior.
        return role == 2 || marcaSenior(sender);
    };
    m.arquivos = [&](const std::string& staging) {
        // These seven tables are always replaced whole. Without preservation COMRA, PONVER and
        // CONGER are replaced too, and CONCRIT when lConCrit is set.
        std::vector<std::string> whole = {"COMREX",  "COMDEP", "INTROS", "PONEX",
                                          "PONITEM", "LOCAIS", "CARGOS"};
        if (!preserve) {
            for (const char* t : {"COMRA", "PONVER", "CONGER"})
                whole.push_back(t);
            if (conclusions) whole.push_back("CONCRIT");
        } else if (!sel.geral && !substituiConGer(folder, staging)) {
            return false;
        }
        for (const std::string& t : whole)
            if (!copiaTabelaInteira(folder, staging, t)) return false;
        return true;
    };
    if (!LAPLICAMESCLA(m)) return;
    INFORMACAO("Recebimento de arquivo completo concluído."_w);
    // Runs only if the flag is still set after the merge, that is, when protection was requested
    // or the flag was never on.
    if (OBASESIS && OBASESIS->oCtrl &&
        OBASESIS->oCtrl->uValor("ProtegeIniExSeNec", false).logical())
        ATZPROTINIEX(protection, role);
    if (afterAction) afterAction();
}

// Returns true for every known purpose code whatever the outcome of the receive, and false only
// for an unknown code. Role, protection and the follow-up action are passed only to the routines
// that use them.
bool RECEBEMESCLA(const LeituraRecebida& r) {
    switch (r.finalidade) {
    case 1010:
        LEREX(r.pastaTemp, r.remetente);
        return true;
    case 1091:
        LEAEX(r.pastaTemp, r.remetente);
        return true;
    case 1020:
        LEDEP(r.pastaTemp, r.remetente);
        return true;
    case 1050:
    case 1060:
        LECONS(r.finalidade, r.pastaTemp, r.remetente);
        return true;
    case 1040:
        LERA(r.pastaTemp, r.remetente);
        return true;
    case 1070:
    case 1080:
        LEPVS(r.finalidade == 1080, r.cargo, r.pastaTemp, r.remetente);
        return true;
    case 1090:
        LETUDO(r.cargo, r.pastaTemp, r.remetente, r.protegeIniEx, r.posAcao);
        return true;
    default:
        return false;
    }
}

} // namespace vorlap
