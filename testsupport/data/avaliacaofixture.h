/*
 * AvaliacaoTest::SetUp builds one BASEVORLANE over the test folder with its control, criteria,
 * examiners, scores and item scores tables, hands the fixture's PontuacaoTeste to the two score
 * tables, and points OBASESIS and NEXSIS at it. TearDown undoes this before DataTest closes the
 * work areas. PontuacaoTeste answers the scoring callbacks from public fields a test sets first,
 * and records what oGetPon was asked. oGetPon returns a test-supplied editor or its own
 * EditorSimples. OutraCopia builds a second base on the same folder under another user number.
 */
#pragma once
// An open evaluation for the tests of the examiners, scores and consensus tables: a control
// table logged in by examiner 100, a criteria tree of items 1.1, 1.2 (process) and 8.1
// (results) built in memory, the examiners' table, the scores and the item scores, with a
// small scoring object whose editor is a frame holding a score and a detail.

#include "data/base/parmsistema.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "testsupport/data/datafixture.h"

#include <memory>

namespace vorlap::test {

// A score editor without a window of its own (the GUI tests use a real frame).
class EditorSimples : public EDITORPON {
public:
    // The score nValPerc returns; -1 is the value the text callbacks below print as dashes, so an
    // untouched editor reports no score. Setting ok to false makes lVerifica refuse the edit.
    double perc = -1;
    std::string det;
    bool ok = true;
    CONTROLE* controle = nullptr;
    bool lVerifica() override { return ok; }
    double nValPerc() override { return perc; }
    std::string cValDetPon() override { return det; }
    CONTROLE* oControle() override { return controle; }
};

class PontuacaoTeste : public SISPON {
public:
    std::vector<std::string> avisos;
    bool grave = false;
    bool propoe = false;
    double proposta = -1;
    std::string detProposta;
    // What oGetPon made: the item, score, detail, examiner and candidate it was given.
    std::string itemPedido;
    // These start at -2, outside the -1 "no score" convention, so a test can tell a call that
    // never happened from one made with an empty score.
    double percPedido = -2;
    int exPedido = -2, candPedido = -2;
    // When set, this supplies the editor. Otherwise the one member `simples` is overwritten and
    // returned on every call, so it lives only as long as this object.
    std::function<EDITORPON*(JANELA*, double, const std::string&)> criaEditor;
    EditorSimples simples;

    // Only plan 1 has a score identifier; any other plan gets an empty one.
    std::string cIDgetPerc(int plan) override { return plan == 1 ? "MacFat" : ""; }
    std::string cDetPonVazio(int, const std::string&) override { return "{-1,-1}"; }
    std::string cTxtPerc(int, const std::string&, double score, const std::string&, bool) override {
        // For example, score 8.5 gives 85 and the text "85d", while -1 gives "------".
        return score == -1 ? "------" : std::to_string(static_cast<int>(score * 10)) + "d";
    }
    std::string cTxtPercDet(int, const std::string&, double score,
                            const std::string& detail) override {
        // std::to_string keeps six decimals, so 75 becomes "75.000000", is cut to "75.0" and shows
        // as "75.0%". With detail "x" the text is "75.0% (x)".
        return (score == -1 ? std::string("---") : std::to_string(score).substr(0, 4) + "%") +
               (detail.empty() ? "" : " (" + detail + ")");
    }
    EDITORPON* oGetPon(int, JANELA* dialog, const std::string& item, double score,
                       const std::string& detail, int examiner, int candidate) override {
        itemPedido = item;
        percPedido = score;
        exPedido = examiner;
        candPedido = candidate;
        // oGetPon records its arguments before choosing the editor, so they are recorded whichever
        // editor is returned.
        if (criaEditor) return criaEditor(dialog, score, detail);
        simples.perc = score;
        simples.det = detail;
        return &simples;
    }
    std::vector<std::string> acTstPonREX(int, const std::string&, double, const std::string&,
                                         bool& g) override {
        // Only the examiner check reports the configured warnings and severity; the item check
        // below is always clean.
        g = grave;
        return avisos;
    }
    std::vector<std::string> acTstPonItem(int, const std::string&, double, const std::string&,
                                          bool& g) override {
        g = false;
        return {};
    }
    bool lAutoCalcPerc(int, int, const std::string&, double& score, std::string& detail) override {
        // Without propoe nothing is proposed, and score and detail are left as the caller had
        // them.
        if (!propoe) return false;
        score = proposta;
        detail = detProposta;
        return true;
    }
    bool lNecDiscu(const std::string&, double range, std::string& message) override {
        // The message is set on every call, but discussion is required only above 20: a spread of
        // exactly 20 returns false.
        message =
            "Para item com divergência entre percentuais individuais superior a 20%, a Discussão do Consenso é mandatória, com pelo menos 10 letras."_w;
        return range > 20;
    }
    int nValidaCom(const std::string&, int, const std::string&, const std::string&, int,
                   bool) override {
        // Every comment is valid (0), and cTextoCom returns the text unchanged.
        return 0;
    }
    std::string cTextoCom(const std::string&, const std::string& text, const std::string&,
                          bool) override {
        return text;
    }
    int nConjFatores() override { return 0; }
};

// Another program copy on the folder: its own registry, criteria, examiners' table and scores,
// its table objects under the user number given.
struct OutraCopia {
    BASEVORLANE base;
    PontuacaoTeste pontuacao;
    // This mirrors SetUp's criteria codes with two levels, no level names, no results rule and no
    // item-scores table. The criteria go in before the examiners and scores, which are given
    // &base.
    explicit OutraCopia(const std::string& folder, int user) {
        base.Cria();
        base.oCtrl = std::make_unique<CTRLDBF>();
        base.oCtrl->Cria(folder);
        base.oCrit = std::make_unique<CRITDBF>();
        base.oCrit->nNivPont = 2;
        base.oCrit->nNivMax = 2;
        base.oCrit->anTamCod = {1, 3};
        base.oCrit->aaCodCrit = {{"1", "8"}, {"1.1", "1.2", "8.1"}};
        base.oCrit->aaFlagsPlano = {{1, 1}, {1, 1, 1}};
        base.oExam = std::make_unique<EXAMDBF>();
        base.oExam->Cria(&base, folder, user);
        base.oPonEx = std::make_unique<PONEXDBF>();
        base.oPonEx->Cria(&base, folder, user, &pontuacao);
    }
};

class AvaliacaoTest : public DataTest {
protected:
    static constexpr int kDono = 100;

    // DataTest::SetUp runs first so the message sink is installed before any table reports.
    // OBASESIS and NEXSIS are set before the tables are created.
    void SetUp() override {
        DataTest::SetUp();
        base.Cria();
        OBASESIS = &base;
        NEXSIS = kDono;
        base.oCtrl = std::make_unique<CTRLDBF>();
        base.oCtrl->Cria(folder());
        base.oCtrl->LogIn(kDono, 1);
        auto crit = std::make_unique<CRITDBF>();
        crit->oBase = &base;
        crit->nNivPont = 2;
        crit->nNivMax = 3;
        crit->anTamCod = {1, 3, 5};
        crit->aaCodCrit = {{"1", "8"}, {"1.1", "1.2", "8.1"}, {"1.1-1", "1.2-1", "8.1-1"}};
        crit->aaFlagsPlano = {{1, 1}, {1, 1, 1}, {1, 1, 1}};
        crit->aaNomeNivel = {{10, 1, "critério"_w}, {11, 1, "critérios"_w}, {20, 1, "item"},
                             {21, 1, "itens"},      {30, 1, "tópico"_w},    {31, 1, "tópicos"_w}};
        // A criterion is a results one when its first value starts with "8": for example "8.1"
        // yes, "1.2" no, and an empty array no.
        crit->bEhCritResult = [](const Array& a) -> Value {
            return !a.empty() && a[0].text().rfind("8", 0) == 0;
        };
        base.oCrit = std::move(crit);
        base.oExam = std::make_unique<EXAMDBF>();
        base.oExam->Cria(&base, folder(), kDono);
        base.oPonEx = std::make_unique<PONEXDBF>();
        base.oPonEx->Cria(&base, folder(), kDono, &pontuacao);
        base.oPonItem = std::make_unique<PONITEMDBF>();
        base.oPonItem->Cria(&base, folder(), kDono, &pontuacao);
        // Messages raised while building and by ATZPROTINIEX are cleared, so a test sees only its
        // own.
        ATZPROTINIEX(false, 1);
        messages_.clear();
    }

    void TearDown() override {
        // Teardown runs in the reverse order of SetUp: the globals are cleared after base.Fim, and
        // DataTest::TearDown runs last, closing every area and restoring the previous sink.
        CINIEXFACIL();
        base.Fim();
        OBASESIS = nullptr;
        NEXSIS = 0;
        DataTest::TearDown();
    }

    // An examiner with initials and name.
    void examinador(int n, const std::string& ini, const std::string& nome = "Nome",
                    bool pont = true) {
        // A failed ASSERT here returns only from this helper; the calling test goes on unless it
        // checks for a fatal failure.
        ASSERT_TRUE(base.oExam->lAtzExam(n, -1, ini, nome, "", "", "", pont, 0, 0, "", 0));
    }

    BASEVORLANE base;
    PontuacaoTeste pontuacao;
};

} // namespace vorlap::test
