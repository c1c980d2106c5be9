/*
 * Defines the EXAM table's columns and implements the writes and look-ups on it. The display
 * blocks show numbers zero-padded, personal columns decrypted and then protected, and times as
 * text. A new examiner goes in through nNovoRegistroSeFalta, with a re-seek when another copy
 * appended him meanwhile; an existing one is changed through lGravaRegistro. Every seek goes
 * through buscaEx, which chooses index 1 or 2 from the candidate. A counted hold keeps one area
 * open, which comExaminador uses instead of opening its own. The logged-in examiner's online and
 * offline totals live in the object from IniSegsOn on, and each AtzSegsOnOff stores them in
 * NEXSIS's record.
 */
#include "data/examinadores/examdbf.h"

#include "data/base/configdbf.h"
#include "data/base/registro.h"
#include "data/base/registros.h"
#include "data/base/termos.h"
#include "data/examinadores/protecaoiniex.h"
#include "platform/table/fileio.h"
#include "support/files.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "support/timeutil.h"
#include "toolkit/controle.h"
#include "toolkit/mensagens.h"
#include "toolkit/tabela.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace vorlap {

using namespace dados;

namespace {

// The enciphered columns that lAtzExam writes as blanks when it creates a record.
constexpr const char* kCripto[] = {"INIEX", "NOMEX", "TEL", "CIDADE", "EMAIL", "ITENS"};

// A column shown from the current record.
int numEx(const table::WorkArea& a) {
    return static_cast<int>(nCampo(a, "NUMEX"));
}

// The column name is captured by value; the block decrypts that column of the current record and
// passes it through CSTRINGPROTEGIDA with the record's examiner number.
Block protegido(std::string column) {
    return dados::blocoMostra([column](const table::WorkArea& a) -> Value {
        return CSTRINGPROTEGIDA(numEx(a), cCampoDecripto(a, column), true);
    });
}

// Each personal column is character data, left-aligned, and uses the same block for both display
// slots; its expression text mirrors the block.
CAMPODBF pessoal(const char* name, int width, const char* title, double colWidth) {
    return {name,
            "C",
            width,
            0,
            protegido(name),
            title,
            colWidth,
            POS_ESQUERDA,
            POS_CENTRO,
            true,
            "upper(cStringProtegida(NUMEX, cDecripto(" + std::string(name) + "), .T.))",
            protegido(name)};
}

} // namespace

// The function sets are registered before the field list is built, because the expression texts
// below call cDecripto, cStringProtegida and cIniExProtegida.
EXAMDBF& EXAMDBF::Cria(BASEVORLANE* registry, std::string_view folder, int user) {
    oBase = registry;
    registerDataFunctions();
    registraFuncoesProtecao();
    auto numero = dados::blocoMostra(
        [](const table::WorkArea& a) -> Value { return CZEROSESQ(numEx(a), 5); });
    auto iniciais = dados::blocoMostra([](const table::WorkArea& a) -> Value {
        return CINIEXPROTEGIDA(numEx(a), cCampoDecripto(a, "INIEX"));
    });
    auto cand = dados::blocoMostra([](const table::WorkArea& a) -> Value {
        return CZEROSESQ(static_cast<long long>(nCampo(a, "NUMCAND")), 4);
    });
    auto segs = [](const char* col) {
        return dados::blocoMostra(
            [col](const table::WorkArea& a) -> Value { return CSEGSPARATXT(nCampo(a, col)); });
    };
    std::vector<CAMPODBF> fields{
        {"NUMCAND", "N", 4, 0, cand, "Cand.", 3, POS_DIREITA, POS_CENTRO, true, "str(NUMCAND,4)",
         cand},
        {"NUMEX", "N", 5, 0, numero, "Nº "_w + cIniEx(), 2.8, POS_CENTRO, POS_CENTRO, true,
         "str(NUMEX,5)", numero},
        {"INIEX", "C", 4, 0, iniciais, "Iniciais", 3.5, POS_CENTRO, POS_CENTRO, true,
         "cIniExProtegida(NUMEX, cDecripto(INIEX))", iniciais},
        pessoal("NOMEX", 40, "Nome", 15),
        pessoal("TEL", 20, "Telefones", 10),
        pessoal("CIDADE", 25, "Cidade", 12),
        pessoal("EMAIL", 40, "e-mail", 15),
        // The picture cell: 2 when the scores count, 3 when not.
        {"USAPONT", "L", 1, 0, dados::blocoMostra([this](const table::WorkArea& a) -> Value {
             // The block captures this, so it reads oBmp when a row is painted; oBmp is loaded
             // only after SHAREDDBF::Cria.
             return valorCelula(oBmp, a.fieldGet("USAPONT").logical() ? 2 : 3);
         }),
         "Pont.", 40.0 / 15, POS_CENTRO, POS_CENTRO, true, "iif(USAPONT,'1','0')",
         [](const Array&) -> Value { return std::string(); }},
        {"SEGSON", "N", 8, 0, segs("SEGSON"), "Tempo online", 7.5, POS_DIREITA, POS_CENTRO, true,
         "str(SEGSON,8)", segs("SEGSON")},
        {"SEGSOFF", "N", 8, 0, segs("SEGSOFF"), "Tempo offline", 7.5, POS_DIREITA, POS_CENTRO, true,
         "str(SEGSOFF,8)", segs("SEGSOFF")},
        {"ITENS", "C", 80, 0},
        {"COR", "N", 8, 0,
         dados::blocoMostra([](const table::WorkArea& a) -> Value { return nCampo(a, "COR"); }),
         "Cor", 40.0 / 15, POS_CENTRO, POS_CENTRO, true, "str(COR,8)",
         [](const Array&) -> Value { return std::string(); }},
    };
    // buscaEx relies on this order: order 1 is EXAM1 (number) and order 2 is EXAM2 (candidate then
    // number).
    SHAREDDBF::Cria("EXAM", folder, std::move(fields),
                    {{"EXAM1", "str(NUMEX, 5)"}, {"EXAM2", "str(NUMCAND, 4) + str(NUMEX, 5)"}}, {},
                    user);
    oBmp = dados::carregaFolha("BrowserGeral.bmp", 17, 17);
    return *this;
}

void EXAMDBF::Fim() {
    // The held area is closed even while holds are outstanding, and both counters are reset, so
    // any later SoltaLeitura finds zero readers and returns at once.
    dados::liberaFolha(oBmp);
    if (nAreaLeitura_) lFecha(nAreaLeitura_);
    nAreaLeitura_ = nLeitores_ = 0;
    SHAREDDBF::Fim();
}

void EXAMDBF::SeguraLeitura() {
    // Only the first hold opens the area; the count goes 0 to 1 and opens, 1 to 2 returns.
    if (nLeitores_++ > 0) return;
    AreaSelecionada caller;
    // If nAbre gives 0, the hold still counts and comExaminador keeps opening an area of its own.
    nAreaLeitura_ = nAbre();
}

void EXAMDBF::SoltaLeitura() {
    // A release with no holds is ignored; only the drop to zero closes the area.
    if (nLeitores_ == 0 || --nLeitores_ > 0) return;
    if (nAreaLeitura_) {
        AreaSelecionada caller;
        lFecha(nAreaLeitura_);
    }
    nAreaLeitura_ = 0;
}

namespace {

// Seeks the examiner: by number alone (candidate 0) or by candidate and number.
bool buscaEx(table::WorkArea& a, int number, int candidate) {
    // The keys are built in the same widths as the index expressions, 5 for the number and 4 for
    // the candidate.
    if (candidate == 0) {
        a.setOrder(1);
        return lBusca(a, cStrN(number, 5));
    }
    a.setOrder(2);
    return lBusca(a, cStrN(candidate, 4) + cStrN(number, 5));
}

} // namespace

bool EXAMDBF::lAtzExam(int number, std::optional<int> candidate,
                       const std::optional<std::string>& initials,
                       const std::optional<std::string>& name,
                       const std::optional<std::string>& phones,
                       const std::optional<std::string>& city,
                       const std::optional<std::string>& email, std::optional<bool> scoring,
                       std::optional<double> secondsOn, std::optional<double> secondsOff,
                       const std::optional<std::string>& items, std::optional<long> colour) {
    // Number 0 is never an examiner, so it is refused before any area is opened.
    if (number == 0) return false;
    AreaPropria a(*this);
    if (!a.ok()) return false;
    // Without a candidate the seek is by number alone.
    const int seekCand = candidate.value_or(0);
    // Each given value is written. Because ok sits after the call in every step, all writes are
    // attempted even after one fails, and the result is false if any of them failed.
    auto fields = [&](table::WorkArea& w) {
        bool ok = true;
        if (candidate) ok = w.fieldPut("NUMCAND", *candidate) && ok;
        if (initials) ok = GravaCripto(w, "INIEX", *initials) && ok;
        if (name) ok = GravaCripto(w, "NOMEX", *name) && ok;
        if (phones) ok = GravaCripto(w, "TEL", *phones) && ok;
        if (city) ok = GravaCripto(w, "CIDADE", *city) && ok;
        if (email) ok = GravaCripto(w, "EMAIL", *email) && ok;
        if (scoring) ok = w.fieldPut("USAPONT", *scoring) && ok;
        if (secondsOn) ok = w.fieldPut("SEGSON", std::round(*secondsOn)) && ok;
        if (secondsOff) ok = w.fieldPut("SEGSOFF", std::round(*secondsOff)) && ok;
        if (items) ok = GravaCripto(w, "ITENS", *items) && ok;
        if (colour) ok = w.fieldPut("COR", *colour) && ok;
        return ok;
    };
    if (!buscaEx(*a, number, seekCand)) {
        // The first lambda re-checks that the examiner is still missing; the second fills the new
        // record. A positive result means it was made, 0 means it failed, and a negative result
        // means the examiner already exists.
        const long made = nNovoRegistroSeFalta(
            *this, *a, [&] { return !buscaEx(*a, number, seekCand); },
            [&](table::WorkArea& w) {
                // Enciphered blanks: a blank column would read back as garbage.
                bool ok = w.fieldPut("NUMEX", number);
                for (const char* c : kCripto)
                    ok = GravaCripto(w, c, "") && ok;
                return fields(w) && ok;
            });
        if (made >= 0) return made > 0;
        // Appended meanwhile by another copy: change it as it is.
        if (!buscaEx(*a, number, seekCand)) return false;
    }
    // The record found by the seek is written with only the given columns.
    return lGravaRegistro(*this, *a, a->recNo(), fields);
}

// The examiner's record, sought in the held area when a reader holds one, else in an area
// opened for the look-up; `read` gets it, or nothing when there is none.
template <class Read>
auto EXAMDBF::comExaminador(int number, int candidate, Read&& read) {
    // With a hold, the seek moves the held area's order and record pointer; no area is opened or
    // selected.
    if (table::WorkArea* held = nAreaLeitura_ ? table::area(nAreaLeitura_) : nullptr)
        return read(buscaEx(*held, number, candidate) ? held : nullptr);
    AreaPropria a(*this);
    // read gets null when the area cannot be opened or the examiner is not found.
    return read(a.ok() && buscaEx(*a, number, candidate) ? &*a : nullptr);
}

int EXAMDBF::nCandEx(int number) {
    AreaPropria a(*this);
    // Gives -1 both when the table cannot be opened and when the examiner is missing; this look-up
    // ignores a held area.
    if (!a.ok() || !buscaEx(*a, number, 0)) return -1;
    return static_cast<int>(nCampo(*a, "NUMCAND"));
}

bool EXAMDBF::lExisteExam(int number, int candidate) {
    AreaPropria a(*this);
    return a.ok() && buscaEx(*a, number, candidate);
}

std::string EXAMDBF::cIniciais(int number, int candidate) {
    std::string ini = comExaminador(number, candidate, [](table::WorkArea* a) {
        return a ? semBrancosDireita(cCampoDecripto(*a, "INIEX")) : std::string();
    });
    // Only number -1 with no initials found gets "(sw)"; every result is padded to width 4.
    if (ini.empty() && number == -1) ini = "(sw)";
    return cPad(ini, 4);
}

std::string EXAMDBF::cNomeEx(int number, int candidate) {
    return comExaminador(number, candidate, [](table::WorkArea* a) {
        return a ? cCampoDecripto(*a, "NOMEX") : std::string();
    });
}

std::string EXAMDBF::cItensDesig(int number, int candidate) {
    return comExaminador(number, candidate, [](table::WorkArea* a) {
        return a ? semBrancosDireita(cCampoDecripto(*a, "ITENS")) : std::string();
    });
}

long EXAMDBF::nCorEx(int number, int candidate) {
    return comExaminador(number, candidate, [](table::WorkArea* a) {
        return a ? static_cast<long>(nCampo(*a, "COR")) : 16777215L; // white
    });
}

namespace {

// Walks in order 1, by number. Unlike the look-ups, candidates 0 and -1 both mean all examiners
// here.
std::vector<int> numeros(SHAREDDBF& t, int candidate, bool scoringOnly) {
    std::vector<int> out;
    AreaPropria a(t, 1);
    if (!a.ok()) return out;
    for (a->goTop(); !a->eof(); a->skip()) {
        if (candidate != 0 && candidate != -1 &&
            static_cast<int>(nCampo(*a, "NUMCAND")) != candidate)
            continue;
        if (scoringOnly && !a->fieldGet("USAPONT").logical()) continue;
        out.push_back(numEx(*a));
    }
    return out;
}

} // namespace

std::vector<int> EXAMDBF::anNumExCand(int candidate) {
    return numeros(*this, candidate, false);
}

std::vector<int> EXAMDBF::anNumExPont(int candidate) {
    return numeros(*this, candidate, true);
}

void EXAMDBF::Examinadores(std::vector<int>& numbers, std::vector<std::string>& descriptions,
                           int candidate, bool names) {
    numbers.clear();
    descriptions.clear();
    AreaPropria a(*this, 1);
    if (!a.ok()) return;
    for (a->goTop(); !a->eof(); a->skip()) {
        if (candidate != 0 && candidate != -1 &&
            static_cast<int>(nCampo(*a, "NUMCAND")) != candidate)
            continue;
        const int n = numEx(*a);
        const std::string text = names ? CSTRINGPROTEGIDA(n, cCampoDecripto(*a, "NOMEX"))
                                       : CINIEXPROTEGIDA(n, cCampoDecripto(*a, "INIEX"));
        numbers.push_back(n);
        // Examiner 7 with initials "AB" gives "00007 - AB".
        descriptions.push_back(CZEROSESQ(n, 5) + " - " + semBrancosDireita(text));
    }
}

void EXAMDBF::IniSegsOn() {
    // The timer mark starts now and both totals restart at zero; they are loaded from NEXSIS's
    // record only when it is found by number alone.
    nSegsAnt = NTIMERSEGS();
    nSegsOn = nSegsOff = 0;
    AreaPropria a(*this);
    if (a.ok() && buscaEx(*a, NEXSIS, 0)) {
        nSegsOn = nCampo(*a, "SEGSON");
        nSegsOff = nCampo(*a, "SEGSOFF");
    }
}

void EXAMDBF::AtzSegsOnOff(double& secondsOn) {
    const double now = NTIMERSEGS();
    // The elapsed time is rounded before it is added: mark 100 and now 161.6 add 62. The mark then
    // moves to now, so the next call counts only from here.
    nSegsOn += std::round(now - nSegsAnt);
    nSegsAnt = now;
    AreaPropria a(*this);
    if (a.ok() && buscaEx(*a, NEXSIS, 0)) {
        // Both totals in one write of the record.
        lGravaRegistro(*this, *a, a->recNo(), [&](table::WorkArea& w) {
            return w.fieldPuts(
                {{w.fieldPos("SEGSON"), nSegsOn}, {w.fieldPos("SEGSOFF"), nSegsOff}});
        });
    }
    // The running total comes back even when the record was not found or the write failed.
    secondsOn = nSegsOn;
}

void EXAMDBF::AtzSegsOnOff(double& secondsOn, double& secondsOff) {
    // The offline total is replaced before the shared step, so both totals go in its single write.
    nSegsOff = std::round(secondsOff);
    AtzSegsOnOff(secondsOn);
    secondsOff = nSegsOff;
}

void EXAMDBF::Conta(int& count, double& sumOn, double& sumOff) {
    count = 0;
    sumOn = sumOff = 0;
    // Counts and sums every record, with no candidate filter.
    AreaPropria a(*this, 0);
    if (!a.ok()) return;
    for (a->goTop(); !a->eof(); a->skip()) {
        ++count;
        sumOn += nCampo(*a, "SEGSON");
        sumOff += nCampo(*a, "SEGSOFF");
    }
}

bool EXAMDBF::lVrfEdita(const std::string& initials, CONTROLE* initialsControl, int number,
                        CONTROLE* numberControl, bool isNew) {
    const std::string ex = dados::cNomeEx();
    auto refuse = [](const std::string& message, CONTROLE* control) {
        ALERTA(message);
        if (control) control->RecebeFoco();
        return false;
    };
    // The checks run in order, and the first failure alerts and gives its field the focus.
    if (semBrancos(initials).empty())
        return refuse("As iniciais do " + ex + " são mandatórias."_w, initialsControl);
    // Number 0 is the exclusive opening's user, never an examiner.
    if (number <= 0) return refuse("O número do "_w + ex + " é mandatório."_w, numberControl);
    // The duplicate check runs only for a new examiner.
    if (isNew && lExisteExam(number))
        return refuse("Já existe um "_w + ex + " cadastrado com esse número."_w, numberControl);
    return true;
}

bool EXAMDBF::lFimEdita(int area, long record, int number, const std::string& initials,
                        const std::string& name, const std::string& phones, const std::string& city,
                        const std::string& email, bool scoring, long colour, bool confirmed) {
    // An unconfirmed dialog counts as done, with nothing written.
    if (!confirmed) return true;
    AreaSelecionada caller;
    table::WorkArea* a = table::area(area);
    if (!a) return false;
    // The dialog's area is selected for the write; the guard selects the caller's area again on
    // every return.
    table::selectArea(area);
    // The write and the seek move the record pointer, so the record shown before is restored
    // afterwards.
    const long before = a->recNo();
    auto fields = [&](table::WorkArea& w) {
        bool ok = w.fieldPut("NUMEX", number);
        ok = GravaCripto(w, "INIEX", CMAIUSCULAS(semBrancos(initials))) && ok;
        ok = GravaCripto(w, "NOMEX", name) && ok;
        ok = GravaCripto(w, "TEL", phones) && ok;
        ok = GravaCripto(w, "CIDADE", city) && ok;
        ok = GravaCripto(w, "EMAIL", email) && ok;
        ok = w.fieldPut("USAPONT", scoring) && ok;
        ok = w.fieldPut("COR", colour) && ok;
        // A record whose online total is 0 gets both totals written as 0.
        if (nCampo(w, "SEGSON") == 0)
            ok = w.fieldPut("SEGSON", 0) && w.fieldPut("SEGSOFF", 0) && ok;
        return ok;
    };
    bool ok = false;
    // Kind 1 (new) or 2 (changed) goes to NotificaAtz with the record written.
    int kind = 2;
    long written = record;
    if (record == 0) {
        kind = 1;
        // The missing-check switches to order 1, so the dialog's order is put back after it.
        const int order = a->order();
        written = nNovoRegistroSeFalta(
            *this, *a,
            [&] {
                a->setOrder(1);
                return !lBusca(*a, cStrN(number, 5));
            },
            [&](table::WorkArea& w) {
                // A new examiner belongs to NCANDSIS and starts with enciphered blank items; the
                // other enciphered columns come from fields.
                bool k = w.fieldPut("NUMCAND", NCANDSIS);
                k = GravaCripto(w, "ITENS", "") && k;
                return fields(w) && k;
            });
        a->setOrder(order);
        ok = written > 0;
        // A negative result means the number is already taken: this gets its own alert and no
        // notification. A result of 0 falls through to the general write-failure alert.
        if (written < 0) {
            ALERTA("Já existe um "_w + dados::cNomeEx() + " cadastrado com esse número."_w);
            if (before > 0) a->goTo(before);
            return false;
        }
    } else {
        // The slot is held by the dialog since it opened.
        ok = lGravaRegistro(*this, *a, record, fields, true);
    }
    if (before > 0) a->goTo(before);
    if (!ok) {
        ALERTA("Não foi possível gravar os dados do "_w + dados::cNomeEx() + ". " +
               "Verifique se a pasta da avaliação está acessível e tente novamente."_w);
        return false;
    }
    // The notification happens only after a successful write, with the record number that was
    // actually written.
    NotificaAtz(area, written, kind);
    return true;
}

} // namespace vorlap
