// The visit locations and contacts, and the verification points' codes, groups, renames,
// marks and counts over rows written straight into their table.

#include "data/base/configdbf.h"
#include "data/base/registros.h"
#include "data/tabelas/basevorlane.h"
#include "data/visita/cargos.h"
#include "data/visita/locais.h"
#include "data/visita/ponver.h"
#include "platform/table/workarea.h"
#include "support/lists.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "testsupport/data/datafixture.h"

#include <deque>

namespace vorlap::test {
namespace {

using dados::cCampo;
using dados::cCampoDecripto;
using dados::cPad;
using dados::GravaCripto;

// Fixture with the control, locations, contacts and verification points tables, all for examiner
// 12; shown messages are captured, and confirmations take their answers from answers_ in order.
class Visita : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        installMessageSink([this](const Mensagem& m) {
            messages_.push_back(m);
            // Messages other than confirmations return 1; confirmation answers are taken from the
            // front of the queue, and 1 is returned once it is empty, so tests that queue nothing
            // answer yes.
            if (m.tipo != Mensagem::Tipo::Confirmacao) return 1;
            const int a = answers_.empty() ? 1 : answers_.front();
            if (!answers_.empty()) answers_.pop_front();
            return a;
        });
        base_.Cria();
        base_.oCtrl = std::make_unique<CTRLDBF>();
        base_.oCtrl->Cria(folder());
        base_.oLocais = std::make_unique<LOCAISDBF>();
        base_.oLocais->Cria(&base_, folder(), 12);
        base_.oCargos = std::make_unique<CARGOSDBF>();
        base_.oCargos->Cria(&base_, folder(), 12);
        // pv_ keeps a raw pointer taken before ownership moves into base_; base_ keeps the table
        // until Fim in TearDown.
        auto pv = std::make_unique<PONVERDBF>();
        pv->Cria(&base_, folder(), 12);
        pv_ = pv.get();
        base_.oPonVer = std::move(pv);
    }
    void TearDown() override {
        table::closeAllAreas();
        base_.Fim();
        DataTest::TearDown();
    }
    LOCAISDBF& locais() { return *base_.oLocais; }
    CARGOSDBF& cargos() { return *base_.oCargos; }

    // A PV row written straight into the table: its record number.
    long pv(int author, const std::string& code, const std::string& local,
            const std::string& role = "GERENTE", const std::string& contact = "Ana", int sit = 0,
            int plan = 1, const std::string& group = "00012001",
            const std::string& text = "Verificar a rotina de compras") {
        // Order 0 is record order, so record numbers follow the order of the pv calls.
        dados::AreaPropria a(*pv_, 0);
        EXPECT_TRUE(a.ok());
        EXPECT_TRUE(a->appendBlank());
        const long r = a->recNo();
        // NUMCAND is always -1 and NUMCODRA always "   12001"; location, role, contact, text and
        // notes are enciphered through GravaCripto, while code, group, plan and situation are
        // written plain.
        EXPECT_TRUE(a->fieldPut("NUMCAND", -1) && a->fieldPut("NUMEX", author) &&
                    a->fieldPut("CODPV", code) && a->fieldPut("CODGRUPOPV", group) &&
                    a->fieldPut("PLANO", plan) && a->fieldPut("SIT", sit) &&
                    a->fieldPut("NUMCODRA", "   12001") && GravaCripto(*a, "TEXTO", text) &&
                    GravaCripto(*a, "OBS", "") && GravaCripto(*a, "LOCAL", local) &&
                    GravaCripto(*a, "CARGO", role) && GravaCripto(*a, "CONTATO", contact));
        // Releasing the appended record before the commit lets the tests lock and rewrite it
        // afterwards.
        a->unlockRecord(r);
        EXPECT_TRUE(a->commit());
        return r;
    }
    std::vector<std::string> locaisDosPVs() {
        std::vector<std::string> out;
        dados::AreaPropria a(*pv_, 0);
        for (a->goTop(); !a->eof(); a->skip())
            out.push_back(dados::semBrancosDireita(cCampoDecripto(*a, "LOCAL")));
        return out;
    }
    // Adds a location or contact through the dialog's check and write.
    bool novoLocal(const std::string& text) {
        // The same two steps as the dialog: the check may refuse with a message, and only then the
        // write runs with record 0 and the new-record flag.
        if (!locais().lVrfEdita(text, nullptr, 0, true)) return false;
        dados::AreaPropria a(locais());
        return locais().lFimEdita(a.numero(), 0, text, true);
    }
    bool novoContato(const std::string& role, const std::string& contact) {
        if (!cargos().lVrfEdita(role, nullptr, contact, nullptr, 0, true)) return false;
        dados::AreaPropria a(cargos());
        return cargos().lFimEdita(a.numero(), 0, role, contact, true);
    }
    long registroLocal(const std::string& text) {
        dados::AreaPropria a(locais());
        // The location key is the text padded to 30; returns 0 when it is not found.
        return dados::lBusca(*a, cPad(text, 30)) ? a->recNo() : 0;
    }
    std::vector<std::string> textos(Mensagem::Tipo kind) {
        // Returns what was shown of that kind and clears every captured message, so the next call
        // sees only new ones.
        auto out = shown(kind);
        messages_.clear();
        return out;
    }

    BASEVORLANE base_;
    PONVERDBF* pv_ = nullptr;
    std::deque<int> answers_;
};

TEST_F(Visita, EncipheredColumnsArePaddedBeforeTheyAreEnciphered) {
    // Compared both with CCRIPTO of the 15-wide padded role and with the stored field, so the
    // column holds the padded value enciphered.
    const std::string expected = "\xCB\xB9\xA4\xB5\xCA\xBB\x9E\xC9\xC8\xB7\x9E\xEA\xEE\xEE\xEE";
    EXPECT_EQ(CCRIPTO("COLABORADOR    "), expected);
    dados::AreaPropria a(cargos(), 0);
    // A freshly created contacts table already holds the two seeded pairs checked below.
    ASSERT_EQ(a->recCount(), 2);
    a->goTo(1);
    EXPECT_EQ(cCampo(*a, "CARGO"), expected);
    EXPECT_EQ(cCampoDecripto(*a, "CONTATO"), cPad("Qualquer", 25));
    EXPECT_EQ(a->fieldGet("NUMCAND").number(), -1);
    a->goTo(2);
    EXPECT_EQ(cCampoDecripto(*a, "CARGO"), cPad("COMUNICADOR", 15));
    EXPECT_EQ(cCampoDecripto(*a, "CONTATO"), cPad("Quadro de avisos", 25));
    // A PV's place, as written by the table's own helper.
    pv(12, "001", "SEDE");
    dados::AreaPropria p(*pv_, 0);
    p->goTo(1);
    EXPECT_EQ(cCampo(*p, "LOCAL"), CCRIPTO(cPad("SEDE", 30)));
    // Deciphered, the field is SEDE followed by 26 spaces: the 30-wide padding is applied before
    // enciphering.
    EXPECT_EQ(CDECRIPTO(cCampo(*p, "LOCAL")).substr(4), std::string(26, ' '));
}

TEST_F(Visita, ContactsDeletedAllAreNotSeededAgain) {
    {
        dados::AreaPropria a(cargos(), 0);
        for (long r = 1; r <= 2; ++r) {
            a->goTo(r);
            // Deleted records still count in recCount, which is why the second copy below sees 2.
            ASSERT_TRUE(a->lockRecord(r) && a->deleteRecord() && a->commit());
            a->unlockRecord(r);
        }
    }
    CARGOSDBF again;
    // A second copy for examiner 13 on the same folder must not seed again even though no live
    // pair remains.
    again.Cria(&base_, folder(), 13);
    {
        dados::AreaPropria a(again, 0);
        EXPECT_EQ(a->recCount(), 2);
    }
    again.Fim();
    // acCargos skips deleted records, so the list is empty.
    EXPECT_EQ(cargos().acCargos(false), std::vector<std::string>{});
}

TEST_F(Visita, LocationsAreUpperCaseAndUnique) {
    EXPECT_TRUE(novoLocal("sede"));
    EXPECT_EQ(locais().acLocais(false), std::vector<std::string>{cPad("SEDE", 30)});
    // With true the list starts with a blank 30-wide entry before the stored ones.
    EXPECT_EQ(locais().acLocais(true).front(), std::string(30, ' '));
    // A leading blank and lower case still match SEDE, so the check refuses it as a duplicate.
    EXPECT_FALSE(novoLocal(" Sede"));
    EXPECT_EQ(textos(Mensagem::Tipo::Informacao),
              std::vector<std::string>{"Esse Local de visita já foi cadastrado."_w});
    // Blank text is refused with a different message asking for the location.
    EXPECT_FALSE(novoLocal("   "));
    EXPECT_EQ(textos(Mensagem::Tipo::Informacao),
              std::vector<std::string>{"Informe o Local de visita."});
    // Stored meanwhile by another copy: refused by the write itself, not stored twice.
    dados::AreaPropria a(locais());
    // Calling the write directly skips the check; the write itself refuses the duplicate, leaving
    // one record.
    EXPECT_FALSE(locais().lFimEdita(a.numero(), 0, "sede", true));
    EXPECT_EQ(locais().acLocais(false).size(), 1u);
}

TEST_F(Visita, ContactPairsIgnoreTheContactsCase) {
    EXPECT_TRUE(novoContato("vigia", "Portaria"));
    // Role and contact are compared ignoring case; the role is stored upper case while the contact
    // keeps its case, "Portaria".
    EXPECT_FALSE(novoContato("VIGIA", "PORTARIA"));
    EXPECT_EQ(textos(Mensagem::Tipo::Informacao),
              std::vector<std::string>{"Essa combinação de Cargo/Contato já foi cadastrada."_w});
    EXPECT_EQ(cargos().acContatos("VIGIA", false), std::vector<std::string>{cPad("Portaria", 25)});
    // An empty role is refused with the prompt to type or pick a role.
    EXPECT_FALSE(novoContato("", "Alguém"_w));
    EXPECT_EQ(
        textos(Mensagem::Tipo::Informacao),
        std::vector<std::string>{
            "Digite um cargo ou clique o botão à direita do campo para selecionar um dos cargos já informados anteriormente."_w});
}

TEST_F(Visita, RolesAreListedOnceEach) {
    {
        dados::AreaPropria a(cargos(), 0);
        for (long r = 1; r <= 2; ++r) {
            a->goTo(r);
            ASSERT_TRUE(a->lockRecord(r) && a->deleteRecord() && a->commit());
            a->unlockRecord(r);
        }
    }
    // With both seeded pairs deleted, three pairs over two roles are added.
    ASSERT_TRUE(novoContato("B", "Beto"));
    ASSERT_TRUE(novoContato("A", "Ana"));
    ASSERT_TRUE(novoContato("A", "Alda"));
    // Each role appears once, sorted, after the blank 15-wide entry asked for by true.
    EXPECT_EQ(cargos().acCargos(true),
              (std::vector<std::string>{std::string(15, ' '), cPad("A", 15), cPad("B", 15)}));
    // Contacts of one role come sorted, Alda before Ana.
    EXPECT_EQ(cargos().acContatos("A", false),
              (std::vector<std::string>{cPad("Alda", 25), cPad("Ana", 25)}));
}

TEST_F(Visita, RenamesAreCarriedIntoThePoints) {
    ASSERT_TRUE(novoLocal("SEDE"));
    ASSERT_TRUE(novoLocal("FABRICA"));
    const long sede = registroLocal("SEDE");
    // Unused: no question.
    EXPECT_TRUE(locais().lVrfEdita("FILIAL", nullptr, registroLocal("FABRICA"), false));
    EXPECT_TRUE(shown(Mensagem::Tipo::Confirmacao).empty());
    for (int i = 1; i <= 5; ++i)
        pv(12, "00" + std::to_string(i), "SEDE");
    pv(12, "006", "ARMAZEM");
    struct Caso {
        std::string novo;
        int answer;
        bool result;
        std::string info;
        std::vector<std::string> places;
    };
    const std::vector<std::string> cinco(5, "SEDE");
    // Renaming to an existing location never passes the check; it may move the points.
    answers_ = {0};
    // Renaming SEDE to the existing FABRICA fails the check; the confirmation offers to move the
    // points, and answer 0 leaves all five on SEDE.
    EXPECT_FALSE(locais().lVrfEdita("fabrica", nullptr, sede, false));
    auto q = textos(Mensagem::Tipo::Confirmacao);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(
        q[0].find(
            "Essa alteração de Local de visita não pode ser feita, pois o Local 'FABRICA' já existe.\r\r"_w),
        0u);
    EXPECT_EQ(locaisDosPVs(),
              (std::vector<std::string>{"SEDE", "SEDE", "SEDE", "SEDE", "SEDE", "ARMAZEM"}));
    // A rename the examiner confirms: five rewritten.
    answers_ = {1};
    // The confirmed rename rewrites the five SEDE points to CENTRAL, leaves ARMAZEM alone and
    // reports the count as information.
    EXPECT_TRUE(locais().lVrfEdita("central", nullptr, sede, false));
    EXPECT_EQ(textos(Mensagem::Tipo::Informacao),
              std::vector<std::string>{"5 PV(s) atualizado(s)."});
    EXPECT_EQ(locaisDosPVs(), (std::vector<std::string>{"CENTRAL", "CENTRAL", "CENTRAL", "CENTRAL",
                                                        "CENTRAL", "ARMAZEM"}));
    // nTrocaLocal returns how many points it rewrote: 0 when none use the old name.
    EXPECT_EQ(pv_->nTrocaLocal("NENHUM", "OUTRO"), 0);
}

TEST_F(Visita, ARenameWithAHeldPointRewritesNothingWhenStopped) {
    ASSERT_TRUE(novoLocal("SEDE"));
    const long sede = registroLocal("SEDE");
    for (int i = 1; i <= 3; ++i)
        pv(12, "00" + std::to_string(i), "SEDE");
    PONVERDBF other;
    // A copy with no base, examiner 13, used only to hold record 2.
    other.Cria(nullptr, folder(), 13);
    ASSERT_TRUE(other.lTrava(2L));
    // The first answer confirms the rename; the held point raises a second question whose 0 stops
    // it.
    answers_ = {1, 0}; // yes to the rename, no to going on
    EXPECT_FALSE(locais().lVrfEdita("NOVA", nullptr, sede, false));
    const auto q = textos(Mensagem::Tipo::Confirmacao);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(
        q[1],
        "A substituição de Local de visita ainda não foi concluída.\r\r"_w
        "Feche as janelas que exibem Pontos de Verificação ou Observações da Visita para poder prosseguir."_w
        "\r\rDeseja continuar?");
    // Stopped, the rename rewrites none of the points, not even the free records 1 and 3.
    EXPECT_EQ(locaisDosPVs(), (std::vector<std::string>{"SEDE", "SEDE", "SEDE"}));
    other.nDestrava(2L);
    answers_ = {1};
    // With the record free, one yes renames all three.
    EXPECT_TRUE(locais().lVrfEdita("NOVA", nullptr, sede, false));
    EXPECT_EQ(locaisDosPVs(), (std::vector<std::string>{"NOVA", "NOVA", "NOVA"}));
    other.Fim();
}

TEST_F(Visita, AUsedLocationIsKeptAUsedContactMayGo) {
    ASSERT_TRUE(novoLocal("SEDE"));
    ASSERT_TRUE(novoContato("GERENTE", "Ana"));
    pv(12, "001", "SEDE", "GERENTE", "Ana");
    dados::AreaPropria l(locais());
    // A location referenced by a point cannot be deleted; one alert explains why and the location
    // stays.
    EXPECT_FALSE(locais().lExclui(l.numero(), registroLocal("SEDE")));
    EXPECT_EQ(
        textos(Mensagem::Tipo::Alerta),
        std::vector<std::string>{
            "Existe pelo menos um Ponto de Verificação que referencia esse Local de visita.\rSua exclusão não é permitida."_w});
    EXPECT_EQ(locais().acLocais(false).size(), 1u);
    dados::AreaPropria c(cargos());
    // The contact key is the 15-wide role plus the 25-wide contact in upper case, so Ana is looked
    // up as ANA.
    ASSERT_TRUE(dados::lBusca(*c, cPad("GERENTE", 15) + cPad("ANA", 25)));
    const long r = c->recNo();
    // A contact used by a point is still deleted after one confirmation; the point keeps its
    // contact text, as lContatoUsado shows.
    EXPECT_TRUE(cargos().lExclui(c.numero(), r));
    EXPECT_EQ(
        textos(Mensagem::Tipo::Confirmacao),
        std::vector<std::string>{"Confirma exclusão do contato para entrevista 'GERENTE/Ana'?"_w});
    EXPECT_TRUE(pv_->lContatoUsado("GERENTE", "Ana"));
    // Held by another window: refused with its message.
    ASSERT_TRUE(novoLocal("LIVRE"));
    const long livre = registroLocal("LIVRE");
    // Locked from this side, the location is refused with one alert; once released its deletion
    // goes through.
    ASSERT_TRUE(locais().lTrava(livre));
    EXPECT_FALSE(locais().lExclui(l.numero(), livre));
    EXPECT_EQ(textos(Mensagem::Tipo::Alerta).size(), 1u);
    locais().nDestrava(livre);
    EXPECT_TRUE(locais().lExclui(l.numero(), livre));
}

TEST_F(Visita, ImportAddsOnlyWhatIsMissing) {
    ASSERT_TRUE(novoLocal("SEDE"));
    TempDir other;
    {
        LOCAISDBF o;
        // A locations table in the other folder for examiner 13, filled with two rows for
        // candidate 7.
        o.Cria(nullptr, fromPath(other.path()), 13);
        dados::AreaPropria a(o, 0);
        for (const char* s : {"SEDE", "FILIAL"}) {
            ASSERT_TRUE(a->appendBlank());
            ASSERT_TRUE(a->fieldPut("NUMCAND", 7) && GravaCripto(*a, "LOCAL", s));
            a->unlockRecord(a->recNo());
        }
        a->commit();
        o.Fim();
    }
    // SEDE is already present, so only FILIAL is added; the second import adds nothing.
    locais().Importa(fromPath(other.path()));
    EXPECT_EQ(locais().acLocais(false),
              (std::vector<std::string>{cPad("FILIAL", 30), cPad("SEDE", 30)}));
    locais().Importa(fromPath(other.path()));
    EXPECT_EQ(locais().acLocais(false).size(), 2u);
    cargos().Importa(fromPath(other.path())); // the other's seed: the same two pairs
    EXPECT_EQ(cargos().acCargos(false).size(), 2u);
}

TEST_F(Visita, PointCodesAndGroupsFollowTheControlValues) {
    // With no points the next code is 001 and the next group is the 5-wide examiner number
    // followed by 001.
    EXPECT_EQ(pv_->cProxCodPV(12), "001");
    EXPECT_EQ(pv_->cProxCodGrupo(12), "00012001");
    const long r = pv(12, "001", "SEDE", "GERENTE", "Ana", 0, 1, "00012001");
    pv(13, "004", "SEDE", "GERENTE", "Ana", 0, 1, "00013004");
    // Only examiner 12's points count: its code 001 gives 002, and examiner 13's 004 changes
    // neither 12 nor 11.
    EXPECT_EQ(pv_->cProxCodPV(12), "002");
    EXPECT_EQ(pv_->cProxCodGrupo(12), "00012002");
    EXPECT_EQ(pv_->cProxCodPV(11), "001");
    EXPECT_EQ(pv_->cProxCodGrupo(14), "00014001");
    ASSERT_TRUE(base_.oCtrl->NovoValor("ULTCODPV", Value(std::string("001"))));
    ASSERT_TRUE(base_.oCtrl->NovoValor("ULTGRUPOPV", Value(std::string("001"))));
    {
        dados::AreaPropria a(*pv_, 0);
        ASSERT_TRUE(dados::lGravaRegistro(*pv_, *a, r,
                                          [](table::WorkArea& w) { return w.deleteRecord(); }));
    }
    // The control values count too: with 001 stored and point 001 deleted, the next code is still
    // 002.
    EXPECT_EQ(pv_->cProxCodPV(12), "002");
    EXPECT_EQ(pv_->cProxCodGrupo(12), "00012002");
    ASSERT_TRUE(base_.oCtrl->NovoValor("ULTCODPV", Value(std::string("999"))));
    ASSERT_TRUE(base_.oCtrl->NovoValor("ULTGRUPOPV", Value(std::string("999"))));
    // With 999 stored no code is left, and an empty string is returned.
    EXPECT_EQ(pv_->cProxCodPV(12), "");
    EXPECT_EQ(pv_->cProxCodGrupo(12), "");
}

TEST_F(Visita, MarksToggle) {
    const long r = pv(12, "001", "SEDE", "GERENTE", "Ana", 1);
    dados::AreaPropria a(*pv_);
    struct Caso {
        int mark, expected;
    };
    // Starting from situation 1: mark 1 clears it to 0, mark 1 again sets 1, marks 2 and 3 replace
    // it, and mark 3 on 3 clears it to 0.
    for (const Caso c : {Caso{1, 0}, Caso{1, 1}, Caso{2, 2}, Caso{3, 3}, Caso{3, 0}}) {
        EXPECT_TRUE(pv_->lSinaliza(a.numero(), r, c.mark));
        a->goTo(r);
        EXPECT_EQ(a->fieldGet("SIT").number(), c.expected) << c.mark;
    }
    ASSERT_TRUE(pv_->lTrava(r));
    // With the record locked, lSinaliza returns false, and no message is shown, as the empty
    // capture confirms.
    EXPECT_FALSE(pv_->lSinaliza(a.numero(), r, 1));
    pv_->nDestrava(r);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(Visita, CountsAndTheCommentsPoints) {
    pv(12, "001", "SEDE", "GERENTE", "Ana", 0, 1);
    pv(12, "002", "SEDE", "GERENTE", "Ana", 2, 1);
    pv(12, "003", "SEDE", "GERENTE", "Ana", 3, 2);
    long total = 0, sem = 0;
    // The first argument selects the plan, 0 for all; with situations 0, 2 and 3, sem comes out 1,
    // and for plan 2 alone the counts are 1 and 0.
    pv_->Conta(0, total, sem);
    EXPECT_EQ(total, 3);
    EXPECT_EQ(sem, 1);
    pv_->Conta(2, total, sem);
    EXPECT_EQ(total, 1);
    EXPECT_EQ(sem, 0);
    // Every pv row carries NUMCODRA "   12001", which matches examiner 12 with code 001 but not
    // 002.
    EXPECT_TRUE(pv_->lComRaTemPV(12, "001"));
    EXPECT_FALSE(pv_->lComRaTemPV(12, "002"));
    // Moving the comment's points: all or nothing.
    ASSERT_TRUE(pv_->lTrava(2L));
    // With record 2 held, lAtzPVs returns false; once released, every point gets criterion 1.1a
    // and PFOM 4.
    EXPECT_FALSE(pv_->lAtzPVs("   12001", "1.1a", 4));
    pv_->nDestrava(2L);
    EXPECT_TRUE(pv_->lAtzPVs("   12001", "1.1a", 4));
    dados::AreaPropria a(*pv_, 0);
    for (a->goTop(); !a->eof(); a->skip()) {
        EXPECT_EQ(dados::semBrancosDireita(cCampo(*a, "CODCRIT")), "1.1a");
        EXPECT_EQ(a->fieldGet("PFOM").number(), 4);
    }
    // Deleting by the comment's key removes every point, so the 12/001 lookup then fails.
    EXPECT_TRUE(pv_->lExcluiVarios("   12001"));
    EXPECT_FALSE(pv_->lComRaTemPV(12, "001"));
}

TEST_F(Visita, GroupingKeyOfAKnownRow) {
    const std::string text = "Verificar a rotina de compras";
    pv(12, "001", "SEDE", "GERENTE", "Ana", 0, 1, "00012001", text);
    dados::AreaPropria a(*pv_, 0);
    a->goTo(1);
    // CNTXGRUPOPV reads the selected area's current record, so the area is selected and placed on
    // record 1 first.
    table::selectArea(a.numero());
    const std::string key = CNTXGRUPOPV();
    ASSERT_EQ(key.size(), 193u);
    // 193 = 8 group + 100 upper-case text + 5 text length (29) + 10 hash + 30 location + 15 role +
    // 25 contact.
    EXPECT_EQ(key, "00012001" + cPad("VERIFICAR A ROTINA DE COMPRAS", 100) + "   29" +
                       dados::cStrN(static_cast<long>(NHASH32BITS(text)), 10) + cPad("SEDE", 30) +
                       cPad("GERENTE", 15) + cPad("Ana", 25));
    // The index keeps the rows of one group and text together, the contacts in order.
    pv(12, "002", "SEDE", "DIRETOR", "Bia", 0, 1, "00012001", text);
    // Index 2 uses this key; with the same group and text, DIRETOR sorts before GERENTE, so point
    // 002 comes first.
    dados::AreaPropria g(*pv_, 2);
    std::vector<std::string> codes;
    for (g->goTop(); !g->eof(); g->skip())
        codes.push_back(cCampo(*g, "CODPV"));
    EXPECT_EQ(codes, (std::vector<std::string>{"002", "001"}));
}

} // namespace
} // namespace vorlap::test
