/*
 * Copia wires one BASEVORLANE over a folder, reading its criteria from the CRITTST resource, and
 * gives each scoring-aware table the copy's PontuacaoContaOM. PontuacaoContaOM points back at that
 * base, so its proposals read the copy's comment tables. ComentariosTest::SetUp moves the resource
 * folder to the temporary folder and writes CRITTST there before building the copy, then logs in.
 * TearDown destroys the copy, whose destructor calls Fim, before clearing the globals and
 * restoring the resource folder. PontosFalsos stands in for the verification points, logging each
 * call in `chamadas` and refusing the keys in `presos`.
 */
#pragma once
// An open evaluation over the criteria set CRITTST for the comment tables: control table,
// criteria, examiners, scores, item scores and the three comment tables, logged in as
// examiner 12, with a scoring object whose proposal is ten points per improvement comment of
// the item (read through an area of its own) and an optional verification-points table.

#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/comentarios/comdepdbf.h"
#include "data/comentarios/comradbf.h"
#include "data/comentarios/comrexdbf.h"
#include "data/examinadores/protecaoiniex.h"
#include "data/examinadores/sispon.h"
#include "data/tabelas/basevorlane.h"
#include "platform/table/workarea.h"
#include "support/archive/recursos.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "testsupport/data/critfixture.h"
#include "testsupport/data/datafixture.h"

#include <map>
#include <memory>
#include <set>

namespace vorlap::test {

// Proposes 10 points per improvement comment of the item: the examiner's individual comments,
// or, without an examiner, the team's comments that are not voided.
class PontuacaoContaOM : public SISPON {
public:
    BASEVORLANE* base = nullptr;
    int validacao = 0;                // what nValidaCom answers
    std::vector<std::string> pedidos; // "examiner/candidate/item" of each proposal asked
    std::string cIDgetPerc(int) override { return "MacFat"; }
    std::string cDetPonVazio(int, const std::string&) override { return ""; }
    std::string cTxtPerc(int, const std::string&, double, const std::string&, bool) override {
        return "";
    }
    std::string cTxtPercDet(int, const std::string&, double, const std::string&) override {
        return "";
    }
    EDITORPON* oGetPon(int, JANELA*, const std::string&, double, const std::string&, int,
                       int) override {
        return nullptr;
    }
    std::vector<std::string> acTstPonREX(int, const std::string&, double, const std::string&,
                                         bool& g) override {
        g = false;
        return {};
    }
    std::vector<std::string> acTstPonItem(int, const std::string&, double, const std::string&,
                                          bool& g) override {
        g = false;
        return {};
    }
    bool lAutoCalcPerc(int examiner, int candidate, const std::string& item, double& score,
                       std::string& detail) override {
        // Each request is logged before any reading, for example "12/3/1.1", so it is logged even
        // when no proposal follows.
        pedidos.push_back(std::to_string(examiner) + "/" + std::to_string(candidate) + "/" + item);
        // A nonzero examiner reads the individual comments; zero reads the team comments.
        SHAREDDBF* t = examiner != 0 ? static_cast<SHAREDDBF*>(base->oComRex.get())
                                     : static_cast<SHAREDDBF*>(base->oComRa.get());
        dados::AreaPropria a(*t, 1);
        // When the area cannot be opened, no proposal is made and score and detail stay untouched.
        if (!a.ok()) return false;
        int n = 0;
        for (a->goTop(); !a->eof(); a->skip()) {
            if (examiner != 0 && dados::nCampo(*a, "NUMEX") != examiner) continue;
            if (examiner == 0 && a->fieldGet("IGNRA").logical()) continue;
            // Signs 3 and 4 count as improvement comments, and the code matches by prefix: item
            // "1.1" counts comments on "1.1-1" and "1.1-2".
            const int s = static_cast<int>(dados::nCampo(*a, "PFOM"));
            if ((s == 3 || s == 4) && dados::cCampo(*a, "CODCRIT").rfind(item, 0) == 0) ++n;
        }
        // Ten points each, capped at 100: for example 3 comments give 30 and "{3}", and 12
        // comments give 100 and "{12}".
        score = std::min(100, n * 10);
        detail = "{" + std::to_string(n) + "}";
        return true;
    }
    bool lNecDiscu(const std::string&, double, std::string&) override { return false; }
    int nValidaCom(const std::string&, int, const std::string& text, const std::string&, int,
                   bool) override {
        // A nonzero validacao overrides the rule; otherwise texts under 10 bytes get 4, for
        // example "curto", and longer ones 0.
        if (validacao) return validacao;
        return text.size() < 10 ? 4 : 0;
    }
    std::string cTextoCom(const std::string&, const std::string& text, const std::string& factors,
                          bool best) override {
        // For example, best with factors "F" gives the prefix, then the text, then " (F)".
        return (best ? "Melhores práticas: "_w : std::string()) + text +
               (factors.empty() ? "" : " (" + factors + ")");
    }
    int nConjFatores() override { return 1; }
};

// Verification points kept in memory: comment key -> {topic, sign}; keys held elsewhere
// refuse to move.
class PontosFalsos : public PONVERBASE {
public:
    // A key may hold several points; lAtzPVs rewrites all of them.
    std::multimap<std::string, std::pair<std::string, int>> pontos;
    std::set<std::string> presos;
    std::vector<std::string> chamadas;
    bool ChkAtzPVs() override { return true; }
    // A table file of its own, for the callers that open it.
    void criaTabela(const std::string& folder, int user) {
        // The table has a single field, NUMCODRA, 8 characters wide.
        SHAREDDBF::Cria("PONVER", folder, {{"NUMCODRA", "C", 8, 0}}, {}, {}, user);
    }
    bool lAtzPVs(const std::string& key, const std::string& topic, int sign) override {
        chamadas.push_back("atz " + key);
        // The call is logged even when the key is held and refused.
        if (presos.count(key)) return false;
        auto [b, e] = pontos.equal_range(key);
        for (auto i = b; i != e; ++i)
            i->second = {topic, sign};
        return true;
    }
    bool lComRaTemPV(int author, const std::string& code) override {
        // A key is the author number formatted by dados::cStrN to 5 characters, followed by the
        // comment code.
        return pontos.count(dados::cStrN(author, 5) + code) > 0;
    }
    bool lExcluiVarios(const std::string& prefix, int author) override {
        chamadas.push_back("exclui " + prefix + "/" + std::to_string(author));
        if (presos.count(prefix)) return false;
        for (auto i = pontos.begin(); i != pontos.end();) {
            // An empty prefix removes every point whose first 5 characters are the author's;
            // otherwise it removes by key prefix. presos is checked against the whole prefix only.
            const bool hit = prefix.empty() ? i->first.substr(0, 5) == dados::cStrN(author, 5)
                                            : i->first.rfind(prefix, 0) == 0;
            i = hit ? pontos.erase(i) : std::next(i);
        }
        return true;
    }
};

// The tables of one program copy on the folder.
struct Copia {
    BASEVORLANE base;
    PontuacaoContaOM pontuacao;
    // The base pointer is set first so the scoring object can reach the comment tables. The
    // criteria come from the resource "CRITTST", so it must be written and the resource folder set
    // before this runs.
    Copia(const std::string& folder, int examiner) {
        pontuacao.base = &base;
        base.Cria();
        base.oCtrl = std::make_unique<CTRLDBF>();
        base.oCtrl->Cria(folder);
        base.oCrit = std::make_unique<CRITDBF>();
        base.oCrit->Cria(&base, examiner, "CRITTST", "CODCRIT", true);
        base.oExam = std::make_unique<EXAMDBF>();
        base.oExam->Cria(&base, folder, examiner);
        base.oComRex = std::make_unique<COMREXDBF>();
        base.oComRex->Cria(&base, folder, examiner, &pontuacao);
        base.oComDep = std::make_unique<COMDEPDBF>();
        base.oComDep->Cria(&base, folder, examiner, &pontuacao);
        base.oComRa = std::make_unique<COMRADBF>();
        base.oComRa->Cria(&base, folder, examiner, &pontuacao);
        base.oPonEx = std::make_unique<PONEXDBF>();
        base.oPonEx->Cria(&base, folder, examiner, &pontuacao);
        base.oPonItem = std::make_unique<PONITEMDBF>();
        base.oPonItem->Cria(&base, folder, examiner, &pontuacao);
    }
    // Fim is called here, so resetting `copia` closes the copy before the globals are cleared.
    ~Copia() { base.Fim(); }
};

class ComentariosTest : public DataTest {
protected:
    static constexpr int kEx = 12;

    void SetUp() override {
        DataTest::SetUp();
        // The resource folder is saved here and restored in TearDown.
        savedFolder_ = CDIRRECURSOS();
        setResourceFolder(folder());
        ASSERT_TRUE(escreveCritTst(dir_.path()));
        NEXSIS = kEx;
        copia = std::make_unique<Copia>(folder(), kEx);
        OBASESIS = &copia->base;
        // The login happens after OBASESIS points at the copy.
        copia->base.oCtrl->LogIn(kEx, 1);
        messages_.clear();
    }
    void TearDown() override {
        copia.reset();
        OBASESIS = nullptr;
        NEXSIS = 0;
        setResourceFolder(savedFolder_);
        DataTest::TearDown();
    }
    BASEVORLANE& base() { return copia->base; }
    COMREXDBF& rex() { return *copia->base.oComRex; }
    COMRADBF& ra() { return *copia->base.oComRa; }
    COMDEPDBF& dep() { return *copia->base.oComDep; }

    static COMENTARIO com(const std::string& item, const std::string& topic, int sign,
                          const std::string& text, int req = 1, const std::string& factors = "") {
        COMENTARIO c;
        c.cItem = item;
        c.cTopico = topic;
        c.nPFOM = sign;
        c.cTexto = text;
        c.nIndReq = req;
        c.cAtrib = factors;
        return c;
    }
    // A new individual comment; its record.
    long novoRex(const COMENTARIO& c, std::string* code = nullptr) {
        // The record is written in an area opened only for this call. The result is 0 when
        // validation refuses or nothing is written; the generated code is passed out when asked
        // for.
        const int area = rex().nAbre();
        std::string cod;
        long rec = 0;
        int field = -1;
        bool written = false;
        const bool ok = rex().lValidaGrava(cod, c, area, rec, field, true, false, written);
        rex().lFecha(area);
        if (code) *code = cod;
        return ok && written ? rec : 0;
    }
    // The control value under the key, as text, with an empty Value as the default.
    std::string ult(const char* key) { return base().oCtrl->uValor(key, Value()).text(); }

    std::unique_ptr<Copia> copia;
    std::string savedFolder_;
};

} // namespace vorlap::test
