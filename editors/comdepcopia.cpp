/*
 * Copies depurated comments into the team report's table: one record, or, once the user confirms,
 * every undeleted record marked SELRA, taken in the order of a temporary index. Each comment is
 * read from the depuration table and its copy reference is sought in the report table under the
 * append lock; an existing copy is also held in the lock file while lValidaGrava writes it. Counts
 * and touched items go into the file-wide result that ultimaCopiaRA returns. The whole run is one
 * DurableAction, finished after both tables are closed and, for a batch, after the touched items'
 * team scores are recomputed.
 */
#include "editors/comdepcopia.h"

#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/comentarios/comdepdbf.h"
#include "data/comentarios/comradbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/ponitemdbf.h"
#include "data/tabelas/basevorlane.h"
#include "editors/comra.h"
#include "editors/regcomentario.h"
#include "platform/table/durable.h"
#include "platform/table/workarea.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "support/ui/window.h"
#include "toolkit/controles.h"
#include "toolkit/dlgedttxt.h"
#include "toolkit/janela.h"
#include "toolkit/mensagens.h"

#include <QApplication>
#include <QDebug>
#include <QWidget>
#include <chrono>

namespace vorlap {

namespace {

// Set only through the Flag in LCOMDEPCOPIA; read by lCopiaComDepEmCurso and by the guard that
// refuses a nested copy.
bool copiando = false;
// Reset at each copy that gets past the table checks and filled as it runs, so it also describes a
// copy cut short or whose final write failed.
ResultadoCopiaRA ultimo;

// Function-local static: the default calls W32_MESSAGEBEEP and stays until instalaBipCopiaRA
// replaces it.
std::function<void(int)>& bip() {
    static std::function<void(int)> b = [](int kind) { W32_MESSAGEBEEP(kind); };
    return b;
}
// Empty until a step is installed; the copy loop checks it before each call.
std::function<void(int)>& passo() {
    static std::function<void(int)> s;
    return s;
}

// Used only in the wording of the messages (" depurados"); it does not choose which records are
// copied.
bool depura() {
    return OPARMSIS && OPARMSIS->lDepuraREX;
}

// Raises the flag on construction and lowers it on destruction, so copiando drops on every return
// after the copy starts, early ones included.
struct Flag {
    bool& f;
    explicit Flag(bool& flag) : f(flag) { f = true; }
    ~Flag() { f = false; }
};

// The progress of a batch: modal over every window, so that nothing else takes input while
// the copy lets window messages through.
class Progresso {
public:
    // The gauge range is at least 1, so an empty batch still gets a valid range; the dialog is
    // made application-modal and opened only when both it and its oC3 exist.
    Progresso(int total) {
        ROTULO* label = nullptr;
        dlg_ = ODLGMEDPROG(JANELAAPLICATIVO::principal(), label, gauge_,
                           "Cópia de comentários para o "_w + cIniRAComentarios(), nullptr, 1,
                           "Copiando comentários..."_w, std::max(total, 1));
        label_ = label;
        if (dlg_ && dlg_->oC3) {
            dlg_->oC3->setWindowModality(Qt::ApplicationModal);
            dlg_->Abre(false);
        }
    }
    // Runs when LCOMDEPCOPIA resets its pointer, so the dialog is gone before any summary or
    // alert.
    ~Progresso() {
        if (dlg_) dlg_->Fim();
    }
    // For example mostra(10, 7, 3) puts the gauge at 10 and the label at "7 novo(s), 3
    // atualizado(s)".
    void mostra(int done, int added, int updated) {
        if (gauge_) gauge_->nValor(done);
        if (label_)
            label_->cTexto(std::to_string(added) + " novo(s), "_w + std::to_string(updated) +
                           " atualizado(s)"_w);
    }

private:
    CAIXADIALOGO* dlg_ = nullptr;
    ROTULO* label_ = nullptr;
    MEDIDOR* gauge_ = nullptr;
};

} // namespace

bool lCopiaComDepEmCurso() {
    return copiando;
}

const ResultadoCopiaRA& ultimaCopiaRA() {
    return ultimo;
}

void instalaBipCopiaRA(std::function<void(int)> beep) {
    // An empty function restores the default beep instead of leaving the hook empty.
    bip() = beep ? std::move(beep) : [](int kind) { W32_MESSAGEBEEP(kind); };
}

void instalaPassoCopiaRA(std::function<void(int)> step) {
    // An empty function removes the hook.
    passo() = std::move(step);
}

bool LCOMDEPCOPIA(std::optional<long> record) {
    // A copy never runs inside another (the batch lets window messages through).
    if (copiando) return true;
    // Returns before ultimo is reset, so ultimaCopiaRA still reports the previous copy.
    if (!OBASESIS || !OBASESIS->oComDep || !OBASESIS->oComRa) return true;
    COMDEPDBF& dep = *OBASESIS->oComDep;
    COMRADBF& ra = *OBASESIS->oComRa;
    PONITEMDBF* pon = OBASESIS->oPonItem.get();
    // Only a batch shows the prompts, the progress dialog and the summary, recomputes scores and
    // opens the team editor.
    const bool lote = !record.has_value();
    ultimo = {};

    if (lote) {
        // The initialization offer appears only when pon reports it possible; declining it still
        // leads to the copy question.
        if (pon && pon->lPodeInicEstatRO(NCANDSIS) &&
            LCONFIRMACAO("A avaliação de situação dos Resultados Organizacionais no "_w +
                         cIniRAComentarios() +
                         " ainda está vazia.\r\rDeseja inicializar a avaliação de situação dos "_w
                         "Resultados Organizacionais no "_w +
                         cIniRAComentarios() + " com seus dados do " + cIniREXComentarios() +
                         "?")) {
            pon->InicEstatRO(NCANDSIS, NEXSIS);
            INFORMACAO("Inicialização da avaliação de situação dos Resultados Organizacionais "_w
                       "concluída.\rA cópia de comentários "_w +
                       cIniREXComentarios() + " para o " + cIniRAComentarios() +
                       " será tratada a seguir."_w);
        }
        // Declining here is the only way the function returns false.
        if (!LCONFIRMACAO(
                "ATENÇÃO!\r\rTodos os comentários "_w + cIniREXComentarios() +
                    (depura() ? " depurados" : "") + " para " + CTRADUZTOKEN("todos os itens") +
                    " de avaliação assinalados com "_w + "\"Sel. " + cIniRAComentarios() +
                    "\" serão copiados para o "_w + cIniRAComentarios() + ". " +
                    "Comentários assinalados que já tiverem sido copiados anteriormente "_w
                    "substituirão suas cópias no "_w +
                    cIniRAComentarios() + ". " +
                    "Cópias de comentários que não estiverem (mais) assinalados NÃO serão "_w
                    "removidas do "_w +
                    cIniRAComentarios() +
                    ".\r\rRecomenda-se fechar janelas que exibam comentários do "_w +
                    cIniRAComentarios() +
                    " para evitar que a cópia seja interrompida.\r\r"_w
                    "Tem certeza de que deseja fazer a cópia agora?",
                4, true))
            return false;
    }

    Flag running(copiando);
    // The whole copy is one action: each comment is written through at once, under its
    // target's lock, and everything written reaches the disk once, at the end.
    table::DurableAction acao;
    dados::AreaSelecionada keep;
    // The depuration table is opened only if the report table was; on any failure whichever was
    // opened is closed and the write-failure alert shown.
    const int aRa = ra.nAbre();
    const int aDep = aRa > 0 ? dep.nAbre() : 0;
    table::WorkArea* r = aRa > 0 ? table::area(aRa) : nullptr;
    table::WorkArea* d = aDep > 0 ? table::area(aDep) : nullptr;
    if (!r || !d) {
        if (aDep > 0) dep.lFecha(aDep);
        if (aRa > 0) ra.lFecha(aRa);
        ALERTA(dados::cMsgFalhaGravacao());
        return true;
    }
    r->setOrder(2);
    // Every target's slot is taken and freed through one opening of the lock file.
    SHAREDDBF::TravasAbertas travas(ra);

    // The comments' orders are keyed on each examiner's initials, and a comment read names its
    // criterion: one area of each of those tables serves the whole copy.
    CRITDBF::Leitura criterios(OBASESIS->oCrit.get());
    EXAMDBF::Leitura examinadores(OBASESIS->oExam.get());
    // Record numbers are gathered first, so the loop below can move d freely with goTo; the
    // temporary index is dropped before anything is written.
    std::vector<long> registros;
    if (lote) {
        dep.NtxTemp(aDep, dep.cExpressao(dep.anChaveOrd(5)));
        for (d->goTop(); !d->eof(); d->skip())
            if (!d->deleted() && d->fieldGet("SELRA").logical()) registros.push_back(d->recNo());
        dep.FimNtxTemp(aDep);
    } else {
        registros.push_back(*record);
    }

    std::unique_ptr<Progresso> progresso;
    if (lote) progresso = std::make_unique<Progresso>(static_cast<int>(registros.size()));

    CRITDBF* crit = OBASESIS->oCrit.get();
    int feitos = 0;
    auto proximaVez = std::chrono::steady_clock::now();
    for (const long rec : registros) {
        // A record now deleted or unreachable is skipped without counting in feitos or any result.
        if (!d->goTo(rec) || d->deleted()) continue;
        const int ex = static_cast<int>(dados::nCampo(*d, "NUMEX"));
        // The copy reference, e.g. examiner 12 and code "A01" give "   12A01".
        const std::string chave = dados::cStrN(ex, 5) + dados::cCampo(*d, "CODREX");
        COMENTARIO c = TABFORMREGCOMENTARIO::leRegistro(*d, crit);
        c.cAssist = dados::cCampoDecripto(*d, "ASSIST");

        long alvo = 0;
        bool travado = false;  // the target's slot in the lock file
        bool anexando = false; // the table's append lock, for a new copy
        // Another program copy may be appending the same copy right now: the copy is sought
        // under the append lock, which that one holds until its copy is born, and the lock is
        // kept for a new copy only.
        anexando = r->lockAppend();
        // Found: the append lock is released at once. Not found: alvo stays 0 and the lock, if
        // obtained, is kept through the write so the new copy is appended under it.
        if (dados::lBusca(*r, chave)) {
            alvo = r->recNo();
            if (anexando) r->unlockAppend();
            anexando = false;
        }
        if (alvo > 0) {
            // Each failed lock asks the user; yes retries, no marks the copy interrupted and the
            // following break ends the whole loop, keeping comments already written.
            while (!(travado = ra.lTrava(alvo))) {
                if (!LCONFIRMACAO("A cópia de comentários para o "_w + cIniRAComentarios() +
                                  " foi interrompida, pois há pelo menos um comentário alvo do "_w +
                                  cIniRAComentarios() + " aberto em outra janela. " +
                                  "Para que a cópia possa continuar, tal janela precisa ser "_w
                                  "fechada.\r\rDeseja que a cópia continue?"_w)) {
                    ultimo.lInterrompida = true;
                    break;
                }
            }
            if (ultimo.lInterrompida) break;
        }
        std::string code, group;
        long target = alvo;
        int field = CAMPO_NENHUM;
        bool written = false;
        // field is logged below when the write is refused.
        const bool ok = ra.lValidaGrava(code, group, chave, std::string(), c, false, aRa, target,
                                        field, alvo == 0, true, !lote, written);
        // Both locks are released before counting, so nothing is held between comments when the
        // step hook runs.
        if (anexando) r->unlockAppend();
        if (travado) ra.nDestrava(alvo);
        // A comment accepted but not written counts nowhere. acItens drops only adjacent repeats:
        // items A, A, B give [A, B].
        if (ok && written) {
            if (alvo == 0)
                ++ultimo.nNovos;
            else
                ++ultimo.nAtualizados;
            const std::string item = dados::semBrancosDireita(c.cItem);
            if (ultimo.acItens.empty() || ultimo.acItens.back() != item)
                ultimo.acItens.push_back(item);
        } else if (!ok) {
            ++ultimo.nNaoCopiados;
            qInfo().noquote() << "copy to the team report: comment" << toQString(chave)
                              << "not copied (field" << field << ")";
        }
        ++feitos;
        // The gauge and the window messages a few times a second, not at every comment: a
        // comment is written in far less time than a screen shows it.
        const auto agora = std::chrono::steady_clock::now();
        // Refreshes on the first and last comment and whenever 50 ms have passed since the
        // previous refresh, e.g. about 20 times in a one-second batch.
        const bool mostra =
            feitos == 1 || feitos == static_cast<int>(registros.size()) || agora >= proximaVez;
        if (mostra) {
            proximaVez = agora + std::chrono::milliseconds(50);
            if (progresso) progresso->mostra(feitos, ultimo.nNovos, ultimo.nAtualizados);
        }
        if (passo()) passo()(feitos);
        // A call into LCOMDEPCOPIA while messages are processed stops at the guard at the top.
        if (mostra) QApplication::processEvents();
    }
    progresso.reset();

    // The report table is notified only when at least one comment was written.
    if (ultimo.nNovos + ultimo.nAtualizados > 0) {
        ra.NotificaAtz(aRa, 0, 5);
        ultimo.lNotificou = true;
    }
    // Both tables are closed before the scores are recomputed and before the action is made
    // durable.
    dep.lFecha(aDep);
    ra.lFecha(aRa);
    // Scores are recomputed only for a batch that wrote something, over the items in acItens.
    if (lote && pon && !ultimo.acItens.empty()) {
        const PONITEMDBF::Propostas p = pon->AutoCalcArray(NCANDSIS, ultimo.acItens, true);
        ultimo.nPropostas = p.nPropostas;
        ultimo.nMantidas = p.nMantidas;
    }
    // When the written data cannot be made durable, the failure alert replaces the summary and the
    // team editor is not opened.
    if (!acao.finish()) {
        ultimo.lFalhouGravacao = true;
        ALERTA(dados::cMsgFalhaGravacao());
        return true;
    }

    if (lote) {
        std::string msg = "Cópia de comentários "_w + cIniREXComentarios() +
                          (depura() ? " depurados para " : " para ") + cIniRAComentarios() +
                          (ultimo.lInterrompida ? " interrompida." : " concluída."_w) + "\r\r" +
                          std::to_string(ultimo.nNovos) +
                          " comentário(s) novo(s) adicionado(s) ao "_w + cIniRAComentarios() +
                          "\r" + std::to_string(ultimo.nAtualizados) +
                          " comentário(s) já existente(s) atualizado(s)"_w;
        if (ultimo.nNaoCopiados > 0)
            msg += "\r" + std::to_string(ultimo.nNaoCopiados) +
                   " comentário(s) assinalado(s) não copiado(s)."_w;
        msg += "\r\r" + std::to_string(ultimo.nPropostas) +
               " pontuação(ões) de consenso proposta(s) a partir dos comentários"_w + "\r" +
               std::to_string(ultimo.nMantidas) +
               " pontuação(ões) de consenso já gravada(s) mantida(s) sem alteração"_w;
        msg +=
            "\r\rA janela de comentários "_w + cIniRAComentarios() + " será exibida após o Ok."_w;
        INFORMACAO(msg);
        // After the summary the team-report editor opens in activity 2100.
        EDICAOCOMRA(2100);
    } else if (ultimo.nNovos + ultimo.nAtualizados > 0) {
        // A single copy gives no message, only the beep, and only when it wrote something.
        if (bip()) bip()(64);
    }
    return true;
}

} // namespace vorlap
