/*
 * Supplies a fake criteria tree whose answers come from public fields a test can change, and a
 * fixture that gives each test empty comment, score and examiner tables. SetUp creates the four
 * tables in the base fixture's folder and hands them to base_, which owns them; TearDown finishes
 * base_ before the base fixture tears down. The record helpers each append one row through inclui,
 * which opens the table, appends, writes the named fields, commits, unlocks and closes, so every
 * call leaves the table closed again.
 */
#pragma once
// Fixtures of the scoring tests: a small criteria tree, and the evaluation's comment, score and
// examiner tables created with their stored structures and index keys in a temporary folder.

#include "data/base/shareddbf.h"
#include "data/comentarios/comradbf.h"
#include "data/comentarios/comrexdbf.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/ponexdbf.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "scoring/criteriospon.h"
#include "testsupport/data/datafixture.h"

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vorlap::test {

// Items "1.1" and "1.2" (process) and "2.1" (results); topics are the item code followed by a
// letter, "-*" stands for every topic. "1.1a" has four "[PG]" requirements and one "[EV]".
class CRITTESTE : public CRITERIOSPON {
public:
    // Requirement classes per topic code; codes not in the map get an empty list.
    std::map<std::string, std::vector<int>> classes{{"1.1a", {1, 1, 1, 1, 2}}};
    // Requirement counts per item in pg, ev, ce order; any other item reports all three as zero.
    std::map<std::string, std::array<int, 3>> counts{{"1.1", {4, 1, 0}}};
    double total = 500;
    bool usaReqs = true;
    std::vector<std::string> itens{"1.1", "1.2", "2.1"};

    // Kind 2 for codes starting with '2', 1 for any other non-empty code, 0 for an empty one.
    int nTipoCrit(const std::string& code) override {
        if (code.empty()) return 0;
        return code[0] == '2' ? 2 : 1;
    }
    void QtdReqsItem(const std::string& item, int& pg, int& ev, int& ce) override {
        auto it = counts.find(item);
        pg = it == counts.end() ? 0 : it->second[0];
        ev = it == counts.end() ? 0 : it->second[1];
        ce = it == counts.end() ? 0 : it->second[2];
    }
    std::vector<int> anClassesReqs(const std::string& code) override {
        auto it = classes.find(code);
        return it == classes.end() ? std::vector<int>{} : it->second;
    }
    double nTotalPontos() override { return total; }
    bool lUsaReqs() override { return usaReqs; }
    std::vector<std::string> acItens(int) override { return itens; }
    // Only trailing blanks are removed.
    std::string cLstSimples(const std::string& list) override {
        std::string s = list;
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    }
    // Wraps the token in angle brackets, so translated text shows up as, for example, <item>.
    std::string cTraduz(const std::string& token) override { return "<" + token + ">"; }
};

using Campos = std::vector<std::pair<std::string, Value>>;

class TabelasTest : public DataTest {
protected:
    // The base fixture is set up first; the tables are then created in its folder().
    void SetUp() override {
        DataTest::SetUp();
        // The comment tables with their own classes: stored structure and index keys.
        base_.oComRex = std::make_unique<COMREXDBF>();
        base_.oComRex->Cria(&base_, folder(), 10, nullptr);
        base_.oComRa = std::make_unique<COMRADBF>();
        base_.oComRa->Cria(&base_, folder(), 10, nullptr);
        base_.oPonEx = std::make_unique<PONEXDBF>();
        base_.oPonEx->Cria(&base_, folder(), 10, nullptr);
        base_.oExam = std::make_unique<EXAMDBF>();
        base_.oExam->Cria(&base_, folder(), 10);
    }
    void TearDown() override {
        // base_ is finished while the base fixture's state is still in place.
        base_.Fim();
        DataTest::TearDown();
    }

    // Appends a record in the write order of the table objects.
    static void inclui(SHAREDDBF& t, const Campos& fields) {
        // Each step asserts success; r is the new record's number, needed to release the record
        // lock in both the work area and the table object.
        const int area = t.nAbre();
        ASSERT_GT(area, 0);
        const long r = t.nNovoRegistro(area);
        ASSERT_GT(r, 0);
        table::WorkArea* a = table::area(area);
        for (const auto& [name, value] : fields)
            ASSERT_TRUE(a->fieldPut(name, value)) << name << " " << a->lastError();
        ASSERT_TRUE(a->commit());
        a->unlockRecord(r);
        t.nDestrava(r);
        t.lFecha(area);
    }
    void comRex(int ex, const std::string& code, int req, int pfom, const std::string& atrib) {
        // Writes NUMCAND -1; comRa instead takes a candidate, always writes examiner 1 and adds
        // the IGNRA flag.
        inclui(*base_.oComRex, {{"NUMCAND", -1},
                                {"NUMEX", ex},
                                {"CODCRIT", code},
                                {"INDREQ", req},
                                {"PFOM", pfom},
                                {"ATRIB", atrib}});
    }
    void comRa(int cand, const std::string& code, int req, int pfom, const std::string& atrib,
               bool voided) {
        inclui(*base_.oComRa, {{"NUMCAND", cand},
                               {"NUMEX", 1},
                               {"CODCRIT", code},
                               {"INDREQ", req},
                               {"PFOM", pfom},
                               {"ATRIB", atrib},
                               {"IGNRA", voided}});
    }
    void ponEx(int ex, const std::string& item, double perc2) {
        // The same percentage goes into both PERC1 and PERC2.
        inclui(*base_.oPonEx, {{"NUMCAND", -1},
                               {"NUMEX", ex},
                               {"CODCRIT", item},
                               {"PERC1", perc2},
                               {"PERC2", perc2}});
    }
    void exam(int ex, bool counts) {
        inclui(*base_.oExam, {{"NUMCAND", -1}, {"NUMEX", ex}, {"USAPONT", counts}});
    }

    BASEVORLANE base_;
};

} // namespace vorlap::test
