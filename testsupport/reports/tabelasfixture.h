#pragma once
// What the score tables' tests share: the worked evaluation (CRITTST; examiners 12 and 34 both
// counted; their revised scores and the items' consensus), a scoring object that words the
// percentages as the excellence model does and details them by two macro-factors, a canvas
// of 100 columns drawing into a logging context, and the rows of a page read back as tokens.
#include "data/base/configdbf.h"
#include "data/base/registros.h"
#include "data/examinadores/examdbf.h"
#include "data/examinadores/ponexdbf.h"
#include "data/examinadores/ponitemdbf.h"
#include "scoring/percentuais.h"
#include "testsupport/reports/formfixture.h"

#include <QRegularExpression>
#include <QStringList>
#include <map>
#include <sstream>

namespace vorlap::test {

// Percent texts of the excellence model; a detail of two macro-factors "{p1,p2}".
class PontuacaoTabelas : public PontuacaoContaOM {
public:
    bool comDetalhe = true;
    int nFatores = 2;
    // Called whenever a percentage is worded (what the tests watch while a table is drawn).
    std::function<void()> aoRedigir;
    std::string cDetPonVazio(int, const std::string&) override { return "{-1,-1}"; }
    std::string cTxtPerc(int, const std::string&, double score, const std::string&,
                         bool simple) override {
        if (aoRedigir) aoRedigir();
        return cTxtPercExc(paraDecimos(score), simple);
    }
    int nTipoDetPon(int) override { return comDetalhe ? 4 : 0; }
    bool lUsaSubPerc(int) override { return comDetalhe; }
    std::vector<std::string> acIdFator(int) override {
        std::vector<std::string> ids;
        for (int i = 0; i < nFatores; ++i)
            ids.push_back(std::string(1, static_cast<char>('a' + i)));
        return ids;
    }
    std::vector<std::string> acTxtSubPerc(int, const std::string&,
                                          const std::string& detail) override {
        return acTxtPartes(anLeDetalhe(detail, static_cast<std::size_t>(nFatores)));
    }
};

class TabelasTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        config.Cria("Config", folder(), 16, 200);
        OCONFIG = &config;
        pontuacao.base = &base();
        base().oPonEx->oSisPon = &pontuacao;
        base().oPonItem->oSisPon = &pontuacao;
        rex().oSisPon = &pontuacao;
        OSISPON.reset();
        OPARMSIS->cNomeEXSR = "Supervisor";
        OPARMSIS->cIniEX = "A";
        OPARMSIS->cIniEXSR = "SR";
    }
    void TearDown() override {
        if (tabela) tabela->Fim(true);
        if (copia) {
            base().oPonEx->oSisPon = &copia->pontuacao;
            base().oPonItem->oSisPon = &copia->pontuacao;
            rex().oSisPon = &copia->pontuacao;
        }
        OCONFIG = nullptr;
        config.Fim();
        FormTest::TearDown();
    }
    // The evaluation opened again over other criteria records.
    void reabreCom(const std::vector<RegCrit>& records) {
        copia.reset();
        OBASESIS = nullptr;
        // A resource folder of their own: the set is never written twice at one path.
        const std::filesystem::path outra = dir_.path() / "recursos2";
        std::filesystem::create_directories(outra);
        ASSERT_TRUE(escreveCritTst(outra, records));
        setResourceFolder(fromPath(outra));
        copia = std::make_unique<Copia>(folder(), kEx);
        OBASESIS = &copia->base;
        copia->base.oCtrl->LogIn(kEx, 1);
        pontuacao.base = &base();
        base().oPonEx->oSisPon = &pontuacao;
        base().oPonItem->oSisPon = &pontuacao;
        rex().oSisPon = &pontuacao;
    }
    void examinador(int n, const std::string& ini, bool pont = true) {
        ASSERT_TRUE(
            base().oExam->lAtzExam(n, NCANDSIS, ini, "Nome " + ini, "", "", "", pont, 0, 0, "", 0));
    }
    void poeEx(int ex, const std::string& item, double p1, double p2, const std::string& d1 = "",
               const std::string& d2 = "") {
        dados::AreaPropria a(*base().oPonEx, 2);
        ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(NCANDSIS, 4) + dados::cStrN(ex, 5) +
                                          dados::cPad(item, 7)));
        ASSERT_TRUE(dados::lGravaRegistro(*base().oPonEx, *a, a->recNo(), [&](table::WorkArea& w) {
            return w.fieldPut("PERC1", p1) && w.fieldPut("PERC2", p2) &&
                   w.fieldPut("DETPON1", d1) && w.fieldPut("DETPON2", d2);
        }));
    }
    void poeItem(const std::string& item, std::initializer_list<std::pair<const char*, Value>> v) {
        dados::AreaPropria a(*base().oPonItem, 1);
        ASSERT_TRUE(dados::lBusca(*a, dados::cStrN(NCANDSIS, 4) + dados::cPad(item, 7)));
        ASSERT_TRUE(
            dados::lGravaRegistro(*base().oPonItem, *a, a->recNo(), [&](table::WorkArea& w) {
                bool ok = true;
                for (const auto& [f, x] : v)
                    ok = w.fieldPut(f, x) && ok;
                return ok;
            }));
    }
    // Another program copy, a child process, holding the item's record of the item scores
    // locked until the file `done` appears. Answers the child once it holds the record.
    int outraCopiaSegura(const std::string& item, const std::filesystem::path& done) {
        long record = 0;
        {
            dados::AreaPropria a(*base().oPonItem, 1);
            EXPECT_TRUE(dados::lBusca(*a, dados::cStrN(NCANDSIS, 4) + dados::cPad(item, 7)));
            record = a->recNo();
        }
        const auto go = dir_.path() / "segura";
        const std::string pasta = folder();
        const int child = spawn([&] {
            PONITEMDBF t;
            t.Cria(nullptr, pasta, 34, nullptr);
            const bool held = t.lTrava(record);
            writeFileBytes(go, "1");
            waitForFile(done);
            t.nDestrava(record);
            t.Fim();
            return held;
        });
        waitForFile(go);
        return child;
    }
    // The worked evaluation.
    void avaliacaoExemplo() {
        examinador(12, "AB");
        examinador(34, "CD");
        base().oCtrl->NovoValor("NUMEX", Value(12.0));
        ASSERT_TRUE(base().oPonEx->lChkRegsEx(NCANDSIS, 12));
        ASSERT_TRUE(base().oPonEx->lChkRegsEx(NCANDSIS, 34));
        poeEx(12, "1.1", 72.5, 72.5, "{70,75}", "{70,75}");
        poeEx(12, "1.2", -1, -1);
        poeEx(12, "8.1", 60.0, 65.5, "{60,60}", "{60,71}");
        poeEx(34, "1.1", 80.5, 80.5, "{80,81}", "{80,81}");
        poeEx(34, "1.2", 40.0, 40.0, "{40,40}", "{40,40}");
        poeEx(34, "8.1", 73.5, 73.5, "{70,77}", "{70,77}");
        ASSERT_TRUE(base().oPonItem->lChkRegs(NCANDSIS));
        const double c[] = {75.0, 33.3, 70.0};
        const char* itens[] = {"1.1", "1.2", "8.1"};
        for (int i = 0; i < 3; ++i)
            poeItem(itens[i], {{"PERCC1", c[i]},
                               {"PERCC2", c[i]},
                               {"PERCC3", c[i]},
                               {"DETPONC1", Value(std::string("{50,60}"))}});
    }
    // A canvas of the table's grid drawing into the log.
    void grade(int columns, int lines) {
        if (tabela) tabela->Fim(true);
        log.textos.clear();
        tabela = std::make_unique<IMPRESSORAEMF>();
        tabela->Cria({}, 4800, 6600, 0, 0, 0, 0, columns, lines, nullptr);
        tabela->DesenhaEm(&log);
    }
    int ty(double line) const { return tabela->nYlin(line); }
    int tx(double column) const { return tabela->nXcol(column); }
    // The texts logged on a line, left to right, as blank-separated tokens.
    std::string linha(double line) const {
        std::vector<std::pair<int, std::string>> t;
        for (const auto& r : log.textos)
            if (r.y == ty(line)) t.push_back({r.x, r.text});
        std::sort(t.begin(), t.end());
        std::string out;
        for (const auto& [x, s] : t) {
            std::istringstream in(s);
            std::string w;
            while (in >> w)
                out += (out.empty() ? "" : " ") + w;
        }
        return out;
    }

    CONFIGDBF config;
    PontuacaoTabelas pontuacao;
    std::unique_ptr<IMPRESSORAEMF> tabela;
};

// The rows of a PDF page text, each as blank-separated tokens (UTF-8).
inline QStringList linhasPdf(const QString& text) {
    QStringList out;
    for (const QString& l : text.split('\n')) {
        const QString t = l.simplified();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

} // namespace vorlap::test
