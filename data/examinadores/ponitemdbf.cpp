/*
 * Keeps the consensus scores in table PONITEM. Each row is one candidate and item, keyed by the
 * four-digit candidate and the seven-character item code, and holds the item's maximum points,
 * statistics of the examiners' scores, and three consensus stages. Each stage has a percent, a
 * detail, an encrypted discussion and a stamp. Cria registers the evaluation blocks before it
 * builds the field list, because the computed columns capture the block numbers; Fim removes them.
 * lChkRegs and lChkPtMax keep rows and points in line with the criteria table, lAtualiza fills the
 * statistics from the PONEX rows, and AutoCalcPerc, lVrfEdita, lFimEdita and CopiaPerc write
 * stages. A stage counts as saved by a person once its stamp is set, and a saved figure is copied
 * forward into later stages until one that is stamped.
 */
#include "data/examinadores/ponitemdbf.h"

#include "data/base/blocos.h"
#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/base/registro.h"
#include "data/base/registros.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/histdiscdbf.h"
#include "data/examinadores/ponexdbf.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/examinadores/sispon.h"
#include "support/numtext.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "support/valuetext.h"
#include "toolkit/controle.h"
#include "toolkit/mensagens.h"
#include "toolkit/tabela.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vorlap {

using namespace dados;

namespace {

// Longest detail text accepted, checked both for automatic proposals and for scores typed in the
// dialog.
constexpr std::size_t kMaxDetalhe = 200;
// The statistics fields in a fixed order: lChkRegs sets all six to -1, lAtualiza writes its six
// values by position, and nPegaMedia maps kinds 1 to 4 onto the first four entries.
const char* const kEstat[] = {"MED", "MEDPOND", "MEDSIGMA", "MEDPARC", "MDNA", "VAR"};

// The item code with trailing blanks removed; index keys pad it back to seven characters with
// cPad.
std::string item(const table::WorkArea& a) {
    return semBrancosDireita(cCampo(a, "CODCRIT"));
}

int numCand(const table::WorkArea& a) {
    return static_cast<int>(nCampo(a, "NUMCAND"));
}

// Integer tenths of a percentage, and back.
long long decimos(double score) {
    // Scores become integers so that sums and comparisons are exact; llround rounds half away from
    // zero, so 72.3 gives 723.
    return std::llround(score * 10);
}

double deDecimos(long long tenths) {
    return static_cast<double>(tenths) / 10;
}

// num / den in tenths rounded half away from zero (den > 0).
long long divArred(long long num, long long den) {
    // Adds half the divisor before the integer division. For 7/2 this gives (14+2)/4 = 4, so 0.35
    // rounds to 0.4; for -7/2 it gives -4. A divisor of zero is not guarded.
    return num >= 0 ? (2 * num + den) / (2 * den) : -((-2 * num + den) / (2 * den));
}

// The setting "MultiploSigma" in integer tenths (1 when absent).
long long multiploSigma() {
    // With no configuration object the setting counts as 1.
    const Value v = OCONFIG ? OCONFIG->uValor("MultiploSigma", 1) : Value(1);
    // A non-numeric or negative setting falls back to 10 tenths, that is 1.0; a setting of 1.5
    // gives 15.
    return v.isNumber() && v.number() >= 0 ? std::llround(v.number() * 10) : 10;
}

// The sigma-trimmed mean of scores in tenths around the mean p / q: the values x with
// |x - p/q| <= sigma * M / 2, i.e. 400 n (qx - p)^2 <= m^2 sum (qx - p)^2 with m = 10 M.
long long mediaSigma(const std::vector<long long>& x, long long p, long long q) {
    // The arithmetic runs in 128 bits because q can be 1000 and the squared deviations are then
    // multiplied by 400, n and m squared.
    const auto n = static_cast<__int128>(x.size());
    // Sum of squared deviations scaled by q, which is n times the population variance multiplied
    // by q squared.
    __int128 sum = 0;
    for (const long long v : x) {
        const __int128 d = static_cast<__int128>(q) * v - p;
        sum += d * d;
    }
    const __int128 m = multiploSigma();
    long long kept = 0, count = 0;
    for (const long long v : x) {
        const __int128 d = static_cast<__int128>(q) * v - p;
        // Scores 70, 80 and 90 give x = 700, 800, 900 with p = 2400 and q = 3, so d is -300, 0 and
        // 300 and sum = 180000. With m = 10, only 800 passes (0 <= 18,000,000, while 108,000,000 >
        // 18,000,000), and the result is 80.0. When all values are equal, sum is 0 and every value
        // is kept.
        if (400 * n * d * d <= m * m * sum) {
            kept += v;
            ++count;
        }
    }
    // No values, or a zero multiple that keeps none, give -10 tenths, which deDecimos turns into
    // the -1 meaning no score.
    return count == 0 ? -10 : divArred(kept, count);
}

} // namespace

// Public form of the trimmed mean, taking percentages and returning a percentage; an empty list
// gives -1.
double NMEDIASIGMA(const std::vector<double>& values, std::optional<double> mean) {
    if (values.empty()) return -1;
    std::vector<long long> x;
    long long s = 0;
    for (const double v : values) {
        x.push_back(decimos(v));
        s += x.back();
    }
    const auto n = static_cast<long long>(x.size());
    // The mean as a fraction of tenths: exactly S / n unless another one is given.
    long long p = s, q = n;
    // A given mean that matches S / n to within 1e-6 tenths is treated as exact. Otherwise it is
    // stored in thousandths of a tenth: a mean of 80.25 becomes p = 802500 with q = 1000, that is
    // 802.5 tenths.
    if (mean && std::fabs(*mean * 10 * n - static_cast<double>(s)) > 1e-6) {
        q = 1000;
        p = std::llround(*mean * 10 * 1000);
    }
    return deDecimos(mediaSigma(x, p, q));
}

// Stores the registry and scoring system, then builds the columns and opens the table. The block
// numbers must exist before the fields, because chama, aCampoPercEx and aCampoParEx capture them
// by value.
PONITEMDBF& PONITEMDBF::Cria(BASEVORLANE* registry, std::string_view folder, int user,
                             SISPON* scoring) {
    oBase = registry;
    oSisPon = scoring;
    registerDataFunctions();
    // Builds the block for one stage. It evaluates the row from linhaAtual and yields an empty
    // string on a missing row or end of file.
    auto estagio = [this](int stage) {
        return [this, stage](const Array&) -> Value {
            const table::WorkArea* a = linhaAtual();
            if (!a || a->eof()) return std::string();
            // A later stage not saved and without a figure shows as not begun.
            if (stage > 1 && !lGravadaPorPessoa(a->number(), stage) &&
                (stage == 3 || nCampo(*a, "PERCC2") == -1))
                return std::string("---");
            // A figure no person saved at its stage (a proposal, or stage 2 following stage 1)
            // counts in the forms as it is: the grids show it in parentheses, which their
            // legends explain.
            return cTextoPercMarcado(a->number(), stage, false);
        };
    };
    // The numbers are kept in members so that the column expressions built from CCHAMABLOCO can
    // call them and Fim can remove them.
    nBlocoPC1 = NREGBLOCO(estagio(1));
    nBlocoPC2 = NREGBLOCO(estagio(2));
    nBlocoPC3 = NREGBLOCO(estagio(3));
    // The argument is the examiner's position in anEx; without one it is 0, and cPercEx then
    // returns an empty string.
    nBlocoPercEx = NREGBLOCO([this](const Array& args) -> Value {
        return cPercEx(args.empty() ? 0 : static_cast<int>(args[0].number()));
    });
    // Gives stage 1's opinion for the examiner's position; without an argument nParecerEx returns
    // its default of 1.
    nBlocoParEx = NREGBLOCO([this](const Array& args) -> Value {
        return nParecerEx(args.empty() ? 0 : static_cast<int>(args[0].number()), 1);
    });
    nBlocoPerda = NREGBLOCO([this](const Array&) -> Value {
        const table::WorkArea* a = linhaAtual();
        return a && !a->eof() ? cPerda(nCampo(*a, "PERCC3")) : std::string();
    });
    // Wraps a registered block number into a Block. The number is copied when chama is called, so
    // later changes to the members do not reach it.
    auto chama = [](int n) { return Block([n](const Array&) { return UEVALBLOCO(n); }); };
    auto campo = [](const char* name) {
        return Block([name](const Array&) -> Value {
            const table::WorkArea* a = linhaAtual();
            return a && !a->eof() ? a->fieldGet(name) : Value();
        });
    };
    auto perc = [](const char* name) {
        return Block([name](const Array&) -> Value {
            const table::WorkArea* a = linhaAtual();
            return a && !a->eof() ? Value(CSTRPERC(nCampo(*a, name), 5, 1)) : Value();
        });
    };
    auto stamp = [](const char* name) {
        return Block([name](const Array&) -> Value {
            const table::WorkArea* a = linhaAtual();
            return a && !a->eof() ? Value(CDHPARATXT(semBrancosDireita(cCampo(*a, name))))
                                  : Value();
        });
    };
    auto discussao = [](const char* name) {
        return Block([name](const Array&) -> Value {
            const table::WorkArea* a = linhaAtual();
            if (!a || a->eof()) return Value();
            // The discussion is stored encrypted. Line breaks become spaces so the text shows on
            // one line.
            std::string t = cCampoDecripto(*a, name);
            for (char& c : t)
                if (c == '\r' || c == '\n') c = ' ';
            return t;
        });
    };
    auto cand = Block([](const Array&) -> Value {
        const table::WorkArea* a = linhaAtual();
        return a && !a->eof() ? Value(CZEROSESQ(numCand(*a), 4)) : Value();
    });
    auto pontos = Block([](const Array&) -> Value {
        const table::WorkArea* a = linhaAtual();
        return a && !a->eof() ? Value(STR(nCampo(*a, "PONTOSMAX"), 5, 1)) : Value();
    });
    // The order of this list fixes the 1-based column positions that nPrimCampoPercEx and
    // nPrimCampoParEx record. Entries with only name, type and size get no display definition.
    std::vector<CAMPODBF> fields{
        {"NUMCAND", "N", 4, 0, cand, "Cand.", 3, POS_DIREITA, POS_CENTRO, true, "str(NUMCAND,4)",
         cand},
        {"CODCRIT", "C", 7, 0, campo("CODCRIT"), CTRADUZTOKEN("Item"), 3, POS_CENTRO, POS_CENTRO,
         true, "CODCRIT", campo("CODCRIT")},
        {"PONTOSMAX", "N", 5, 1, pontos, "Máx. pontos"_w, 3.5, POS_DIREITA, POS_CENTRO, true,
         "str(PONTOSMAX,5,1)", pontos},
        {"MED", "N", 5, 1, perc("MED"), "Média"_w, 3, POS_DIREITA, POS_CENTRO, true,
         "cNtxPerc(MED,5,1)", perc("MED")},
        {"MEDPOND", "N", 5, 1},
        {"MEDSIGMA", "N", 5, 1},
        {"MEDPARC", "N", 5, 1},
        {"MDNA", "N", 5, 1, perc("MDNA"), "Mdna.", 3, POS_DIREITA, POS_CENTRO, true,
         "cNtxPerc(MDNA,5,1)", perc("MDNA")},
        {"VAR", "N", 5, 1, perc("VAR"), "Var.", 3, POS_DIREITA, POS_CENTRO, true,
         "cNtxPerc(VAR,5,1)", perc("VAR")},
    };
    // Short column title and long discussion title for each stage.
    const char* const stageTitles[][2] = {{"%Cons", "Discussão de Consenso"},
                                          {"%Vis", "Discussão de Consenso Pós-visita"},
                                          {"%Rev", "Discussão do Comitê Técnico"}};
    const int stageBlocks[] = {nBlocoPC1, nBlocoPC2, nBlocoPC3};
    // Adds PERCC, DETPONC, DISCU and DHATZ for each stage in turn, so each stage's four columns
    // sit together.
    for (int s = 1; s <= 3; ++s) {
        const std::string k = std::to_string(s);
        const std::string d = "DISCU" + k;
        const std::string h = "DHATZ" + k;
        // Static because the discussao and stamp blocks keep a raw char pointer to the name. The
        // strings d and h die at the end of each pass, so they cannot be used there.
        static const std::string names[3][2] = {
            {"DISCU1", "DHATZ1"}, {"DISCU2", "DHATZ2"}, {"DISCU3", "DHATZ3"}};
        fields.push_back({"PERCC" + k, "N", 5, 1, chama(stageBlocks[s - 1]), stageTitles[s - 1][0],
                          4.5, POS_DIREITA, POS_CENTRO, true, CCHAMABLOCO(stageBlocks[s - 1]),
                          chama(stageBlocks[s - 1])});
        fields.push_back({"DETPONC" + k, "C", 200, 0});
        fields.push_back({d, "M", 10, 0, discussao(names[s - 1][0].c_str()),
                          fromUtf8(stageTitles[s - 1][1]), 13, POS_ESQUERDA, POS_TOPO, false,
                          "cNtxMemo(cDecripto(" + d + "))", discussao(names[s - 1][0].c_str())});
        fields.push_back({h, "C", 14, 0, stamp(names[s - 1][1].c_str()), "Ult. atz.", 9,
                          POS_ESQUERDA, POS_CENTRO, true, h, stamp(names[s - 1][1].c_str())});
    }
    // A computed column, not stored, showing the points lost under the stage 3 figure.
    fields.push_back({"PERDA", "V", 0, 0, chama(nBlocoPerda), "Perda", 3, POS_DIREITA, POS_CENTRO,
                      true, CCHAMABLOCO(nBlocoPerda), chama(nBlocoPerda)});
    // With 9 fixed fields, 12 stage fields and PERDA there are 22 entries, so PERCEX1 is column
    // 23. lAtualiza indexes acTitCampo with this position minus one.
    nPrimCampoPercEx = static_cast<int>(fields.size()) + 1;
    for (int k = 1; k <= MAXEX; ++k)
        fields.push_back(aCampoPercEx(k));
    // Zero means the table has no opinion columns, and lAtualiza then leaves their titles alone.
    nPrimCampoParEx = 0;
    if (OPARMSIS && OPARMSIS->lConsRemoto) {
        // The opinion columns follow the MAXEX percent columns, so the first one is column 23 +
        // MAXEX.
        nPrimCampoParEx = static_cast<int>(fields.size()) + 1;
        for (int k = 1; k <= MAXEX; ++k)
            fields.push_back(aCampoParEx(k));
    }
    // The single index's key is the four-digit candidate followed by the seven-character item,
    // which is the form every lBusca and seek in this file builds.
    SHAREDDBF::Cria("PONITEM", folder, std::move(fields),
                    {{"PONITEM1", "str(NUMCAND, 4) + CODCRIT"}}, {}, user);
    // Bitmap the opinion cells draw from; Fim releases it.
    oBmpParecer = carregaFolha("ConsensoRemoto.bmp", 17, 17);
    // Runs the points check with fix set, so a mismatch shows no message; fix only resets points
    // for a candidate whose rows store none.
    lChkPtMax(-1, true);
    return *this;
}

// Releases the bitmap, then removes each registered block and zeroes its number before the base
// class closes the table.
void PONITEMDBF::Fim() {
    liberaFolha(oBmpParecer);
    for (int* n : {&nBlocoPC1, &nBlocoPC2, &nBlocoPC3, &nBlocoPercEx, &nBlocoParEx, &nBlocoPerda}) {
        ELIMBLOCO(*n);
        *n = 0;
    }
    SHAREDDBF::Fim();
}

// Builds examiner k's percent column. Its title stays empty until lAtualiza writes "% " and the
// initials.
CAMPODBF PONITEMDBF::aCampoPercEx(int k) {
    // Copies the block number at this moment, so it must run after Cria has registered
    // nBlocoPercEx.
    Block b = [n = nBlocoPercEx, k](const Array&) { return UEVALBLOCO(n, k); };
    return {"PERCEX" + std::to_string(k),
            "V",
            0,
            0,
            b,
            "",
            4.5,
            POS_DIREITA,
            POS_CENTRO,
            true,
            "uEvalBloco(" + std::to_string(nBlocoPercEx) + "," + std::to_string(k) + ")",
            b};
}

// Builds examiner k's opinion column, whose cell is the bitmap entry chosen by the number the
// opinion block returns. Its second block always yields an empty string.
CAMPODBF PONITEMDBF::aCampoParEx(int k) {
    Block b = [this, n = nBlocoParEx, k](const Array&) {
        return valorCelula(oBmpParecer, static_cast<int>(UEVALBLOCO(n, k).number()));
    };
    return {"PARECER" + std::to_string(k),
            "V",
            0,
            0,
            b,
            "",
            2,
            POS_CENTRO,
            POS_CENTRO,
            true,
            "uEvalBloco(" + std::to_string(nBlocoParEx) + "," + std::to_string(k) + ")",
            [](const Array&) -> Value { return std::string(); }};
}

// Points lost: the maximum times the missing share. With PONTOSMAX 40 and a score of 75, it gives
// 40 × 25 / 100 = 10.0.
std::string PONITEMDBF::cPerda(double score) {
    // No score gives five blanks, the same width STR produces.
    if (score == -1) return std::string(5, ' ');
    const table::WorkArea* a = linhaAtual();
    // Without a current row the maximum counts as 0, so the loss shows as 0.0.
    const double max = a && !a->eof() ? nCampo(*a, "PONTOSMAX") : 0;
    return STR(max * (100 - score) / 100, 5, 1);
}

namespace {

std::vector<std::string> itensPontuados(BASEVORLANE* base) {
    return base && base->oCrit ? base->oCrit->acCodCrit(1, -1) : std::vector<std::string>{};
}

} // namespace

// Makes sure the candidate has exactly one row for each item the criteria table lists, adding
// missing rows and deleting extra ones. It returns false as soon as a search, creation or deletion
// fails.
bool PONITEMDBF::lChkRegs(int candidate) {
    AreaPropria a(*this, 1);
    if (!a.ok()) return false;
    for (const std::string& code : itensPontuados(oBase)) {
        const std::string key = cStrN(candidate, 4) + cPad(code, 7);
        auto found = [&] { return lBusca(*a, key); };
        // For a missing row, the predicate passed to nNovoRegistroSeFalta searches again, so a row
        // another copy added in the meantime is not added twice.
        if (!found()) {
            const std::string empty = oSisPon ? oSisPon->cDetPonVazio(1, code) : std::string();
            const double points = oBase && oBase->oCrit ? oBase->oCrit->nPontosCrit(code) : 0;
            const long made = nNovoRegistroSeFalta(
                *this, *a, [&] { return !found(); },
                [&](table::WorkArea& w) {
                    bool ok = w.fieldPut("NUMCAND", candidate) && w.fieldPut("CODCRIT", code) &&
                              w.fieldPut("PONTOSMAX", points);
                    // Each put runs before the && with ok, so a failed put does not stop the later
                    // fields from being written.
                    for (const char* f : kEstat)
                        ok = w.fieldPut(f, -1) && ok;
                    for (const char* f : {"PERCC1", "PERCC2", "PERCC3"})
                        ok = w.fieldPut(f, -1) && ok;
                    for (const char* f : {"DETPONC1", "DETPONC2", "DETPONC3"})
                        ok = w.fieldPut(f, empty) && ok;
                    return ok;
                });
            // Zero means the row could not be made. A positive result is a new row, which needs no
            // duplicate check. Any other result falls through to a fresh search.
            if (made == 0) return false;
            if (made > 0) continue;
            if (!found()) return false;
        }
        // lBusca leaves the area on the first row with the key, so any following rows with the
        // same candidate and item are duplicates in index order and are deleted.
        for (a->skip(); !a->eof(); a->skip()) {
            if (numCand(*a) != candidate || item(*a) != code) break;
            if (!lGravaRegistro(*this, *a, a->recNo(),
                                [](table::WorkArea& w) { return w.deleteRecord(); }))
                return false;
        }
    }
    return true;
}

// Compares, per item type 1 and 2, the sum of stored maximum points with the sum of the criteria
// defaults. It returns true when they match to a tenth, and on candidate 0.
bool PONITEMDBF::lChkPtMax(int candidate, bool fix) {
    if (candidate == 0) return true;
    // Indexed by type; entry 0 is never used.
    double stored[3] = {0, 0, 0}, defaults[3] = {0, 0, 0};
    CRITDBF* crit = oBase ? oBase->oCrit.get() : nullptr;
    {
        // The points of every item read through one area of the criteria table.
        CRITDBF::Leitura leitura(crit);
        AreaPropria a(*this, 1);
        if (!a.ok()) return false;
        // A walk that writes nothing and shows nothing: both tables' indexes read once for it.
        const table::WorkArea::ReadHold items(a.operator->());
        const table::WorkArea::ReadHold criteria(leitura.area());
        // Soft seek on the candidate prefix; the loop stops at the first row of another candidate.
        a->seek(std::string_view(cStrN(candidate, 4)), true);
        for (; !a->eof() && numCand(*a) == candidate; a->skip()) {
            const std::string code = item(*a);
            const int type = crit ? crit->nTipoCrit(code) : 0;
            // Without a criteria table every type is 0, so no row is counted and crit is never
            // dereferenced below.
            if (type != 1 && type != 2) continue;
            stored[type] += nCampo(*a, "PONTOSMAX");
            defaults[type] += crit->nPontosCrit(code);
        }
    }
    // Equal after rounding to tenths: 449.96 and 450.0 both give 4500.
    auto same = [](double x, double y) { return std::llround(x * 10) == std::llround(y * 10); };
    if (same(stored[1], defaults[1]) && same(stored[2], defaults[2])) return true;
    if (fix) {
        // Only when nothing is stored for either type are the defaults written in; any other
        // mismatch returns false without a change.
        if (stored[1] == 0 && stored[2] == 0) ResetaPtMax(candidate);
        return false;
    }
    std::string text = "As pontuações máximas para "_w + CTRADUZTOKEN("os itens") +
                       " de avaliação estão dando total diferente do esperado."_w;
    // Indexed by type, matching stored and defaults.
    const char* kinds[] = {"", " de Processos Gerenciais: ", " de Resultados Organizacionais: "};
    for (int t = 1; t <= 2; ++t)
        if (!same(stored[t], defaults[t]))
            text += "\r- Total de pontuações máximas para "_w + CTRADUZTOKEN("itens") + kinds[t] +
                    semBrancos(STR(stored[t], 10, 1)) +
                    " (valor esperado: " + semBrancos(STR(defaults[t], 10, 1)) + ")";
    text +=
        "\rAltere as pontuações máximas conforme necessário para gerar formulários de pontuações consistentes."_w;
    INFORMACAO(text);
    return false;
}

// Writes each of the candidate's rows' maximum points from the criteria default. A failed write is
// ignored, and the walk goes on.
void PONITEMDBF::ResetaPtMax(int candidate) {
    CRITDBF* crit = oBase ? oBase->oCrit.get() : nullptr;
    if (!crit) return;
    CRITDBF::Leitura leitura(crit);
    AreaPropria a(*this, 1);
    if (!a.ok()) return;
    a->seek(std::string_view(cStrN(candidate, 4)), true);
    for (; !a->eof() && numCand(*a) == candidate; a->skip()) {
        const double points = crit->nPontosCrit(item(*a));
        lGravaRegistro(*this, *a, a->recNo(),
                       [&](table::WorkArea& w) { return w.fieldPut("PONTOSMAX", points); });
    }
}

// Records which examiners are shown, titles their columns with their initials, and recomputes the
// six statistics of every item row of the candidate from their scores in PONEX. It returns false
// if an area cannot be opened or any row could not be locked.
bool PONITEMDBF::lAtualiza(int candidate, const std::optional<std::vector<int>>& examiners,
                           bool revised) {
    if (examiners)
        anEx = *examiners;
    else
        anEx = oBase && oBase->oExam ? oBase->oExam->anNumExPont(candidate) : std::vector<int>{};
    const std::size_t n = anEx.size();
    // Titles are set for at most MAXEX examiners, though the statistics below use every entry of
    // anEx.
    for (std::size_t k = 0; k < n && k < MAXEX; ++k) {
        const int e = anEx[k];
        const std::string ini = semBrancos(CINIEXPROTEGIDA(
            e, oBase && oBase->oExam ? oBase->oExam->cIniciais(e, candidate) : std::string()));
        acTitCampo[static_cast<std::size_t>(nPrimCampoPercEx) - 1 + k] = "% " + ini;
        if (nPrimCampoParEx > 0)
            acTitCampo[static_cast<std::size_t>(nPrimCampoParEx) - 1 + k] = ini;
    }
    PONEXDBF* ponEx = oBase ? oBase->oPonEx.get() : nullptr;
    AreaPropria rows(*this, 1);
    if (!rows.ok()) return false;
    std::optional<AreaPropria> scores;
    if (ponEx) {
        // PONEX is read through its second index, whose key is the candidate, the five-digit
        // examiner and the item.
        scores.emplace(*ponEx, 2);
        if (!scores->ok()) return false;
    }
    const char* scoreField = revised ? "PERC2" : "PERC1";
    bool all = true;
    std::vector<long long> x;
    x.reserve(n);
    rows->seek(std::string_view(cStrN(candidate, 4)), true);
    for (; !rows->eof() && numCand(*rows) == candidate; rows->skip()) {
        const std::string code = cPad(cCampo(*rows, "CODCRIT"), 7);
        x.clear();
        long long s = 0;
        for (const int e : anEx) {
            // Without a PONEX table no score is gathered, so every statistic becomes -1 and the
            // partial mean does too.
            if (!scores) break;
            const std::string key = cStrN(candidate, 4) + cStrN(e, 5) + code;
            if (!lBusca(**scores, key)) continue;
            const double v = nCampo(**scores, scoreField);
            // A missing row or a score of -1 leaves that examiner out, which then blocks the full
            // statistics.
            if (v == -1) continue;
            x.push_back(decimos(v));
            s += x.back();
        }
        const auto k = static_cast<long long>(x.size());
        long long med = -10, sigma = -10, mdna = -10, range = -10;
        // The mean, trimmed mean, median and range need a score from every examiner. Scores 70,
        // 80, 90 and 95 give med = divArred(3350, 4) = 838, that is 83.8.
        if (n > 0 && static_cast<std::size_t>(k) == n) {
            std::sort(x.begin(), x.end());
            med = divArred(s, k);
            sigma = mediaSigma(x, s, k);
            // For n = 4, m = 2 averages x[1] and x[2], giving 850 in the example above. For n = 3,
            // both indexes are x[1].
            const std::size_t m = (n + 1) / 2;
            mdna = divArred(x[m - 1] + x[n - m], 2);
            // VAR holds the range of the sorted scores, 950 - 700 = 250 tenths in the example.
            range = x.back() - x.front();
        }
        // The partial mean uses whatever scores exist, and is -1 only when there are none.
        const long long parc = k > 0 ? divArred(s, k) : -10;
        const long record = rows->recNo();
        // Takes the program's edit lock and then the table record lock. A row that fails either is
        // skipped and clears all, but the other rows are still updated.
        if (!lTrava(record)) {
            all = false;
            continue;
        }
        if (rows->lockRecord(record)) {
            const double values[] = {deDecimos(med),  deDecimos(med),  deDecimos(sigma),
                                     deDecimos(parc), deDecimos(mdna), deDecimos(range)};
            for (std::size_t f = 0; f < 6; ++f)
                rows->fieldPut(kEstat[f], values[f]);
            rows->unlockRecord(record);
        } else {
            all = false;
        }
        nDestrava(record);
    }
    return all;
}

// Asks the scoring system for an automatic consensus proposal, rounded to one decimal, and writes
// it into the stages still free. lProposta reports a write; lMantida reports a stage kept because
// a person had saved it.
PONITEMDBF::Proposta PONITEMDBF::AutoCalcPerc(int candidate, const std::string& code,
                                              bool withStage1) {
    Proposta result;
    if (!oSisPon) return result;
    double score = -1;
    std::string detail;
    if (!oSisPon->lAutoCalcPerc(0, candidate, code, score, detail)) return result;
    score = nUmaDecimal(score);
    // An invalid proposal is reported as an error and nothing is written.
    if (!lPercValido(score) || detail.size() > kMaxDetalhe) {
        ERRO("Pontuação de consenso automática inválida para "_w + CTRADUZTOKEN("o item") + " " +
             code + ".");
        return result;
    }
    AreaPropria a(*this, 1);
    if (!a.ok() || !lBusca(*a, cStrN(candidate, 4) + cPad(code, 7))) return result;
    // A stage a person saved (its stamp, or a discussion) is the team's word: a proposal writes
    // a stage only while neither it nor an earlier one was saved, and never stamps it. Stages
    // after a saved one already follow it. Read again under the lock: another copy may have
    // saved meanwhile.
    bool livre[4] = {true, true, true, true}; // livre[0]: no stage before the first
    // A stage is free only if it and every earlier stage have neither a stamp nor a discussion.
    // Without withStage1, a saved stage 1 frees nothing. With nothing saved, stages 2 and 3 are
    // written, and stage 1 only with withStage1.
    auto le = [&livre, &result, withStage1](const table::WorkArea& w) {
        for (int stage = 1; stage <= 3; ++stage) {
            const std::string k = std::to_string(stage);
            livre[stage] = livre[stage - 1] && semBrancos(cCampo(w, "DHATZ" + k)).empty() &&
                           semBrancos(cCampoDecripto(w, "DISCU" + k)).empty();
        }
        result.lMantida = (withStage1 && !livre[1]) || !livre[2];
        return (withStage1 && livre[1]) || livre[2];
    };
    // A first read outside the lock avoids locking a row that has no free stage.
    if (!le(*a)) return result;
    const long record = a->recNo();
    if (!lTrava(record)) {
        INFORMACAO("Não foi possível atribuir pontuação de consenso automática para "_w +
                   CTRADUZTOKEN("o item") + " " + code + ", pois a pontuação "_w +
                   CTRADUZTOKEN("do item") + " deve estar em edição no momento."_w);
        return result;
    }
    bool escreve = false;
    const bool ok = lGravaRegistro(
        *this, *a, record,
        [&](table::WorkArea& w) {
            // Read again inside the write, and escreve keeps that answer, so a stage saved
            // meanwhile is not overwritten.
            escreve = le(w);
            bool k = true;
            if (withStage1 && livre[1])
                k = w.fieldPut("PERCC1", score) && w.fieldPut("DETPONC1", detail);
            if (livre[2]) k = w.fieldPut("PERCC2", score) && w.fieldPut("DETPONC2", detail) && k;
            if (livre[3]) k = w.fieldPut("PERCC3", score) && w.fieldPut("DETPONC3", detail) && k;
            return k;
        },
        true);
    nDestrava(record);
    // Others are notified only when a figure was actually written.
    if (ok && escreve) {
        result.lProposta = true;
        NotificaAtz(a.numero(), record, 2);
    }
    return result;
}

// Runs AutoCalcPerc for each item and counts the items written and the items kept.
PONITEMDBF::Propostas
PONITEMDBF::AutoCalcArray(int candidate, const std::vector<std::string>& items, bool withStage1) {
    Propostas count;
    for (const std::string& code : items) {
        const Proposta p = AutoCalcPerc(candidate, code, withStage1);
        if (p.lProposta) ++count.nPropostas;
        if (p.lMantida) ++count.nMantidas;
    }
    return count;
}

namespace {

// Any stage other than 2 or 3 maps to stage 1.
const char* campoPerc(int stage) {
    return stage == 3 ? "PERCC3" : stage == 2 ? "PERCC2" : "PERCC1";
}
const char* campoDet(int stage) {
    return stage == 3 ? "DETPONC3" : stage == 2 ? "DETPONC2" : "DETPONC1";
}

} // namespace

// Text of a stage's percent, from the current row of the given area or else from the candidate's
// row of the item. With no scoring system it is empty; a missing row gives the scoring system's
// text for -1.
std::string PONITEMDBF::cTextoPerc(int area, int stage, bool simple, int candidate,
                                   const std::string& code) {
    if (!oSisPon) return {};
    auto empty = [&] { return oSisPon->cTxtPerc(1, code, -1, {}, simple); };
    auto text = [&](const table::WorkArea& a) {
        if (a.eof()) return empty();
        return oSisPon->cTxtPerc(1, item(a), nCampo(a, campoPerc(stage)),
                                 semBrancosDireita(cCampo(a, campoDet(stage))), simple);
    };
    if (area != 0) {
        const table::WorkArea* a = table::area(area);
        return a ? text(*a) : empty();
    }
    if (candidate == 0 || code.empty()) return empty();
    AreaPropria a(*this, 1);
    if (!a.ok() || !lBusca(*a, cStrN(candidate, 4) + cPad(code, 7))) return empty();
    return text(*a);
}

// A stage counts as saved by a person exactly when its stamp is not blank.
bool PONITEMDBF::lGravadaPorPessoa(int area, int stage) {
    const table::WorkArea* a = table::area(area);
    if (!a || a->eof()) return false;
    return !semBrancos(cCampo(*a, stage == 3   ? "DHATZ3"
                                  : stage == 2 ? "DHATZ2"
                                               : "DHATZ1"))
                .empty();
}

// The wording that says an unsaved figure follows the consensus is used when a stage can inherit
// the figure of an earlier stage.
std::string PONITEMDBF::cLegendaPercMarcado(bool segueConsenso) {
    return segueConsenso ? "Entre parênteses: percentual ainda não gravado nesta etapa (segue o "
                           "Consenso ou a proposta automática)"_w
                         : "Entre parênteses: percentual ainda não gravado nesta etapa (proposta "
                           "automática)"_w;
}

// Puts the text in parentheses when the stage holds a figure that no person saved at that stage,
// such as a proposal or one copied forward. A -1 figure, a stamped stage or blank text is returned
// unchanged.
std::string PONITEMDBF::cTextoPercMarcado(int area, int stage, bool simple) {
    const std::string texto = cTextoPerc(area, stage, simple);
    const table::WorkArea* a = table::area(area);
    if (!a || a->eof() || nCampo(*a, campoPerc(stage)) == -1 || lGravadaPorPessoa(area, stage) ||
        semBrancos(texto).empty())
        return texto;
    return "(" + semBrancos(texto) + ")";
}

// Whether a stamped stage differs in percent or detail from the stage before it. Stage 3 needs
// stages 2 and 3 both stamped; stage 1 always gives false.
bool PONITEMDBF::lMudouPerc(int area, int stage) {
    const table::WorkArea* a = table::area(area);
    if (!a || a->eof()) return false;
    auto set = [&](const char* f) { return !semBrancos(cCampo(*a, f)).empty(); };
    if (stage == 3)
        return set("DHATZ3") && set("DHATZ2") &&
               (nCampo(*a, "PERCC3") != nCampo(*a, "PERCC2") ||
                cCampo(*a, "DETPONC3") != cCampo(*a, "DETPONC2"));
    // Only a person stamps a stage: a stage 2 that follows stage 1, or holds a proposal, was
    // not changed after the visit.
    if (stage == 2)
        return set("DHATZ2") && nCampo(*a, "PERCC1") != -1 &&
               (nCampo(*a, "PERCC2") != nCampo(*a, "PERCC1") ||
                cCampo(*a, "DETPONC2") != cCampo(*a, "DETPONC1"));
    return false;
}

// Copies one stage, stamp included, from the source area's current row to the target's current
// row. It then carries the figure into later target stages, stopping at the first stamped one, the
// same way lFimEdita does. It writes with fieldPut directly and takes no lock of its own.
void PONITEMDBF::CopiaPerc(int sourceArea, int targetArea, int stage) {
    const table::WorkArea* s = table::area(sourceArea);
    table::WorkArea* t = table::area(targetArea);
    if (!s || !t || s->eof() || t->eof()) return;
    auto copy = [&](const char* to, const char* from) { t->fieldPut(to, s->fieldGet(from)); };
    // Read before any copy, so the target's own stamp decides whether stage 3 follows.
    const bool empty3 = semBrancos(cCampo(*t, "DHATZ3")).empty();
    if (stage == 3) {
        copy("PERCC3", "PERCC3");
        copy("DETPONC3", "DETPONC3");
        copy("DHATZ3", "DHATZ3");
    } else if (stage == 2) {
        copy("PERCC2", "PERCC2");
        copy("DETPONC2", "DETPONC2");
        copy("DHATZ2", "DHATZ2");
        if (empty3) {
            copy("PERCC3", "PERCC2");
            copy("DETPONC3", "DETPONC2");
        }
    } else {
        const bool empty2 = semBrancos(cCampo(*t, "DHATZ2")).empty();
        copy("PERCC1", "PERCC1");
        copy("DETPONC1", "DETPONC1");
        copy("DHATZ1", "DHATZ1");
        if (empty2) {
            copy("PERCC2", "PERCC1");
            copy("DETPONC2", "DETPONC1");
            if (empty3) {
                copy("PERCC3", "PERCC1");
                copy("DETPONC3", "DETPONC1");
            }
        }
    }
}

// Walks every row in area 0, of all candidates: it counts rows, rows with no figure at the stage,
// and rows with a discussion at any stage, each row counted once.
void PONITEMDBF::Conta(int stage, int& total, int& empty, int& discussed) {
    total = empty = discussed = 0;
    AreaPropria a(*this, 0);
    if (!a.ok()) return;
    for (a->goTop(); !a->eof(); a->skip()) {
        ++total;
        if (nCampo(*a, campoPerc(stage)) == -1) ++empty;
        for (const char* d : {"DISCU1", "DISCU2", "DISCU3"})
            if (!semBrancos(cCampoDecripto(*a, d)).empty()) {
                ++discussed;
                break;
            }
    }
}

// A stage counts as reached only if no row of the candidate has -1 there. Stage 3 starts false
// unless the technical review is on, and a candidate with no rows keeps stages 1 and 2 true.
void PONITEMDBF::TemConsenso(int candidate, bool& stage1, bool& stage2, bool& stage3) {
    stage1 = stage2 = true;
    stage3 = OPARMSIS && OPARMSIS->lRevTecnica;
    AreaPropria a(*this, 1);
    if (!a.ok()) return;
    a->seek(std::string_view(cStrN(candidate, 4)), true);
    // The walk stops early once all three flags are false.
    for (; !a->eof() && numCand(*a) == candidate && (stage1 || stage2 || stage3); a->skip()) {
        if (nCampo(*a, "PERCC1") == -1) stage1 = false;
        if (nCampo(*a, "PERCC2") == -1) stage2 = false;
        if (nCampo(*a, "PERCC3") == -1) stage3 = false;
    }
}

// True only if every item of type 2 has a row, its stage 1 detail passes LEHDETPONESTATRO, and
// none of its stages is stamped. With no type 2 items it is true.
bool PONITEMDBF::lPodeInicEstatRO(int candidate) {
    CRITDBF* crit = oBase ? oBase->oCrit.get() : nullptr;
    if (!crit) return false;
    AreaPropria a(*this, 1);
    if (!a.ok()) return false;
    for (const std::string& code : crit->acCodCrit(1, -1)) {
        if (crit->nTipoCrit(code) != 2) continue;
        if (!lBusca(*a, cStrN(candidate, 4) + cPad(code, 7))) return false;
        if (!LEHDETPONESTATRO(UVALOREXP(semBrancosDireita(cCampo(*a, "DETPONC1"))))) return false;
        for (const char* h : {"DHATZ1", "DHATZ2", "DHATZ3"})
            if (!semBrancos(cCampo(*a, h)).empty()) return false;
    }
    return true;
}

// For each type 2 item, copies the examiner's revised PONEX score and detail into all three
// stages, and stamps stages 1 and 2 with the current time.
void PONITEMDBF::InicEstatRO(int candidate, int examiner) {
    CRITDBF* crit = oBase ? oBase->oCrit.get() : nullptr;
    PONEXDBF* ponEx = oBase ? oBase->oPonEx.get() : nullptr;
    if (!crit || !ponEx) return;
    AreaPropria a(*this, 1);
    AreaPropria s(*ponEx, 2);
    if (!a.ok() || !s.ok()) return;
    const std::string cIniRA = OPARMSIS ? OPARMSIS->cIniRA : std::string();
    for (const std::string& code : crit->acCodCrit(1, -1)) {
        if (crit->nTipoCrit(code) != 2) continue;
        if (!lBusca(*a, cStrN(candidate, 4) + cPad(code, 7))) continue;
        if (!lBusca(*s, cStrN(candidate, 4) + cStrN(examiner, 5) + cPad(code, 7))) continue;
        const Value score = s->fieldGet("PERC2");
        const Value detail = s->fieldGet("DETPON2");
        const long record = a->recNo();
        // Keeps retrying the lock while the user agrees. Declining ends the copy, and the items
        // already written stay written.
        while (!lTrava(record)) {
            if (!LCONFIRMACAO(
                    "A cópia de avaliação de situação dos Resultados Organizacionais para o "_w +
                    cIniRA +
                    " foi interrompida, pois há pontuação de consenso aberta em outra janela. "_w +
                    "Para que a cópia possa continuar, tal janela precisa ser fechada.\r\rDeseja que a cópia continue?"_w))
                return;
        }
        const std::string now = CDHATUAL();
        lGravaRegistro(
            *this, *a, record,
            [&](table::WorkArea& w) {
                bool k = true;
                for (int st = 1; st <= 3; ++st)
                    k = w.fieldPut(campoPerc(st), score) && w.fieldPut(campoDet(st), detail) && k;
                // Stage 3 is written but not stamped, so it still counts as not saved by a person.
                return w.fieldPut("DHATZ1", now) && w.fieldPut("DHATZ2", now) && k;
            },
            true);
        nDestrava(record);
    }
}

// With point editing off, or for candidate 0, returns the criteria default. Otherwise it returns
// the row's stored maximum, writing newValue first when given, and 0 when the row is missing.
double PONITEMDBF::nPontosMax(int candidate, const std::string& code,
                              std::optional<double> newValue) {
    CRITDBF* crit = oBase ? oBase->oCrit.get() : nullptr;
    if (!(OPARMSIS && OPARMSIS->lEditaPtMax) || candidate == 0)
        return crit ? crit->nPontosCrit(code) : 0;
    AreaPropria a(*this, 1);
    if (!a.ok() || !lBusca(*a, cStrN(candidate, 4) + cPad(code, 7))) return 0;
    if (newValue)
        lGravaRegistro(*this, *a, a->recNo(),
                       [&](table::WorkArea& w) { return w.fieldPut("PONTOSMAX", *newValue); });
    return nCampo(*a, "PONTOSMAX");
}

// Inserts PERCEX1 to PERCEXn at the 1-based position, clamped to the list. Columns {A, B, C} at
// position 2 with two examiners become {A, PERCEX1, PERCEX2, B, C}, and position 0 inserts at the
// front.
void PONITEMDBF::InsColsPercExs(std::vector<std::string>& columns, int position) {
    const std::size_t n = std::min<std::size_t>(anEx.size(), MAXEX);
    auto at =
        static_cast<std::size_t>(std::clamp(position - 1, 0, static_cast<int>(columns.size())));
    for (std::size_t k = 1; k <= n; ++k)
        columns.insert(columns.begin() + static_cast<long>(at++), "PERCEX" + std::to_string(k));
}

// Same insertion as InsColsPercExs, for the opinion columns.
void PONITEMDBF::InsColsParExs(std::vector<std::string>& columns, int position) {
    const std::size_t n = std::min<std::size_t>(anEx.size(), MAXEX);
    auto at =
        static_cast<std::size_t>(std::clamp(position - 1, 0, static_cast<int>(columns.size())));
    for (std::size_t k = 1; k <= n; ++k)
        columns.insert(columns.begin() + static_cast<long>(at++), "PARECER" + std::to_string(k));
}

// Kinds 1 to 4 read MED, MEDPOND, MEDSIGMA and MEDPARC; any other kind, or no row, gives -1.
double PONITEMDBF::nPegaMedia(int area, int kind) {
    const table::WorkArea* a = table::area(area);
    if (!a || a->eof() || kind < 1 || kind > 4) return -1;
    return nCampo(*a, kEstat[kind - 1]);
}

// Text of the revised PONEX score of the examiner at position k for the current row's item; out of
// range gives an empty string.
std::string PONITEMDBF::cPercEx(int k) {
    if (k < 1 || static_cast<std::size_t>(k) > anEx.size()) return {};
    const table::WorkArea* a = linhaAtual();
    if (!a || a->eof() || !oBase || !oBase->oPonEx) return {};
    return oBase->oPonEx->cTextoPerc(0, true, false, anEx[static_cast<std::size_t>(k - 1)],
                                     item(*a));
}

// Position k's current opinion from the discussion history; 1 when out of range or without a
// history.
int PONITEMDBF::nParecerEx(int k, int stage) {
    if (k < 1 || static_cast<std::size_t>(k) > anEx.size()) return 1;
    const table::WorkArea* a = linhaAtual();
    if (!a || a->eof() || !oBase || !oBase->oHistDisc) return 1;
    return oBase->oHistDisc->nParecerAtual(numCand(*a), stage, item(*a),
                                           anEx[static_cast<std::size_t>(k - 1)]);
}

} // namespace vorlap

namespace vorlap {

using namespace dados;

// Checks a consensus score typed in the dialog before it is written, and returns false after
// telling the user why. The checks run in order: the editor's own check, the range and detail
// length, the discussion rule, closing a round of critiques, and the scoring system's tests.
bool PONITEMDBF::lVrfEdita(int candidate, int stage, int proposer, EDITORPON* frame, CONTROLE* box,
                           const std::string& discussion, const std::string& code, double range,
                           double stage1Score) {
    if (!frame || !frame->lVerifica() || !oSisPon) return false;
    // The typed score rounded to one decimal, the same value lFimEdita will write.
    const double score = nUmaDecimal(frame->nValPerc());
    const std::string detail = frame->cValDetPon();
    if (!lPercValido(score) || detail.size() > kMaxDetalhe) {
        ERRO(
            "Pontuação inválida para "_w + CTRADUZTOKEN("o item") + " " + code + ": " +
            "o percentual deve estar entre 0 e 100 e o detalhamento ter no máximo 200 caracteres."_w);
        return false;
    }
    // Shows the reason and moves focus to the discussion box, when there is one.
    auto refuse = [box](const std::string& message) {
        INFORMACAO(message);
        if (box) box->RecebeFoco();
        return false;
    };
    // A discussion with fewer than 10 letters is refused at stage 2 when the percent differs from
    // stage 1's, and at stage 1 when the scoring system asks for one given the spread in range.
    if (nLetrasTexto(discussion) < 10) {
        std::string message;
        if (stage == 2 && stage1Score != -1 && nUmaDecimal(stage1Score) != score)
            return refuse(
                "Para percentual de Consenso Pós-Visita diferente do percentual de Consenso, a Discussão do Consenso Pós-Visita é mandatória, com pelo menos 10 letras."_w);
        if (stage == 1 && oSisPon->lNecDiscu(code, range, message)) return refuse(message);
    }
    if (proposer != 0 && oBase && oBase->oHistDisc &&
        oBase->oHistDisc->lVaiFecharRodada(candidate, stage, code, proposer)) {
        // "inínio" as the program has always worded it.
        if (!LCONFIRMACAO(
                "Atenção:\r\rA gravação do percentual e da discussão provocará o inínio de uma nova rodada de críticas para "_w +
                CTRADUZTOKEN("o item") + ". " +
                "Prossiga apenas se as críticas pertinentes à rodada atual já tiverem sido todas recebidas.\r\rDeseja continuar?"_w))
            return false;
    }
    // The scoring system lists its warnings in lines and sets grave when any of them forbids the
    // score.
    bool grave = false;
    const std::vector<std::string> lines =
        oSisPon->acTstPonItem(candidate, code, score, detail, grave);
    // No warnings: the score can be written.
    if (lines.empty()) return true;
    const std::string bullets = CTXTBULLETS("", lines);
    // Warnings that are not grave only need the user's confirmation.
    if (!grave)
        return LCONFIRMACAO("Atenção:\r\r"_w + bullets + "\r\rDeseja atribuir a pontuação "_w +
                            oSisPon->cTxtPercDet(1, code, score, detail) + " para " +
                            CTRADUZTOKEN("o item") + " " + code + " mesmo assim?");
    ALERTA("Atenção:\r\r"_w + bullets + "\r\rNão é possível atribuir pontuação para "_w +
           CTRADUZTOKEN("o item") + " agora."_w);
    return false;
}

// Writes the confirmed score, detail, encrypted discussion and current stamp into the stage, and
// copies them forward to later stages that are not stamped. Not confirmed, or no editor, counts as
// success with nothing written.
bool PONITEMDBF::lFimEdita(int area, long record, int stage, int proposer, EDITORPON* frame,
                           const std::string& discussion, bool confirmed) {
    if (!confirmed || !frame) return true;
    AreaSelecionada caller;
    table::WorkArea* a = table::area(area);
    if (!a) return false;
    // The area is selected for the write, and its position is put back afterward so the caller's
    // row does not move.
    table::selectArea(area);
    const long before = a->recNo();
    const double score = nUmaDecimal(frame->nValPerc());
    const std::string detail = frame->cValDetPon();
    const std::string now = CDHATUAL();
    int candidate = 0;
    std::string code;
    const bool ok = lGravaRegistro(
        *this, *a, record,
        [&](table::WorkArea& w) {
            // Candidate and item are taken from the row being written, for the history entry
            // below.
            candidate = numCand(w);
            code = item(w);
            // Any stage other than 2 or 3 is written as stage 1.
            const std::string k = std::to_string(stage == 2 || stage == 3 ? stage : 1);
            bool r = GravaCripto(w, "DISCU" + k, discussion) && w.fieldPut("DHATZ" + k, now) &&
                     w.fieldPut("PERCC" + k, score) && w.fieldPut("DETPONC" + k, detail);
            // Read after this stage's stamp is set; they decide which later stages follow.
            const bool empty2 = semBrancos(cCampo(w, "DHATZ2")).empty();
            const bool empty3 = semBrancos(cCampo(w, "DHATZ3")).empty();
            // A stage 1 save reaches stage 3 only when stages 2 and 3 are both unstamped. For
            // example, a stamped stage 2 stops it.
            if (k == "1" && empty2)
                r = w.fieldPut("PERCC2", score) && w.fieldPut("DETPONC2", detail) && r;
            if ((k == "1" && empty2 && empty3) || (k == "2" && empty3))
                r = w.fieldPut("PERCC3", score) && w.fieldPut("DETPONC3", detail) && r;
            return r;
        },
        true);
    // A position of 0 or less is not restored.
    if (before > 0) a->goTo(before);
    if (!ok) {
        ALERTA("Não foi possível gravar a pontuação de consenso. "_w +
               "Verifique se a pasta da avaliação está acessível e tente novamente."_w);
        return false;
    }
    // With a proposer, the score and discussion are also kept in the discussion history, and only
    // after a successful write.
    if (proposer != 0 && oBase && oBase->oHistDisc)
        oBase->oHistDisc->lSalvaProposta(candidate, stage, code, proposer, score, detail,
                                         discussion);
    NotificaAtz(area, record, 2);
    return true;
}

} // namespace vorlap
