// Forms 9, 9R and 9T: the selection of the PVs and its checks, the sharing of a sheet's lines,
// the sheets and the list laid out under fixed text widths, the counts of the signal table,
// the road into a PDF, the dialogs, and another copy rewriting PVs while this one prints.
#include "data/base/configdbf.h"
#include "data/criterios/terminologia.h"
#include "reports/form9.h"
#include "reports/form9r.h"
#include "reports/form9t.h"
#include "reports/formularios.h"
#include "support/ui/printsetup.h"
#include "testsupport/data/pontosfixture.h"
#include "testsupport/reports/formfixture.h"
#include "toolkit/dialogos.h"
#include "toolkit/impressora.h"
#include "toolkit/janela.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <set>

namespace vorlap::test {
namespace {

using namespace dados;

class Form9Test : public FormTest {
protected:
    // Order matters here: the config object is created and published in OCONFIG before any form
    // reads its minutes per PV. The company name is stored with blanks around it, and the PDF test
    // later expects "Empresa Modelo" without them.
    void SetUp() override {
        FormTest::SetUp();
        OPARMSIS->cIniRA = "RA";
        criaTabelasVisita(base(), folder(), kEx);
        ASSERT_TRUE(base().oExam->lAtzExam(kEx, -1, "AB", "Ana", "", "", "", true, 0, 0, "", 0));
        base().oCtrl->NovoValor("NOMECAND", Value(CCRIPTO("  Empresa Modelo  ")));
        base().oCtrl->NovoValor("CICLO", Value(CCRIPTO("Ciclo 2023")));
        config_ = std::make_unique<CONFIGDBF>();
        config_->Cria("Config", folder(), 16, 200);
        config_->Default("MinutosPorPV", 5);
        OCONFIG = config_.get();
        tela.Cria({}, 4800, 6600, 0, 0, 0, 0, 132, 75, nullptr);
        tela.DesenhaEm(&log);
        // The selection given to LFORM9FILTRO is stored and reused when it is later called with no
        // arguments. Resetting it here keeps one test's filter from leaking into the next.
        LFORM9FILTRO(SelecaoPV{});
        messages_.clear();
    }
    void TearDown() override {
        // The canvas is ended first. Then OCONFIG is cleared before the object it points at is
        // freed, so the global never points at a destroyed config.
        tela.Fim(true);
        OCONFIG = nullptr;
        config_.reset();
        FormTest::TearDown();
    }
    PONVERDBF& pv() { return pontosDe(base()); }

    // A team comment of examiner 12; its key (examiner in five + code).
    std::string comentario(const std::string& item, const std::string& topic, int sign,
                           const std::string& text) {
        const int area = ra().nAbre();
        std::string code, group;
        long rec = 0;
        int field = 0;
        bool written = false;
        EXPECT_TRUE(ra().lValidaGrava(code, group, "", "", com(item, topic, sign, text), false,
                                      area, rec, field, true, true, false, written));
        // The area is closed even when the write fails, because EXPECT_TRUE does not stop the
        // test.
        ra().lFecha(area);
        return cStrN(kEx, 5) + code;
    }
    // These defaults describe a plain PV of examiner kEx with no comment key. An empty key leaves
    // the PV unlinked to any RA comment.
    struct NovoPV {
        int ex = kEx;
        std::string code = "001";
        std::string key;
        std::string topic = "1.1-1";
        int plan = 1, sign = 1, sit = 0;
        bool standard = false;
        std::string local = "Sala 1", cargo = "Gerente", contato = "Ana", grupo = "A";
        std::string texto = "Verificar a rotina de compras.", obs;
    };
    // Only the fields the signal-table fixture varies can be set here; position, contact, group
    // and text keep their defaults.
    static NovoPV novo(int ex, const std::string& code, const std::string& key,
                       const std::string& topic = "1.1-1", int plan = 1, int sign = 1, int sit = 0,
                       bool standard = false, const std::string& local = "Sala 1") {
        NovoPV p;
        p.ex = ex;
        p.code = code;
        p.key = key;
        p.topic = topic;
        p.plan = plan;
        p.sign = sign;
        p.sit = sit;
        p.standard = standard;
        p.local = local;
        return p;
    }
    // A PV written straight into the table.
    long grava(const NovoPV& p) {
        // The PV is written through a private area of the PV table. Its text fields are stored
        // with GravaCripto, and every row shares the group code "00012001". The record number
        // returned follows insertion order, which the filter test relies on when it calls goTo(1)
        // and goTo(2).
        AreaPropria a(pv(), 0);
        EXPECT_TRUE(a->appendBlank());
        const long r = a->recNo();
        EXPECT_TRUE(a->fieldPut("NUMCAND", -1) && a->fieldPut("NUMEX", p.ex) &&
                    a->fieldPut("CODPV", p.code) && a->fieldPut("CODGRUPOPV", "00012001") &&
                    a->fieldPut("NUMCODRA", p.key) && a->fieldPut("CODCRIT", p.topic) &&
                    a->fieldPut("PLANO", p.plan) && a->fieldPut("PFOM", p.sign) &&
                    a->fieldPut("SIT", p.sit) && a->fieldPut("PADRAO", Value(p.standard)) &&
                    a->fieldPut("GRUPO", p.grupo) && GravaCripto(*a, "TEXTO", p.texto) &&
                    GravaCripto(*a, "OBS", p.obs) && GravaCripto(*a, "LOCAL", p.local) &&
                    GravaCripto(*a, "CARGO", p.cargo) && GravaCripto(*a, "CONTATO", p.contato));
        a->unlockRecord(r);
        EXPECT_TRUE(a->commit());
        return r;
    }
    // Builds a sheet record in memory only, without touching the table. The layout tests hand such
    // records straight to GeraForm9 and GeraForm9R.
    static FichaPV ficha(const std::string& local, const std::string& texto = "Texto do PV.",
                         const std::string& grupo = "A") {
        FichaPV f;
        f.nExaminador = kEx;
        f.cCodPV = "001";
        f.cCodCrit = "1.1-1";
        f.nPlano = 1;
        f.nPFOM = 1;
        f.cLocal = local;
        f.cCargo = "Gerente";
        f.cContato = "Ana";
        f.cGrupo = grupo;
        f.cTexto = texto;
        return f;
    }
    // Turns logged y coordinates back into line numbers by trying every quarter line from 0 to 80
    // until nYlin gives the same y. For example, a title drawn at nYlin(4.5) yields 4.5. Texts
    // that do not sit on a quarter line are dropped, and each matching text adds one entry in log
    // order.
    std::vector<double> linhasDe(const std::string& text, bool prefix = false) const {
        std::vector<double> out;
        for (const auto& t : log.textos)
            if (prefix ? t.text.rfind(text, 0) == 0 : t.text == text)
                for (double l = 0; l <= 80; l += 0.25)
                    if (tela.nYlin(l) == t.y) {
                        out.push_back(l);
                        break;
                    }
        return out;
    }
    // Looks for an exact match among the messages the fixture collected; partial text does not
    // count.
    bool mensagem(const std::string& text) const {
        for (const auto& m : messages_)
            if (m.texto == text) return true;
        return false;
    }

    IMPRESSORAEMF tela;
    std::unique_ptr<CONFIGDBF> config_;
};

SelecaoPV sel(int mode = 3, int examiner = 0, const std::string& pv = "",
              const std::string& comment = "", const std::string& items = "TODOS",
              const std::string& places = "TODOS", const std::string& roles = "TODOS",
              const std::string& subgroups = "TODOS", int plan = 0) {
    SelecaoPV s;
    s.nModo = mode;
    s.nExaminador = examiner;
    s.cNumPV = pv;
    s.cCodCom = comment;
    s.cItens = items;
    s.cLocais = places;
    s.cCargos = roles;
    s.cGrupos = subgroups;
    s.nPlano = plan;
    return s;
}

TEST(Form9Tabelas, TimeTextsListsAndMinutes) {
    struct {
        long count;
        int minutes;
        const char* want;
    } tempos[] = {{7, 5, "35min"}, {13, 5, "1h 05min"}, {12, 5, "1h "},     {0, 5, ""},
                  {24, 5, "2h "},  {2, 5, "10min"},     {1, 99, "1h 39min"}};
    // The time is the count times the minutes, written as hours and two-digit minutes. For
    // example, 13 × 5 = 65 gives "1h 05min" and 7 × 5 = 35 gives "35min". An exact hour such as 12
    // × 5 = 60 keeps a trailing blank ("1h "), and a count of zero gives an empty text.
    for (const auto& t : tempos)
        EXPECT_EQ(CFORM9RTEMPO(t.count, t.minutes), t.want) << t.count;
    EXPECT_EQ(cListaEntreVirgulas("Sala 1, Sala 2"), ",Sala 1,Sala 2,");
    EXPECT_EQ(cListaEntreVirgulas(" Sala 1 ,Sala 2      "), ",Sala 1,Sala 2,");
    EXPECT_EQ(cListaEntreVirgulas(CPICTLISTA("TODOS", 60)), "TODOS");
    EXPECT_EQ(cListaEntreVirgulas("   "), "TODOS");
    // Subgroup lists are wrapped in single blanks instead of commas, and trailing padding is
    // dropped.
    EXPECT_EQ(cListaEntreBrancos("G1 G2"), " G1 G2 ");
    EXPECT_EQ(cListaEntreBrancos("G1 G2           "), " G1 G2 ");
    EXPECT_EQ(cListaEntreBrancos(CPICTLISTA("TODOS", 20)), "TODOS");
    struct {
        const char* typed;
        int want;
    } minutos[] = {{"5", 5}, {" 7", 7}, {"99", 99}, {"0", 0},  {"-5", 0},
                   {"", 0},  {"x", 0},  {"1.5", 0}, {"100", 0}};
    // Only whole numbers from 0 to 99 are accepted, and leading blanks are allowed, as in " 7".
    // Anything else reads as 0, including "100", "1.5", "-5" and "x".
    for (const auto& m : minutos)
        EXPECT_EQ(nMinutosPorPV(m.typed), m.want) << m.typed;
}

TEST(Form9Tabelas, TheThreeBlocksShareTheirLines) {
    struct {
        int c, p, o;
        int wc, wp, wo;
    } casos[] = {{20, 2, 2, 12, 2, 3}, {10, 10, 10, 5, 6, 6}, {1, 1, 30, 1, 1, 15},
                 {2, 2, 1, 2, 2, 3},   {3, 30, 3, 3, 11, 3},  {0, 0, 0, 0, 0, 3}};
    for (const auto& k : casos) {
        int c = k.c, p = k.p, o = k.o;
        // The comment, PV and observation line counts are cut down in place to fit one sheet. For
        // example, {20, 2, 2} becomes {12, 2, 3} and {3, 30, 3} becomes {3, 11, 3}. The
        // observation is raised to 3 lines when it asks for fewer, so {0, 0, 0} gives {0, 0, 3}.
        ReparteBlocosFicha(c, p, o);
        EXPECT_EQ(c, k.wc) << k.c << "/" << k.p << "/" << k.o;
        EXPECT_EQ(p, k.wp) << k.c << "/" << k.p << "/" << k.o;
        EXPECT_EQ(o, k.wo) << k.c << "/" << k.p << "/" << k.o;
        // Every shared result must fit in 17.25 lines. The largest cases, such as 12 + 2 + 3 = 17
        // or 1 + 1 + 15 = 17, stay under it.
        EXPECT_LE(c + p + o, 17.25);
    }
}

TEST_F(Form9Test, TheFilterPerMode) {
    // The record carries the comment key as the examiner's five characters followed by the comment
    // code "004". Mode 2 compares the typed code against that second part.
    RegistroFiltroPV r;
    r.nExaminador = kEx;
    r.cCodPV = "001";
    r.cNumCodRa = cStrN(kEx, 5) + "004";
    r.cCodCrit = "1.1-1";
    r.cLocal = "Sala 1";
    r.cCargo = "Gerente";
    r.cGrupo = "G";
    struct {
        SelecaoPV s;
        bool want;
        const char* what;
    } casos[] = {
        {sel(1, kEx, "001"), true, "PV 001"},
        {sel(1, kEx, "1"), false, "PV 1 without its zeros"},
        {sel(1, 13, "001"), false, "another examiner"},
        {sel(2, kEx, "", "004"), true, "comment 004"},
        {sel(2, kEx, "", "005"), false, "comment 005"},
        {sel(2, 13, "", "004"), false, "comment of another examiner"},
        {sel(), true, "everything"},
        {sel(3, 0, "", "", "1.1"), true, "item 1.1"},
        {sel(3, 0, "", "", "8"), false, "criterion 8"},
        {sel(3, 0, "", "", "TODOS", ",Sala 1,Sala 2,"), true, "locations"},
        {sel(3, 0, "", "", "TODOS", ",Sala 2,"), false, "another location"},
        {sel(3, 0, "", "", "TODOS", ",Sala,"), false, "a part of the location"},
        {sel(3, 0, "", "", "TODOS", "TODOS", ",Diretor,Gerente,"), true, "positions"},
        {sel(3, 0, "", "", "TODOS", "TODOS", ",Diretor,"), false, "another position"},
        {sel(3, 0, "", "", "TODOS", "TODOS", "TODOS", " F G "), true, "subgroups"},
        {sel(3, 0, "", "", "TODOS", "TODOS", "TODOS", " F H "), false, "other subgroups"},
        {sel(3, 0, "", "", "TODOS", "TODOS", "TODOS", "TODOS", 2), false, "plan 2"},
        {sel(3, 0, "", "", "TODOS", "TODOS", "TODOS", "TODOS", 1), true, "plan 1"},
    };
    // The PV number is matched as text, so "1" does not find "001". Locations and positions must
    // match a whole item between commas, so ",Sala," misses "Sala 1". A plan of 0 takes any plan.
    for (const auto& k : casos)
        EXPECT_EQ(lPVSelecionado(k.s, r, base().oCrit.get()), k.want) << k.what;
    // A PV without location is left out by a list of locations.
    r.cLocal = "  ";
    EXPECT_FALSE(lPVSelecionado(sel(3, 0, "", "", "TODOS", ",Sala 1,"), r, base().oCrit.get()));
}

TEST_F(Form9Test, TheStoredFilterPositionsTheCommentAndFeedsTheIndex) {
    const std::string key = comentario("1.1", "-1", 1, "Os valores são divulgados."_w);
    grava(novo(kEx, "001", key));
    grava(novo(kEx, "002", "", "8.1-1", 1, 3, 0, false, "Sala 2"));
    AreaPropria c(ra(), 1);
    AreaPropria a(pv(), 1);
    SelecaoPV s;
    s.nAreaPV = a.numero();
    s.nAreaCom = c.numero();
    s.nModo = 2;
    s.nExaminador = kEx;
    s.cCodCom = key.substr(5);
    a->goTo(1);
    // The comment area is moved past its end first. That way, the check below shows that the
    // filter itself positioned the area on the matching comment.
    c->goBottom();
    c->skip();
    ASSERT_TRUE(c->eof());
    EXPECT_TRUE(LFORM9FILTRO(s));
    ASSERT_FALSE(c->eof());
    EXPECT_EQ(cCampo(*c, "CODRA"), key.substr(5));
    a->goTo(2);
    // With no argument, the stored mode-2 selection is reused. Record 2 was written with no
    // comment key, so it fails.
    EXPECT_FALSE(LFORM9FILTRO());
    // The registered filter of the temporary index.
    s.nModo = 3;
    s.cLocais = ",Sala 2,";
    LFORM9FILTRO(s);
    // The temporary index names lForm9Filtro() as its condition. It therefore reads the selection
    // just stored, which takes only the "Sala 2" PV, and FimNtxTemp releases the index afterwards.
    ASSERT_TRUE(pv().NtxTemp(a.numero(), "CODPV", "lForm9Filtro()"));
    std::vector<std::string> codes;
    for (a->goTop(); !a->eof(); a->skip())
        codes.push_back(cCampo(*a, "CODPV"));
    EXPECT_EQ(codes, std::vector<std::string>{"002"});
    pv().FimNtxTemp(a.numero());
}

TEST_F(Form9Test, TheChecksOfThePrintAction) {
    OpcoesForm9 o;
    o.sel.nModo = 1;
    o.sel.cNumPV = "   ";
    EXPECT_FALSE(FORM9OK(o));
    EXPECT_TRUE(mensagem("Informe o número do PV."_w));
    o.sel.nModo = 2;
    EXPECT_FALSE(FORM9OK(o));
    EXPECT_TRUE(mensagem("Informe o código do comentário RA."_w));
    messages_.clear();
    o.sel.nModo = 3;
    o.lResumo = true;
    // Each bad entry is checked on its own, with the messages cleared each time. This covers zero,
    // a negative number, a non-number and an empty entry.
    for (const char* m : {"0", "-5", "x", ""}) {
        messages_.clear();
        o.cMinutos = m;
        EXPECT_FALSE(FORM9OK(o)) << m;
        EXPECT_TRUE(
            mensagem("Informe quantos minutos um PV deve levar, em média, para ser atendido"_w))
            << m;
    }
    // Nothing passes: the message and no temporary folder.
    grava(NovoPV{});
    // The temporary folders are counted before and after. This shows that a selection matching
    // nothing stops before any folder is made, both for the sheets and for the summary.
    const int before = nTemps();
    for (bool resumo : {false, true}) {
        messages_.clear();
        OpcoesForm9 n;
        n.lResumo = resumo;
        n.sel.nModo = 1;
        n.sel.nExaminador = kEx;
        n.sel.cNumPV = "1";
        n.lVisualiza = false;
        EXPECT_FALSE(FORM9OK(n));
        EXPECT_TRUE(mensagem("Nenhum PV se encaixa nessa seleção."_w));
        EXPECT_EQ(nTemps(), before);
    }
    // None of the refused prints may stay counted as running.
    EXPECT_EQ(nImpressoesEmCurso(), 0);
}

TEST_F(Form9Test, SheetsAtTheirLinesAndPageBreaksPerOrder) {
    std::vector<FichaPV> pvs = {ficha("Sala 1"), ficha("Sala 1"), ficha("Sala 2"),
                                ficha("Sala 2"), ficha("Sala 2"), ficha("Sala 2")};
    const std::string titulo = "FICHA DE PONTO DE VERIFICAÇÃO - Empresa"_w;
    // In order 1, the page breaks when the location changes. The two "Sala 1" sheets fill page 1,
    // three "Sala 2" sheets fill page 2, and the sixth goes to page 3. Sheets are 24 lines apart,
    // starting at 4.5.
    GeraForm9(tela, pvs, 1, "Empresa");
    EXPECT_EQ(linhasDe(titulo), (std::vector<double>{4.5, 28.5, 4.5, 28.5, 52.5, 4.5}));
    EXPECT_EQ(tela.nPaginas(), 3);
    log.textos.clear();
    GeraForm9(tela, pvs, 2, "Empresa");
    EXPECT_EQ(linhasDe(titulo), (std::vector<double>{4.5, 28.5, 52.5, 4.5, 28.5, 52.5}));
    // The canvas is never reset, so this run's two pages add to the first run's three, giving 5 in
    // all.
    EXPECT_EQ(tela.nPaginas(), 5);
    // The head of a page and of a sheet.
    EXPECT_EQ(linhasDe(cNomeFormulario("9")), (std::vector<double>{2, 2}));
    EXPECT_EQ(linhasDe(CTRADUZTOKEN("Item") + ": "), (std::vector<double>{6, 30, 54, 6, 30, 54}));
    const auto* t = acha(titulo);
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->x + tela.nLargTexto(titulo) / 2.0, (tela.nXcol(1) + tela.nXcol(133)) / 2.0, 1);
    const auto* item = acha("1.1 Governança"_w);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->x, tela.nXcol(10));
    EXPECT_EQ(linhasDe("Assinale").front(), 4 + 24 - 3.25);
    EXPECT_EQ(linhasDe("-  =  +").front(), 4 + 24 - 2);
}

TEST_F(Form9Test, TheBlocksOfASheet) {
    FichaPV f = ficha("Sala 1", std::string(131 * 60, 'x'));
    f.cObs = "Observado na visita.";
    f.nComentario = 1;
    f.cTextoCom = "Os valores são divulgados."_w;
    f.nSit = 1;
    PaginaForm9(tela);
    FichaForm9(tela, 4, f, "Empresa");
    // 1 comment line, 1 + 12 PV lines, the observation kept at 3 lines (one written).
    EXPECT_NE(acha("[1 " + CPFOMPARAC(1) + "] Os valores são divulgados."_w), nullptr);
    std::vector<double> pvs = linhasDe("PV 001 - AB:", true);
    ASSERT_EQ(pvs.size(), 1u);
    EXPECT_EQ(pvs[0], 4 + 5 + 1 + 0.5);
    // The 7860-character text is cut after 12 lines. Its last line holds 128 characters and then
    // "...", and the observation follows 1.5 lines below it.
    const std::vector<double> cortada = linhasDe(std::string(128, 'x') + "...");
    ASSERT_EQ(cortada.size(), 1u);
    EXPECT_EQ(cortada[0], pvs[0] + 12);
    EXPECT_EQ(linhasDe("OBS: Observado na visita."), (std::vector<double>{cortada[0] + 1.5}));
    EXPECT_NE(acha("Situação"_w), nullptr);
    EXPECT_NE(acha(CSITPARAC(1)), nullptr);
    // Because the PV has a situation, that situation is printed in place of the marking text.
    EXPECT_EQ(acha("Assinale"), nullptr);

    // The texts of a PV without its comment.
    f.nComentario = 0;
    f.lPadrao = true;
    // Without a linked comment, the block explains why. A standard PV names its plan, a PV with no
    // link says so, and a link that was not found (nComentario -1) gets its own text.
    EXPECT_EQ(cBlocoComentarioPV(f, base().oCrit.get()), "(PV padrão de "_w + CPLANOPARAC(1) + ")");
    f.lPadrao = false;
    EXPECT_EQ(cBlocoComentarioPV(f, base().oCrit.get()),
              "(PV não está associado a comentário RA)"_w);
    f.nComentario = -1;
    EXPECT_EQ(cBlocoComentarioPV(f, base().oCrit.get()),
              "(Comentário RA que deu origem ao PV não localizado)"_w);
}

TEST_F(Form9Test, TheListWithGroupsSubtotalsAndTotal) {
    std::vector<FichaPV> pvs = {ficha("Sala 1", "Primeiro."), ficha("Sala 1", "Segundo."),
                                ficha("Sala 2", "Terceiro.")};
    // Both runs must show the group heads and the totals. With soTotais set, the PV texts, the
    // column heads and the level word disappear and "Somente Totais" is shown.
    for (bool soTotais : {false, true}) {
        log.textos.clear();
        EstadoForm9R e;
        e.canvas = &tela;
        e.resumo = {{"Locais de visita", ",Sala 1,Sala 2,"}};
        e.cNivel = "tópicos"_w;
        e.nMinutos = 5;
        e.lSoTotais = soTotais;
        GeraForm9R(e, pvs);
        EXPECT_NE(acha("RESUMO DOS PONTOS DE VERIFICAÇÃO"_w), nullptr);
        EXPECT_NE(acha(" - Pág. 1"_w, true), nullptr);
        EXPECT_NE(acha(",Sala 1,Sala 2,"), nullptr);
        EXPECT_NE(acha("Local/Cargo/Contato: Sala 1 / Gerente / Ana"), nullptr);
        EXPECT_NE(acha("Local/Cargo/Contato: Sala 2 / Gerente / Ana"), nullptr);
        // At 5 minutes per PV, the two "Sala 1" PVs give "10min", and one PV gives "05min", with
        // minutes always in two digits. The total is 3 × 5 = 15.
        EXPECT_NE(acha("Subtotal de PVs: 2 (10min)"), nullptr);
        EXPECT_NE(acha("Subtotal de PVs: 1 (05min)"), nullptr);
        EXPECT_NE(acha("TOTAL de PVs: 3 (15min)"), nullptr);
        EXPECT_EQ(acha("Somente Totais") != nullptr, soTotais);
        EXPECT_EQ(acha("Primeiro.") != nullptr, !soTotais);
        EXPECT_EQ(acha("Ponto de Verificação"_w) != nullptr, !soTotais);
        EXPECT_EQ(acha("tópico"_w) != nullptr, !soTotais);
    }
}

TEST_F(Form9Test, TheListBreaksThePageBeforeAPVThatWouldPassLine74) {
    std::vector<FichaPV> pvs;
    // Each PV carries 460 extra characters, so it spans several lines. Thirty of them cannot fit
    // on one page.
    for (int i = 0; i < 30; ++i)
        pvs.push_back(ficha("Sala 1", "PV " + std::to_string(i) + " " + std::string(115 * 4, 'y')));
    EstadoForm9R e;
    e.canvas = &tela;
    e.nMinutos = 5;
    e.lSoTotais = false;
    GeraForm9R(e, pvs);
    EXPECT_GE(tela.nPaginas(), 2);
    for (const auto& t : log.textos)
        EXPECT_LE(t.y, tela.nYlin(74)) << t.text;
    // Every PV whole on one page: its three lines follow each other.
    for (int i = 0; i < 30; ++i) {
        const std::string pv = "PV " + std::to_string(i);
        int n = 0;
        for (const auto& t : log.textos)
            n += t.text == pv || t.text.rfind(pv + " ", 0) == 0;
        EXPECT_EQ(n, 1) << i;
    }
    EXPECT_NE(acha(" - Pág. 2"_w, true), nullptr);
    // 30 PVs × 5 minutes = 150 minutes, shown as "2h 30min".
    EXPECT_NE(acha("TOTAL de PVs: 30 (2h 30min)"), nullptr);
}

// The signal table's fixture: a strength of examiner 12 on 1.1 with two PVs (+ and -), an
// opportunity on 1.1 without PV, an opportunity on 8.1 with one PV without outcome, a standard
// PV on 8.1 with "=", and a PV of an examiner not in the register on 1.1.
class Form9TTest : public Form9Test {
protected:
    void SetUp() override {
        Form9Test::SetUp();
        // The second comment is written without any PV, so it stays out of every count.
        const std::string pf = comentario("1.1", "-1", 1, "Valores divulgados a todos."_w);
        comentario("1.1", "-2", 3, "Sem gestão de riscos formal."_w);
        const std::string om = comentario("8.1", "-1", 3, "Receita sem meta definida."_w);
        grava(novo(kEx, "001", pf, "1.1-1", 1, 1, 1));
        grava(novo(kEx, "002", pf, "1.1-1", 1, 1, 3));
        grava(novo(kEx, "003", om, "8.1-1", 1, 3, 0));
        grava(novo(-1, "001", "", "8.1-1", 1, 0, 2, true));
        grava(novo(99, "001", "", "1.1-1", 1, 1, 1));
    }
};

TEST_F(Form9TTest, TheCountsOfTheFixture) {
    const ContagemForm9T a11{1, 0, 0, 0, 1, 0, 1}, a12{}, a81{0, 1, 1, 1, 0, 1, 0};
    // Item 1.2 has only a comment that gave rise to no PV, so all seven of its counts are zero.
    EXPECT_EQ(aContagemForm9T(NCANDSIS, 0, "1.1"), a11);
    EXPECT_EQ(aContagemForm9T(NCANDSIS, 0, "1.2"), a12);
    EXPECT_EQ(aContagemForm9T(NCANDSIS, 0, "8.1"), a81);
    // Asking for the reduced page gives 4 fewer lines (56 instead of 60). The column count matches
    // the 120-column canvas built below.
    EXPECT_EQ(NF9TLINS(0, false), 60);
    EXPECT_EQ(NF9TLINS(0, true), 56);
    EXPECT_EQ(NF9TCOLS(), 120);

    IMPRESSORAEMF c;
    c.Cria({}, 4800, 6600, 0, 0, 0, 0, 120, 60, nullptr);
    c.DesenhaEm(&log);
    GERAFORM9T(c, NCANDSIS, 0, false, {});
    c.Fim(true);
    // The rows: description, then the seven counts right-aligned in their columns.
    auto linha = [&](const std::string& desc, int nth = 0) {
        std::vector<std::string> out;
        int y = -1;
        for (const auto& t : log.textos)
            if (t.text.rfind(desc, 0) == 0 && nth-- == 0) {
                y = t.y;
                break;
            }
        if (y < 0) return out;
        for (const auto& t : log.textos)
            if (t.y == y && t.x > c.nXcol(75)) out.push_back(t.text);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(linha("1.1"), (V{"1", "0", "0", "0", "1", "0", "1"}));
    EXPECT_EQ(linha("1.2"), (V{"0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(linha("8.1"), (V{"0", "1", "1", "1", "0", "1", "0"}));
    // Each group's Total row repeats its only item row here. Total Geral adds the two: for
    // example, the second count is 0 + 1 = 1.
    EXPECT_EQ(linha("Total", 0), (V{"1", "0", "0", "0", "1", "0", "1"}));
    EXPECT_EQ(linha("Total", 1), (V{"0", "1", "1", "1", "0", "1", "0"}));
    EXPECT_EQ(linha("Total Geral"), (V{"1", "1", "1", "1", "1", "1", "1"}));
    const auto* geral = acha("Total Geral");
    ASSERT_NE(geral, nullptr);
    // Total Geral sits 1.5 lines above the last line, and the footnote takes the last line, 60.
    EXPECT_EQ(geral->y, c.nYlin(60 - 1.5));
    const auto* nota = acha("*: Considerados somente PFs e OMs que deram origem a PVs");
    ASSERT_NE(nota, nullptr);
    EXPECT_EQ(nota->y, c.nYlin(60));
    EXPECT_NE(acha("QUADRO-RESUMO DAS SINALIZAÇÕES DOS PONTOS DE VERIFICAÇÃO"_w), nullptr);
    EXPECT_NE(acha("(" + CSITPARAC(3) + ")"), nullptr);
}

TEST_F(Form9TTest, ConformityCountsOnlyItsItemsAndPVs) {
    grava(novo(kEx, "004", "", "1.2-1", 2, 3, 1));
    // The items of conformity 2 are the reference list. Every item printed must be in it, and
    // every listed item among 1.1, 1.2 and 8.1 must be printed.
    const std::vector<std::string> itens = base().oCrit->acCodCrit(2, -1);
    ASSERT_FALSE(itens.empty());
    const ContagemForm9T a12{0, 0, 0, 0, 0, 0, 1};
    // With conformity 2, the new plan-2 PV on 1.2 is counted in the last column.
    EXPECT_EQ(aContagemForm9T(NCANDSIS, 2, "1.2"), a12);
    IMPRESSORAEMF c;
    c.Cria({}, 4800, 6600, 0, 0, 0, 0, 120, 60, nullptr);
    c.DesenhaEm(&log);
    GERAFORM9T(c, NCANDSIS, 2, false, {});
    c.Fim(true);
    for (const char* item : {"1.1", "1.2", "8.1"}) {
        bool listado = false;
        for (const auto& t : log.textos)
            listado = listado || t.text.rfind(item, 0) == 0;
        EXPECT_EQ(listado, std::find(itens.begin(), itens.end(), item) != itens.end()) << item;
    }
}

// The forms printed at once into PDFs over PVs written through the table object.
TEST_F(Form9TTest, PrintedIntoPdfs) {
    {
        const int area = pv().nAbre();
        GRUPOPV g;
        // The group record for criterion 1.1-2 is read through the table object. Its text and
        // first detail are then rewritten, which adds a sixth PV with location "Diretoria".
        ASSERT_TRUE(
            pv().lLeGrupoPV(true, area, false, "", std::string("1.1-2"), std::nullopt, 1, "", g));
        g.cTexto = "Conferir a ata da reunião de análise crítica."_w;
        g.aDet[0] = DETPV{"Diretoria", "Diretor", "Bruno", "B", ""};
        ASSERT_TRUE(pv().lGravaGrupoPV(area, g));
        pv().lFecha(area);
    }
    installTextMeasurer(nullptr);
    // The printer is pointed at a PDF file, and the printer info is refreshed on both sides of the
    // print. The function returns the PDF's text and its page info as read by pdftotext and
    // pdfinfo.
    auto imprime = [&](const std::string& name, const std::function<bool()>& print) {
        const std::string pdf = (dir_.path() / (name + ".pdf")).string();
        usePdfPrinter(pdf);
        INFOIMP(true);
        EXPECT_TRUE(print()) << name;
        usePdfPrinter("");
        INFOIMP(true);
        // To look at the pages: FORM9_PDFS names a folder that keeps a copy of each.
        if (const char* keep = getenv("FORM9_PDFS"))
            std::filesystem::copy_file(pdf, std::filesystem::path(keep) / (name + ".pdf"),
                                       std::filesystem::copy_options::overwrite_existing);
        return std::make_pair(saida("pdftotext", pdf), saida("pdfinfo", pdf));
    };
    auto contem = [](const QString& t, const std::string& s) { return t.contains(toQString(s)); };
    for (int ordem : {1, 2, 3}) {
        OpcoesForm9 o;
        o.nOrdem = ordem;
        o.lVisualiza = false;
        const auto [t, info] =
            imprime("form9_" + std::to_string(ordem), [&] { return FORM9OK(o); });
        for (const std::string& want :
             {"Formulário 9"_w, "Ciclo 2023"_w, "FICHA DE PONTO DE VERIFICAÇÃO - Empresa Modelo"_w,
              "Conferir a ata da reunião de análise crítica."_w, "Valores divulgados a todos."_w,
              "(PV padrão de "_w, "Diretoria"_w, "Assinale"_w})
            EXPECT_TRUE(contem(t, want)) << ordem << ": " << want << "\n" << t.toStdString();
        // The encrypted forms of the texts must never reach the page; only their plain forms may
        // be printed.
        EXPECT_FALSE(contem(t, CCRIPTO("Conferir a ata da reunião de análise crítica."_w)));
        EXPECT_FALSE(contem(t, CCRIPTO("Diretoria")));
    }
    for (bool soTotais : {false, true}) {
        OpcoesForm9 o;
        o.lResumo = true;
        o.cMinutos = "7";
        o.lSoTotais = soTotais;
        o.lVisualiza = false;
        const auto [t, info] = imprime("form9r", [&] { return FORM9OK(o); });
        for (const std::string& want :
             {"Formulário 9R"_w, "RESUMO DOS PONTOS DE VERIFICAÇÃO"_w, "Pág. 1"_w,
              "Local/Cargo/Contato: Diretoria / DIRETOR / Bruno"_w, "Subtotal de PVs: 1 (07min)"_w,
              "TOTAL de PVs: 6 (42min)"_w})
            EXPECT_TRUE(contem(t, want)) << soTotais << ": " << want << "\n" << t.toStdString();
        EXPECT_EQ(contem(t, "Conferir a ata"), !soTotais);
        EXPECT_EQ(contem(t, "Somente Totais"), soTotais);
        // The minutes typed for the summary are written back to the config.
        EXPECT_EQ(OCONFIG->uValor("MinutosPorPV").number(), 7);
    }
    {
        // Printed from its dialog: the dialog closes once the canvas is had; the print stays
        // counted until its end.
        FORM9T();
        ASSERT_NE(dialogoForm9T(), nullptr);
        const auto [t, info] =
            imprime("form9t", [&] { return IMPFORM9T(false, 0, false, dialogoForm9T()); });
        // The dialog pointer becomes null as soon as printing has its canvas, while the print is
        // still counted until it ends.
        EXPECT_EQ(dialogoForm9T(), nullptr);
        for (const std::string& want :
             {"Formulário 9T"_w, "QUADRO-RESUMO DAS SINALIZAÇÕES DOS PONTOS DE VERIFICAÇÃO"_w,
              "Total Geral"_w, "*: Considerados somente PFs e OMs que deram origem a PVs"_w})
            EXPECT_TRUE(contem(t, want)) << want << "\n" << t.toStdString();
        // The whole 9T table fits on one page.
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    }
    EXPECT_EQ(nImpressoesEmCurso(), 0);
}

TEST_F(Form9Test, TheDialogsOpenOnceWithTheirFieldsPerMode) {
    // The first call opens the dialog with mode 1 and PV number "007". The second call, with mode
    // 2 and "003", returns the same dialog and leaves its fields as they were.
    FORM9(true, 1, std::nullopt, kEx, std::nullopt, std::string("007"));
    CAIXADIALOGOVORLANE* dlg = dialogoForm9(true);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dialogoForm9(false), nullptr);
    FORM9(true, 2, std::nullopt, kEx, std::string("003"));
    EXPECT_EQ(dialogoForm9(true), dlg);
    auto campo = [&](const QString& text) -> QLineEdit* {
        for (QLineEdit* e : dlg->forma()->findChildren<QLineEdit*>())
            if (e->text() == text) return e;
        return nullptr;
    };
    QLineEdit* numero = campo("007");
    ASSERT_NE(numero, nullptr) << "a second call changes nothing";
    if (const char* png = getenv("FORM9_LOOK1")) dlg->forma()->grab().save(png);
    EXPECT_TRUE(numero->isVisibleTo(dlg->forma()));
    QLineEdit* itens = campo(QString("TODOS").leftJustified(80));
    ASSERT_NE(itens, nullptr);
    EXPECT_FALSE(itens->isVisibleTo(dlg->forma()));
    QLineEdit* minutos = campo("5 ");
    ASSERT_NE(minutos, nullptr);
    std::map<QString, bool> caixas;
    for (QCheckBox* b : dlg->forma()->findChildren<QCheckBox*>())
        caixas[b->text()] = b->isChecked();
    EXPECT_TRUE(caixas["Somente totais"]);
    EXPECT_TRUE(caixas[QString::fromUtf8("Visualizar formulário antes de imprimi-lo")]);
    // Switching to mode 3 hides the PV number field and shows the list fields.
    FORM9GETS(true, 3);
    EXPECT_FALSE(numero->isVisibleTo(dlg->forma()));
    EXPECT_TRUE(itens->isVisibleTo(dlg->forma()));
    if (const char* png = getenv("FORM9_LOOK")) dlg->forma()->grab().save(png);
    // Closing the dialog with lFim clears its pointer, so the next call to FORM9 opens a new
    // dialog.
    dlg->lFim();
    EXPECT_EQ(dialogoForm9(true), nullptr);

    // The other dialog offers the selection modes and the orders, such as by location and position
    // or by subgroup, as radio buttons.
    FORM9(false);
    ASSERT_NE(dialogoForm9(false), nullptr);
    if (const char* png = getenv("FORM9_LOOK9")) dialogoForm9(false)->forma()->grab().save(png);
    std::set<QString> radios;
    for (QRadioButton* r : dialogoForm9(false)->forma()->findChildren<QRadioButton*>())
        radios.insert(r->text());
    for (const char* r : {"PV específico do Examinador:", "PVs referentes aos:", "Local e cargo",
                          "Subgrupo de visita"})
        EXPECT_TRUE(radios.count(QString::fromUtf8(r))) << r;
    dialogoForm9(false)->lFim();

    FORM9T();
    ASSERT_NE(dialogoForm9T(), nullptr);
    dialogoForm9T()->lFim();
    EXPECT_EQ(dialogoForm9T(), nullptr);
}

#ifndef _WIN32
// Another copy rewrites the PVs' texts while this one reads them for the sheets: every text
// is one whole text, the old or the new.
TEST_F(Form9Test, AnotherCopyRewritingPVsMeanwhile) {
    auto velho = [](int i) { return "Texto antigo do PV número "_w + std::to_string(i) + "."; };
    auto novo = [](int i) {
        return "Texto novo, bem mais longo, que substitui o do PV número "_w + std::to_string(i) +
               " por inteiro.";
    };
    for (int i = 0; i < 20; ++i) {
        NovoPV p;
        // Twenty PVs are written, each with a different code and its old text. The other copy then
        // rewrites them in place.
        p.code = cStrN(i + 1, 3);
        p.texto = velho(i);
        grava(p);
    }
    const auto started = dir_.path() / "started";
    const pid_t child = spawn([&] {
        Copia c(folder(), kEx);
        criaTabelasVisita(c.base, folder(), kEx);
        PONVERDBF& t = pontosDe(c.base);
        // The child writes this file only after its tables are open. The parent waits for it, so
        // its reads overlap the child's writes.
        writeFileBytes(started, "1");
        bool ok = true;
        for (int round = 0; round < 4 && ok; ++round)
            for (int i = 0; i < 20 && ok; ++i) {
                AreaPropria a(t, 0);
                // A failed open ends the child with false, and succeeded(child) then fails the
                // test.
                if (!a.ok()) return false;
                a->goTo(i + 1);
                // Each rewrite holds both the table's record lock and the area's record lock, and
                // releases both before the next record. Even rounds write the new text and odd
                // rounds write the old one.
                ok = t.lTrava(i + 1) && a->lockRecord() &&
                     GravaCripto(*a, "TEXTO", round % 2 ? velho(i) : novo(i)) && a->commit();
                a->unlockAll();
                t.nDestrava(i + 1);
            }
        return ok;
    });
    waitForFile(started);
    std::set<std::string> inteiros;
    for (int i = 0; i < 20; ++i) {
        inteiros.insert(velho(i));
        inteiros.insert(novo(i));
    }
    for (int vez = 0; vez < 10; ++vez) {
        AreaPropria a(pv(), 1);
        // Every read must return all 20 sheets. Each text must equal some PV's whole old or new
        // text, never a mix of the two.
        const std::vector<FichaPV> fichas = LeFichasPV(a.numero(), 0);
        EXPECT_EQ(fichas.size(), 20u);
        for (const FichaPV& f : fichas)
            EXPECT_TRUE(inteiros.count(f.cTexto)) << f.cTexto;
        log.textos.clear();
        GeraForm9(tela, fichas, 3, "Empresa");
    }
    ASSERT_TRUE(succeeded(child));
}
#endif

} // namespace
} // namespace vorlap::test
