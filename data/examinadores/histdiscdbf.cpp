/*
 * Keeps the remote-consensus history table, whose rows are keyed by candidate, stage and item and
 * grouped in numbered rounds. Each round is one proposal row followed by the other examiners'
 * opinion rows. Cria declares the columns and the HISTDIS1 order, which sorts rounds upward and
 * puts the proposal before the opinions inside a round. AtzBuffRodada scans one key in that order
 * and keeps only its last round in the buffer members, which the query methods read. The two save
 * methods clear that buffer, reload it from an area of their own, write, then clear it again so
 * the next question rereads the file; cHistorico walks every round of the key instead.
 */
#include "data/examinadores/histdiscdbf.h"

#include "data/base/blocos.h"
#include "data/base/registro.h"
#include "data/base/registros.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/ponitemdbf.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/examinadores/sispon.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "toolkit/controle.h"
#include "toolkit/tabela.h"

namespace vorlap {

using namespace dados;

namespace {

std::string item(const table::WorkArea& a) {
    return semBrancosDireita(cCampo(a, "CODCRIT"));
}

// Seek prefix matching the first three parts of the HISTDIS1 expression, so a seek lands on the
// key's first row whatever its round; the code is padded to CODCRIT's 7 characters.
std::string chave(int candidate, int stage, const std::string& code) {
    return cStrN(candidate, 4) + cStrN(stage, 1) + cPad(code, 7);
}

// True while the area sits on a row of the same key; scans stop at the end or at the first row of
// another candidate, stage or item.
bool mesmaChave(const table::WorkArea& a, int candidate, int stage, const std::string& code) {
    return !a.eof() && static_cast<int>(nCampo(a, "NUMCAND")) == candidate &&
           static_cast<int>(nCampo(a, "CONSENSO")) == stage && item(a) == code;
}

// The scoring object the item scores were given, else the open evaluation's.
SISPON* sisPonDe(BASEVORLANE* base) {
    if (base && base->oPonItem && base->oPonItem->oSisPon) return base->oPonItem->oSisPon;
    return OSISPON.get();
}

} // namespace

HISTDISCDBF& HISTDISCDBF::Cria(BASEVORLANE* registry, std::string_view folder, int user) {
    oBase = registry;
    registerDataFunctions();
    registraFuncoesProtecao();
    // Grid text of the row's stored percentage. When a criteria table is loaded, the row's item
    // first goes through its cSuperCodCrit. With no row or no scoring object, an empty string is
    // shown.
    nBlocoPerc = NREGBLOCO([this](const Array&) -> Value {
        const table::WorkArea* a = linhaAtual();
        if (!a || a->eof() || !sisPonDe(oBase)) return std::string();
        const std::string code =
            oBase && oBase->oCrit ? oBase->oCrit->cSuperCodCrit(item(*a)) : item(*a);
        return sisPonDe(oBase)->cTxtPercDet(1, code, nCampo(*a, "PERC"),
                                            semBrancosDireita(cCampo(*a, "DETPON")));
    });
    // Initials of the row's examiner, passed through CINIEXPROTEGIDA so the protection can hide
    // them.
    nBlocoIni = NREGBLOCO([this](const Array&) -> Value {
        const table::WorkArea* a = linhaAtual();
        if (!a || a->eof()) return std::string();
        const int n = static_cast<int>(nCampo(*a, "NUMEX"));
        return CINIEXPROTEGIDA(n,
                               oBase && oBase->oExam ? oBase->oExam->cIniciais(n) : std::string());
    });
    // Turns a registered block number into a Block that the column calls through UEVALBLOCO.
    auto chama = [](int n) { return Block([n](const Array&) { return UEVALBLOCO(n); }); };
    // Wraps a row reader so each column gets an empty Value when there is no current row or the
    // area is past its end.
    auto show = [](std::function<Value(const table::WorkArea&)> f) {
        return Block([f = std::move(f)](const Array&) -> Value {
            const table::WorkArea* a = linhaAtual();
            return a && !a->eof() ? f(*a) : Value();
        });
    };
    auto cand = show([](const table::WorkArea& a) -> Value {
        return CZEROSESQ(static_cast<long long>(nCampo(a, "NUMCAND")), 4);
    });
    auto code = show([](const table::WorkArea& a) -> Value { return cCampo(a, "CODCRIT"); });
    auto round = show([](const table::WorkArea& a) -> Value {
        return cStrN(static_cast<long>(nCampo(a, "RODADA")), 2);
    });
    auto num = show([](const table::WorkArea& a) -> Value {
        return CZEROSESQ(static_cast<long long>(nCampo(a, "NUMEX")), 5);
    });
    auto opinion = show([this](const table::WorkArea& a) -> Value {
        return valorCelula(oBmpParecer, static_cast<int>(nCampo(a, "PARECER")));
    });
    auto text = show([](const table::WorkArea& a) -> Value {
        std::string t = cCampoDecripto(a, "TEXTO");
        // Line breaks become spaces so the comment fits on one grid line; cHistorico keeps them.
        for (char& c : t)
            if (c == '\r' || c == '\n') c = ' ';
        return t;
    });
    auto stamp = show([](const table::WorkArea& a) -> Value {
        return CDHPARATXT(semBrancosDireita(cCampo(a, "DHATZ")));
    });
    // CONSENSO and DETPON carry no heading and get no column. INIEX is of type V with width 0, and
    // its text comes only from the initials block.
    std::vector<CAMPODBF> fields{
        {"NUMCAND", "N", 4, 0, cand, "Cand.", 3, POS_DIREITA, POS_CENTRO, true, "str(NUMCAND,4)",
         cand},
        {"CONSENSO", "N", 1, 0},
        {"CODCRIT", "C", 7, 0, code, CTRADUZTOKEN("Topico"), 3, POS_CENTRO, POS_CENTRO, true,
         "CODCRIT", code},
        {"RODADA", "N", 2, 0, round, "Rodada", 2, POS_DIREITA, POS_CENTRO, true, "str(RODADA,2)",
         round},
        {"PERC", "N", 5, 1, chama(nBlocoPerc), "%Prop.", 4.5, POS_DIREITA, POS_CENTRO, true,
         CCHAMABLOCO(nBlocoPerc), chama(nBlocoPerc)},
        {"DETPON", "C", 200, 0},
        {"NUMEX", "N", 5, 0, num, "Nº "_w + cIniEx(), 2.8, POS_DIREITA, POS_CENTRO, true,
         "str(NUMEX,5)", num},
        {"PARECER", "N", 1, 0, opinion, "Parecer", 2, POS_CENTRO, POS_CENTRO, true,
         "str(PARECER,1)", [](const Array&) -> Value { return std::string(); }},
        {"TEXTO", "M", 10, 0, text, "Comentário"_w, 25, POS_ESQUERDA, POS_TOPO, false,
         "cNtxMemo(cDecripto(TEXTO))", text},
        {"DHATZ", "C", 14, 0, stamp, "Ult. Atz.", 9, POS_ESQUERDA, POS_CENTRO, true, "DHATZ",
         stamp},
        {"INIEX", "V", 0, 0, chama(nBlocoIni), "Exam.", 3.5, POS_CENTRO, POS_CENTRO, true,
         CCHAMABLOCO(nBlocoIni), chama(nBlocoIni)},
    };
    // Before NUMEX, HISTDIS1 adds '0' for proposals (PARECER 2) and '1' for every other row, so
    // the proposal comes first in its round; lSalvaProposta reads position 0 of the buffer as that
    // row.
    SHAREDDBF::Cria("HISTDISC", folder, std::move(fields),
                    {{"HISTDIS1", "str(NUMCAND, 4) + str(CONSENSO, 1) + CODCRIT + "
                                  "str(RODADA, 2) + iif(PARECER == 2, '0', '1') + str(NUMEX, 5)"}},
                    {}, user);
    // Starts with no buffered key, so the first question reads the file.
    LimpaBuffRodada();
    // Sheet of 17 by 17 cells from which the Parecer column takes the picture for each PARECER
    // value.
    oBmpParecer = carregaFolha("ConsensoRemoto.bmp", 17, 17);
    return *this;
}

void HISTDISCDBF::Fim() {
    liberaFolha(oBmpParecer);
    // Numbers are zeroed after removal so the members no longer name removed blocks.
    for (int* n : {&nBlocoPerc, &nBlocoIni}) {
        ELIMBLOCO(*n);
        *n = 0;
    }
    SHAREDDBF::Fim();
}

void HISTDISCDBF::LimpaBuffRodada() {
    // -1 marks that no key is buffered, so the next AtzBuffRodada reads the file.
    nBuffCand = -1;
    nBuffCons = 0;
    cBuffItem.clear();
    nBuffRodada = 0;
    anBuffEx.clear();
    anBuffPerc.clear();
    acBuffDetPon.clear();
    anBuffParecer.clear();
    acBuffTexto.clear();
    anBuffReg.clear();
}

void HISTDISCDBF::AtzBuffRodada(int area, int candidate, int stage, const std::string& code) {
    const std::string it = semBrancosDireita(code);
    // Same key as the buffer: kept as is. An empty item never counts as buffered and is read again
    // on each call.
    if (candidate == nBuffCand && stage == nBuffCons && it == cBuffItem && !it.empty()) return;
    LimpaBuffRodada();
    AreaSelecionada caller;
    std::optional<AreaPropria> own;
    table::WorkArea* a = table::area(area);
    // Area not open (0 in every call here): an area of this table is opened for the scan. If it
    // cannot be opened, the buffer stays cleared with no key.
    if (!a) {
        own.emplace(*this, 1);
        if (!own->ok()) return;
        a = &**own;
    }
    a->seek(std::string_view(chave(candidate, stage, it)), true);
    for (; mesmaChave(*a, candidate, stage, it); a->skip()) {
        const int round = static_cast<int>(nCampo(*a, "RODADA"));
        // Rounds arrive in ascending order, so each new round discards the rows kept so far. For
        // rows of rounds 1, 1 and 2, the buffer ends with the single round-2 row and nBuffRodada
        // 2.
        if (round != nBuffRodada) {
            const int keep = round;
            LimpaBuffRodada();
            nBuffRodada = keep;
        }
        anBuffEx.push_back(static_cast<int>(nCampo(*a, "NUMEX")));
        anBuffPerc.push_back(nCampo(*a, "PERC"));
        acBuffDetPon.push_back(semBrancosDireita(cCampo(*a, "DETPON")));
        anBuffParecer.push_back(static_cast<int>(nCampo(*a, "PARECER")));
        acBuffTexto.push_back(cCampoDecripto(*a, "TEXTO"));
        anBuffReg.push_back(a->recNo());
    }
    // The key is stored only after the loop because each clearing inside it resets these members.
    // A key with no rows still counts as buffered, with round 0 and empty lists.
    nBuffCand = candidate;
    nBuffCons = stage;
    cBuffItem = it;
}

namespace {

// Position of the examiner's row in the buffered round; -1 when he has none.
int linhaDe(const std::vector<int>& examiners, int examiner) {
    for (std::size_t i = 0; i < examiners.size(); ++i)
        if (examiners[i] == examiner) return static_cast<int>(i);
    return -1;
}

} // namespace

int HISTDISCDBF::nParecerAtual(int candidate, int stage, const std::string& code, int examiner) {
    AtzBuffRodada(0, candidate, stage, code);
    const int i = linhaDe(anBuffEx, examiner);
    // Opinion 1 when the examiner has no row in the round; that is the value for which
    // lSalvaParecer removes a row that has no text.
    return i < 0 ? 1 : anBuffParecer[static_cast<std::size_t>(i)];
}

void HISTDISCDBF::ParecerAtual(int candidate, int stage, const std::string& code, int examiner,
                               int proposer, int& round, double& score, std::string& detail,
                               int& opinion, std::string& text) {
    AtzBuffRodada(0, candidate, stage, code);
    const int p = linhaDe(anBuffEx, proposer);
    // No proposal in the current round: round 0 and score -1 mark that nothing is under
    // discussion.
    if (p < 0) {
        round = 0;
        score = -1;
        detail.clear();
        opinion = 1;
        text.clear();
        return;
    }
    round = nBuffRodada;
    score = anBuffPerc[static_cast<std::size_t>(p)];
    detail = acBuffDetPon[static_cast<std::size_t>(p)];
    // The examiner's opinion and text come from his own row, if any; asked about the proposer
    // himself, this gives the proposal's 2.
    const int e = linhaDe(anBuffEx, examiner);
    opinion = e < 0 ? 1 : anBuffParecer[static_cast<std::size_t>(e)];
    text = e < 0 ? std::string() : acBuffTexto[static_cast<std::size_t>(e)];
}

bool HISTDISCDBF::lVaiFecharRodada(int candidate, int stage, const std::string& code,
                                   int proposer) {
    AtzBuffRodada(0, candidate, stage, code);
    // The proposer's row plus at least one other row: a new proposal from him would open the next
    // round, as lSalvaProposta does.
    return linhaDe(anBuffEx, proposer) >= 0 && anBuffEx.size() > 1;
}

bool HISTDISCDBF::lSalvaProposta(int candidate, int stage, const std::string& code, int proposer,
                                 double score, const std::string& detail, const std::string& text) {
    const std::string it = semBrancosDireita(code);
    // A score lPercValido rejects, or a detail longer than DETPON's 200 characters, is refused
    // before any area opens.
    if (!lPercValido(score) || detail.size() > 200) return false;
    AreaPropria a(*this, 1);
    if (!a.ok()) return false;
    // Cleared first so the round is reread from this area rather than taken from an earlier
    // question.
    LimpaBuffRodada();
    AtzBuffRodada(a.numero(), candidate, stage, it);
    const std::string now = CDHATUAL();
    auto fields = [&](table::WorkArea& w) {
        // The score is rounded to the one decimal PERC holds, and the comment is written ciphered.
        return w.fieldPut("PERC", nUmaDecimal(score)) && w.fieldPut("DETPON", detail) &&
               GravaCripto(w, "TEXTO", text) && w.fieldPut("DHATZ", now);
    };
    long record = 0;
    int kind = 0;
    // If the round holds only this proposer's row, nobody has answered yet and that row is
    // rewritten in place (kind 2). Otherwise a new round is opened: rows [proposer, 7] in round 3
    // send the proposal to round 4, and a key with no rows gets round 1.
    if (anBuffEx.size() == 1 && anBuffEx[0] == proposer) {
        record = anBuffReg[0];
        kind = 2;
        if (!lGravaRegistro(*this, *a, record, fields)) return false;
    } else {
        // RODADA has two digits: there is no 100th round.
        const int round = nBuffRodada + 1;
        if (round > MAXRODADA) return false;
        kind = 1;
        // The check passed here always holds, so a row is always appended; PARECER 2 marks it as
        // the proposal.
        record = nNovoRegistroSeFalta(
            *this, *a, [] { return true; },
            [&](table::WorkArea& w) {
                return w.fieldPut("NUMCAND", candidate) && w.fieldPut("CONSENSO", stage) &&
                       w.fieldPut("CODCRIT", it) && w.fieldPut("RODADA", round) &&
                       w.fieldPut("NUMEX", proposer) && w.fieldPut("PARECER", 2) && fields(w);
            });
        if (record <= 0) return false;
    }
    // Cleared again so the next question sees the written row; kind 1 or 2 tells NotificaAtz
    // whether a row was added or changed.
    LimpaBuffRodada();
    NotificaAtz(a.numero(), record, kind);
    return true;
}

bool HISTDISCDBF::lSalvaParecer(int candidate, int stage, const std::string& code, int examiner,
                                int proposer, int opinion, const std::string& text) {
    const std::string it = semBrancosDireita(code);
    AreaPropria a(*this, 1);
    if (!a.ok()) return false;
    LimpaBuffRodada();
    AtzBuffRodada(a.numero(), candidate, stage, it);
    // An opinion needs a proposal in the current round; without one nothing is written and false
    // is returned.
    const int p = linhaDe(anBuffEx, proposer);
    if (p < 0) return false;
    // The opinion row repeats the proposal's score and detail, so each row records what it
    // answered.
    const double score = anBuffPerc[static_cast<std::size_t>(p)];
    const std::string detail = acBuffDetPon[static_cast<std::size_t>(p)];
    const int e = linhaDe(anBuffEx, examiner);
    long record = 0;
    int kind = 0;
    // Any opinion other than 1, or any text, is stored. When the examiner has no row, a new one is
    // added in the current round, not the next (kind 1). An existing row is rewritten only when
    // something differs (kind 2) and is otherwise left alone (kind 0).
    if (opinion != 1 || !text.empty()) {
        const std::string now = CDHATUAL();
        auto fields = [&](table::WorkArea& w) {
            return w.fieldPut("PERC", score) && w.fieldPut("DETPON", detail) &&
                   w.fieldPut("PARECER", opinion) && GravaCripto(w, "TEXTO", text) &&
                   w.fieldPut("DHATZ", now);
        };
        if (e < 0) {
            kind = 1;
            record = nNovoRegistroSeFalta(
                *this, *a, [] { return true; },
                [&](table::WorkArea& w) {
                    return w.fieldPut("NUMCAND", candidate) && w.fieldPut("CONSENSO", stage) &&
                           w.fieldPut("CODCRIT", it) && w.fieldPut("RODADA", nBuffRodada) &&
                           w.fieldPut("NUMEX", examiner) && fields(w);
                });
            if (record <= 0) return false;
        } else {
            const auto i = static_cast<std::size_t>(e);
            record = anBuffReg[i];
            const bool differs = anBuffPerc[i] != score || acBuffDetPon[i] != detail ||
                                 anBuffParecer[i] != opinion || acBuffTexto[i] != text;
            kind = differs ? 2 : 0;
            if (differs && !lGravaRegistro(*this, *a, record, fields)) return false;
        }
    } else if (e >= 0) {
        record = anBuffReg[static_cast<std::size_t>(e)];
        kind = 4;
        if (!lGravaRegistro(*this, *a, record, [](table::WorkArea& w) { return w.deleteRecord(); }))
            return false;
    }
    // Kind 0 wrote nothing, so the buffer is kept and no update is announced.
    if (kind != 0) {
        LimpaBuffRodada();
        NotificaAtz(a.numero(), record, kind);
    }
    return true;
}

// Builds one line per row of the key, across all rounds in index order, joined by CR LF. Each line
// holds the initials in brackets and the opinion's text, then the percentage text for proposals
// only, then the deciphered comment. Empty when the area cannot open or the key has no rows;
// unlike the grid column, the item code is used as given.
std::string HISTDISCDBF::cHistorico(int candidate, int stage, const std::string& code) {
    const std::string it = semBrancosDireita(code);
    AreaPropria a(*this, 1);
    if (!a.ok()) return {};
    std::string out;
    a->seek(std::string_view(chave(candidate, stage, it)), true);
    for (; mesmaChave(*a, candidate, stage, it); a->skip()) {
        const int n = static_cast<int>(nCampo(*a, "NUMEX"));
        const int opinion = static_cast<int>(nCampo(*a, "PARECER"));
        std::string line =
            "(" +
            semBrancos(CINIEXPROTEGIDA(n, oBase && oBase->oExam ? oBase->oExam->cIniciais(n)
                                                                : std::string())) +
            ") " + CPARECERPARATXT(opinion) + ": ";
        if (opinion == 2 && sisPonDe(oBase))
            line += sisPonDe(oBase)->cTxtPercDet(1, it, nCampo(*a, "PERC"),
                                                 semBrancosDireita(cCampo(*a, "DETPON"))) +
                    " ";
        line += cCampoDecripto(*a, "TEXTO");
        if (!out.empty()) out += "\r\n";
        out += line;
    }
    return out;
}

} // namespace vorlap
