// The text export of the individual and team reports: exact bytes over a small evaluation
// (criteria with a criterion level and a results item, two examiners, accented comments, a
// verification text, an unscored item, an ignored team comment), the variants, the table line,
// a full disk and the refusals while an export runs.
#include "data/textos/concritdbf.h"
#include "data/textos/congerdbf.h"
#include "exchange/textoexport.h"
#include "shell/entradas.h"
#include "support/numtext.h"
#include "support/shellservices.h"
#include "support/textutil.h"
#include "support/ui/filedialog.h"
#include "testsupport/data/pontosfixture.h"
#include "testsupport/faults.h"
#include "testsupport/reports/tabelasfixture.h"
#include "toolkit/tabconfig.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace vorlap::test {
namespace {

// Builds a small scored evaluation through the TabelasTest fixture, exports it with LGERAREXTEXTO
// and LGERARATEXTO into a SaidaTexto over a string or a file handle, and compares the result line
// by line with expectations built from tab and junta. PontuacaoExport takes the place of the
// scoring object: percentages print as plain texts, and a detail such as "{70,75}" splits into one
// text per part. usaPontuacao points the base, the examiner and item score tables, REX and RA at
// it. Helpers such as notas, comentariosRex, comentariosRa, consenso, conclusoes and pontoVisita
// fill tables before an export reads them. ExportacaoTest drives REXTEXTO and RATEXTO through the
// entry table with a scripted file dialog, an update gate and an opener that only exits, then
// checks the notices, the remembered path and the refusals while an export runs. FileFaults counts
// the file operations of one good run and then makes the last of them fail with a full disk.
const std::string CRLF = "\r\n";

// Percent texts "72.5%" ("---" for none); a detail "{p1,p2}" gives one text per part.
class PontuacaoExport : public PontuacaoContaOM {
public:
    // Returned by nTipoDetPon. The variant test sets 2 to get sub-item lines and 4 to get factor
    // lines. With the defaults 0 and false, the golden report has no lines under an item.
    int tipo = 0;
    bool sub = false;
    // The detail of an unscored item has two "-1" parts. acTxtSubPerc turns each into "---", so
    // the unscored 1.2 still gets dashed factor lines in the kind-4 case.
    std::string cDetPonVazio(int, const std::string&) override { return "{-1,-1}"; }
    std::string cTxtPerc(int, const std::string&, double score, const std::string&, bool) override {
        // A negative score means no score, so -1 gives "---". Any other score is the number text
        // with "%" appended.
        return score < 0 ? std::string("---") : numberText(score) + "%";
    }
    // No proposals: saving a comment leaves the scores as the test set them.
    bool lAutoCalcPerc(int, int, const std::string&, double&, std::string&) override {
        // Returning false means no proposal, so the percentages and details set by poeEx and
        // poeItem stay as they are.
        return false;
    }
    int nTipoDetPon(int) override { return tipo; }
    bool lUsaSubPerc(int) override { return sub; }
    // Two ids give the two factor lines under each item in the kind-4 variant.
    std::vector<std::string> acIdFator(int) override { return {"A", "B"}; }
    std::vector<std::string> acTxtSubPerc(int, const std::string&,
                                          const std::string& detail) override {
        std::vector<std::string> out;
        std::string d = detail;
        // The braces are removed first, so "{70,75}" becomes "70,75" before the split.
        d.erase(std::remove(d.begin(), d.end(), '{'), d.end());
        d.erase(std::remove(d.begin(), d.end(), '}'), d.end());
        std::size_t start = 0;
        // Using <= rather than < lets an empty last part through. "70," gives "70%" then "---",
        // and an empty detail gives one "---".
        while (start <= d.size()) {
            const std::size_t comma = d.find(',', start);
            const std::string part =
                d.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            // Trace of "{60,71}": the parts are "60" and "71", which give "60%" and "71%", the two
            // sub-item lines of 8.1.
            out.push_back(part == "-1" || part.empty() ? std::string("---") : part + "%");
            // Without a comma this is the last part. Breaking here stops start from wrapping past
            // npos.
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        return out;
    }
};

// The table line written from its rule: description padded or cut to 70, then 2 blanks and
// each value right-aligned in 6, 7 and 7, trailing blanks removed.
std::string tab(std::string d, const std::string& v1 = "", const std::string& v2 = "",
                const std::string& v3 = "") {
    // resize both pads and cuts. A 75-character description keeps only its first 70.
    d.resize(70, ' ');
    auto right = [](const std::string& v, std::size_t w) {
        // A value wider than its column is neither padded nor cut.
        return std::string(w > v.size() ? w - v.size() : 0, ' ') + v;
    };
    // The full width is 70+2+6+2+7+2+7 = 96, the size the grand-total case checks.
    std::string l = d + "  " + right(v1, 6) + "  " + right(v2, 7) + "  " + right(v3, 7);
    // Stripping trailing blanks makes a line with empty values just the trimmed description, and
    // an all-empty call gives "".
    while (!l.empty() && l.back() == ' ')
        l.pop_back();
    return l;
}

// Every line, the last included, gets its own CRLF. A leading "" therefore makes the text start
// with a bare CRLF, as both reports do.
std::string junta(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += l + CRLF;
    return out;
}

class TextoExportTest : public TabelasTest {
protected:
    // The base fixture runs first, so base(), OPARMSIS and the tables exist before scoring is
    // rewired and the report names are set.
    void SetUp() override {
        TabelasTest::SetUp();
        usaPontuacao();
        OPARMSIS->cNomeREX = "Relatório de Avaliação Individual"_w;
        OPARMSIS->cNomeRA = "Relatório de Avaliação"_w;
        OPARMSIS->cIniREX = "REX";
        OPARMSIS->cIniRA = "RA";
        OPARMSIS->cIniRG = "RG";
        // The candidate name is stored encrypted with blanks on both sides. The helpers below pass
        // their own name, and the header shows it trimmed.
        base().oCtrl->NovoValor("NOMECAND", Value(CCRIPTO("  Empresa Modelo S.A.  ")));
        // No scoring services, so no statistics block is written unless a test installs one.
        // TearDown clears them again so nothing carries into the next test.
        installScoringServices({});
    }
    void TearDown() override {
        installScoringServices({});
        TabelasTest::TearDown();
    }
    // This is called again after reabreCom reopens the tables, because the pointers to pont live
    // in the table objects.
    void usaPontuacao() {
        pont.base = &base();
        base().oPonEx->oSisPon = &pont;
        base().oPonItem->oSisPon = &pont;
        rex().oSisPon = &pont;
        ra().oSisPon = &pont;
    }
    // Examiners 12 (1.1 at 72.5, 1.2 unscored, 8.1 at 65.5) and 34.
    void notas() {
        examinador(12, "AB");
        examinador(34, "CD");
        // The score rows of each examiner must exist before poeEx writes into them.
        ASSERT_TRUE(base().oPonEx->lChkRegsEx(NCANDSIS, 12));
        ASSERT_TRUE(base().oPonEx->lChkRegsEx(NCANDSIS, 34));
        // The reports print the fourth argument. For example, the team mean for 1.1 is
        // (72.5+80.5)/2 = 76.5 and for 8.1 it is (65.5+73.5)/2 = 69.5. Examiner 12 has no 1.2, so
        // 1.2 has no mean.
        poeEx(12, "1.1", 70.0, 72.5, "{70,75}", "{70,75}");
        poeEx(12, "8.1", 60.0, 65.5, "{60,60}", "{60,71}");
        poeEx(34, "1.1", 80.5, 80.5, "{80,81}", "{80,81}");
        poeEx(34, "1.2", 40.0, 40.0, "{40,40}", "{40,40}");
        poeEx(34, "8.1", 73.5, 73.5, "{70,77}", "{70,77}");
        // The item rows are checked after the examiner rows are filled, and consenso writes into
        // them.
        ASSERT_TRUE(base().oPonItem->lChkRegs(NCANDSIS));
    }
    void comentariosRex() {
        // As the golden text shows, signs 1 and 2 print "++" and "+" under strengths, and 3 and 4
        // print "-" and "--" under opportunities. A requirement 0 writes no "[..] Req" heading.
        // The report orders by item, not by the order of insertion.
        ASSERT_GT(novoRex(com("8.1", "-1", 4, "Receita sem meta definida há três anos."_w, 0)), 0);
        ASSERT_GT(novoRex(com("1.1", "-1", 1, "Os valores são divulgados a todos."_w, 1, "AB")), 0);
        COMENTARIO c = com("1.1", "-1", 3, "Não há revisão periódica dos valores."_w, 2);
        // The verification text is printed after "PV:" without its leading blanks and its trailing
        // CRLF.
        c.cTPV = "  Ver ata de 2023.\r\n";
        ASSERT_GT(novoRex(c), 0);
        ASSERT_GT(novoRex(com("1.1", "-2", 2, "Riscos mapeados por área."_w, 1)), 0);
    }
    // Each call opens its own area, saves one comment with lValidaGrava and closes the area again.
    // The returned code lets the concurrency test rewrite that comment later.
    std::string novoRa(const std::string& item, const std::string& topic, int sign,
                       const std::string& text, int req, bool nulo = false,
                       const std::string& tpv = "") {
        COMENTARIO c = com(item, topic, sign, text, req);
        c.cTPV = tpv;
        const int area = ra().nAbre();
        std::string code, group;
        long rec = 0;
        int field = -1;
        bool written = false;
        // nulo marks the comment as ignored by the team. The team reports must leave it out.
        const bool ok = ra().lValidaGrava(code, group, "", "", c, nulo, area, rec, field, true,
                                          true, false, written);
        ra().lFecha(area);
        // A failed or unwritten save is reported with the text, so the failing comment can be
        // identified.
        EXPECT_TRUE(ok && written) << text;
        return code;
    }
    void comentariosRa() {
        novoRa("1.1", "-2", 3, "Gestão de riscos ainda informal."_w, 1);
        novoRa("1.1", "-1", 1, "Valores divulgados a todos."_w, 1, false,
               "Entrevista com a direção.\r\n"_w);
        novoRa("1.1", "-1", 4, "Comentário descartado pela equipe."_w, 2, true);
        novoRa("8.1", "-2", 2, "Lucro crescente há cinco anos."_w, 0);
    }
    // The same consensus field is written on all three items. Which fields are filled decides the
    // stage nEtapaRATexto returns.
    void consenso(const char* field, double a, double b, double c) {
        poeItem("1.1", {{field, a}});
        poeItem("1.2", {{field, b}});
        poeItem("8.1", {{field, c}});
    }
    void conclusoes() {
        // The general conclusion table is created and its row checked before grava writes its
        // first record.
        base().oConGer = std::make_unique<CONGERDBF>();
        base().oConGer->Cria(&base(), folder(), kEx, false);
        ASSERT_TRUE(base().oConGer->lChkReg(NCANDSIS));
        grava(*base().oConGer, "Organização madura.\r\nBoa evolução."_w);
        base().oConCrit = std::make_unique<CONCRITDBF>();
        base().oConCrit->Cria(&base(), folder(), kEx);
        ASSERT_TRUE(base().oConCrit->lChkRegs(NCANDSIS));
        dados::AreaPropria a(*base().oConCrit, 1);
        ASSERT_TRUE(a.ok());
        const std::string textos[] = {"Liderança atuante."_w, "Resultados bons."};
        int i = 0;
        // The first record gets the conclusion for criterion 1 and the second the one for
        // criterion 8, as the post-visit text shows. The i < 2 bound matches the two texts.
        for (a->goTop(); !a->eof() && i < 2; a->skip(), ++i) {
            const long rec = a->recNo();
            ASSERT_TRUE(dados::lGravaRegistro(*base().oConCrit, *a, rec, [&](table::WorkArea& w) {
                return dados::GravaCripto(w, "TEXTO", textos[i]);
            }));
        }
    }
    // Only the first record is written. The assertion fails if the table is empty.
    void grava(SHAREDDBF& t, const std::string& text) {
        dados::AreaPropria a(t, 1);
        ASSERT_TRUE(a.ok());
        a->goTop();
        ASSERT_FALSE(a->eof());
        ASSERT_TRUE(dados::lGravaRegistro(t, *a, a->recNo(), [&](table::WorkArea& w) {
            return dados::GravaCripto(w, "TEXTO", text);
        }));
    }
    // As the post-visit counts show, situation 1 counts as better than the RG. Situation 0 counts
    // only in the total and raises the open-PV warning.
    void pontoVisita(int ex, const std::string& code, int sit) {
        PONVERDBF& pv = pontosDe(base());
        dados::AreaPropria a(pv, 1);
        ASSERT_TRUE(a.ok());
        ASSERT_GT(dados::nNovoRegistroSeFalta(
                      pv, *a, [] { return true; },
                      [&](table::WorkArea& w) {
                          return w.fieldPut("NUMEX", ex) && w.fieldPut("PLANO", 1) &&
                                 w.fieldPut("CODCRIT", code) && w.fieldPut("SIT", sit);
                      }),
                  0);
    }
    // The candidate is passed with trailing blanks, and the expected header line shows it trimmed.
    std::string geraRex(int examiner = 12, const std::string& name = "Nome AB") {
        std::string out;
        SaidaTexto s(out);
        EXPECT_TRUE(LGERAREXTEXTO(s, NCANDSIS, examiner, "Empresa Modelo S.A.  ", name, false));
        return out;
    }
    std::string raTexto() {
        std::string out;
        SaidaTexto s(out);
        EXPECT_TRUE(LGERARATEXTO(s, NCANDSIS, 0, "Empresa Modelo S.A.", 1, true, false));
        return out;
    }
    // The lines of a text, without the CRLF that ends each.
    static std::vector<std::string> linhas(const std::string& text) {
        std::vector<std::string> out;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find(CRLF, start);
            if (end == std::string::npos) {
                out.push_back(text.substr(start) + "<sem CRLF>");
                break;
            }
            out.push_back(text.substr(start, end - start));
            // The 2 skips the CR and LF just found.
            start = end + 2;
        }
        return out;
    }
    static void mesmas(const std::string& got, const std::string& want) {
        const auto g = linhas(got), w = linhas(want);
        // The first differing line is reported with its 1-based number, and then the check stops.
        // Missing lines show as "<fim>".
        for (std::size_t i = 0; i < std::max(g.size(), w.size()); ++i) {
            const std::string a = i < g.size() ? g[i] : "<fim>";
            const std::string b = i < w.size() ? w[i] : "<fim>";
            if (a != b) {
                ADD_FAILURE() << "line " << i + 1 << "\n got [" << a << "]\nwant [" << b << "]";
                return;
            }
        }
        // When every split line matches, the whole byte comparison still runs.
        EXPECT_EQ(got, want);
    }

    // The tables hold a pointer to this member, so it must outlive every export of the test.
    PontuacaoExport pont;
};

// The two heading rows are shared by the individual report and the team report.
const std::vector<std::string> kCabecalhoQuadro = {
    tab("Pontuação dos itens de Avaliação"_w, "TotMáx"_w, "%", "Pontos"),
    tab("", "(A)", "(B)", "(AxB)"),
};

// --- the table line
// --------------------------------------------------------------------------------

TEST(LinhaTabelaTexto, CasesOfTheRule) {
    // The grand total: 58 blanks after the description, the values in 6 and 7.
    EXPECT_EQ(cLinhaTabelaTexto("Total Geral:", "1000", " 62.5%", "625.0"),
              "Total Geral:" + std::string(58, ' ') + "  " + "  1000" + "  " + "  62.5%" + "  " +
                  "  625.0");
    // 12 + 58 + 2 + 6 + 2 + 7 + 2 + 7 = 96.
    EXPECT_EQ(cLinhaTabelaTexto("Total Geral:", "1000", " 62.5%", "625.0").size(), 96u);
    // A 75-character description is cut to 70.
    const std::string longa = std::string(70, 'x') + "yyyyy";
    // The "1" is right-aligned in 6 after 2 blanks, which gives 7 blanks and then "1". The empty
    // later columns are stripped.
    EXPECT_EQ(cLinhaTabelaTexto(longa, "1", "", ""), std::string(70, 'x') + "       1");
    // Empty values leave the description alone, its trailing blanks removed too.
    EXPECT_EQ(cLinhaTabelaTexto("1 Liderança  "_w, "", "", ""), "1 Liderança"_w);
    EXPECT_EQ(cLinhaTabelaTexto("", "", "", ""), "");
    // An empty description with values.
    EXPECT_EQ(cLinhaTabelaTexto("", "(A)", "(B)", "(AxB)"),
              std::string(70, ' ') + "     (A)      (B)    (AxB)");
    // GRAVALINRA writes the same line and CRLF.
    std::string out;
    SaidaTexto s(out);
    EXPECT_TRUE(GRAVALINRA(s, "Total:", "  50", " 43.6%", " 21.8"));
    EXPECT_TRUE(GRAVALINREX(s, "a", "", "", ""));
    // "Total:" is 6 characters and 64 blanks bring it to 70. Each call adds its own CRLF.
    EXPECT_EQ(out, "Total:" + std::string(64, ' ') + "      50    43.6%     21.8\r\na\r\n");
}

// --- the individual report
// -------------------------------------------------------------------------

TEST_F(TextoExportTest, IndividualReportByteForByte) {
    notas();
    comentariosRex();
    // Points come from the maximum and the percentage, then round: 30 × 72.5% = 21.75 gives 21.8,
    // and 50 × 65.5% = 32.75 gives 32.8. Totals use the rounded points, so 21.8/50 = 43.6%,
    // 32.8/50 = 65.6%, and 54.6/100 = 54.6%.
    const std::string want = junta({
        "",
        "Relatório de Avaliação Individual"_w,
        "Candidata Empresa Modelo S.A.",
        "Examinador 00012 Nome AB",
        "",
        "",
        "QUADRO-RESUMO DAS PONTUAÇÕES INDIVIDUAIS"_w,
        "",
        kCabecalhoQuadro[0],
        kCabecalhoQuadro[1],
        "",
        "1 Liderança"_w,
        tab("1.1 Governança"_w, " 30.0", "72.5%", " 21.8"),
        tab("1.2 Texto do item 1.2", " 20.0", "---", "  0.0"),
        tab("Total:", "  50", " 43.6%", " 21.8"),
        "",
        "8 Resultados",
        tab("8.1 Resultados econômicos"_w, " 50.0", "65.5%", " 32.8"),
        tab("Total:", "  50", " 65.6%", " 32.8"),
        "",
        tab("Total Geral:", " 100", " 54.6%", " 54.6"),
        "",
        "",
        "COMENTÁRIOS"_w,
        "",
        "1 Liderança"_w,
        "",
        "1.1 Governança"_w,
        "",
        "1.1-1 Valores",
        "",
        "Pontos Fortes",
        "",
        "[PG] Req A",
        "  ++ Os valores são divulgados a todos. (AB)"_w,
        "",
        "Oportunidades para Melhoria",
        "",
        "[EV] Req B",
        "   - Não há revisão periódica dos valores."_w,
        "     PV: Ver ata de 2023.",
        "",
        "1.1-2 Riscos",
        "",
        "Pontos Fortes",
        "",
        "[PG] Req C",
        "   + Riscos mapeados por área."_w,
        "",
        "8 Resultados",
        "",
        "8.1 Resultados econômicos"_w,
        "",
        "8.1-1 Receita",
        "",
        "Oportunidades para Melhoria",
        "  -- Receita sem meta definida há três anos."_w,
    });
    mesmas(geraRex(), want);
}

// Examiner 56 has no score rows. The maxima still add up to 50 and 100, while every percentage and
// every point is 0.
TEST_F(TextoExportTest, ExaminerWithoutScoreRowsCountsEveryMaximum) {
    notas();
    examinador(56, "EF");
    // Index 12 is the 1.1 line, 14 the criterion-1 total and 20 the grand total, counting from the
    // leading blank line.
    const std::vector<std::string> got = linhas(geraRex(56, "Nome EF"));
    ASSERT_GT(got.size(), 20u);
    EXPECT_EQ(got[3], "Examinador 00056 Nome EF");
    EXPECT_EQ(got[12], tab("1.1 Governança"_w, " 30.0", "---", "  0.0"));
    EXPECT_EQ(got[14], tab("Total:", "  50", "  0.0%", "  0.0"));
    EXPECT_EQ(got[20], tab("Total Geral:", " 100", "  0.0%", "  0.0"));
    // No comments: the heading ends the file.
    EXPECT_EQ(got.back(), "COMENTÁRIOS"_w);
}

// Variants of the criteria tree and of the scoring object, as a table.
TEST_F(TextoExportTest, VariantsOfTheScoreTable) {
    notas();
    struct Caso {
        const char* nome;
        int tipo;
        bool sub;
        std::vector<std::string>
            quadro; // from the first blank after the headings to the grand total
    };
    // Each variant compares from index 10, the blank line after the two headings. The variants
    // differ only in pont.tipo and pont.sub, which are changed between exports.
    const std::vector<Caso> casos = {
        {"sub-items of kind 2 (no maxima: maximum and points empty)",
         2,
         true,
         {"",
          "1 Liderança"_w,
          "",
          tab("1.1 Governança"_w, " 30.0", "72.5%", " 21.8"),
          tab("1.1-1 Valores", "", "70%", ""),
          tab("1.1-2 Riscos", "", "75%", ""),
          "",
          tab("1.2 Texto do item 1.2", " 20.0", "---", "  0.0"),
          "",
          tab("Total:", "  50", " 43.6%", " 21.8"),
          "",
          "8 Resultados",
          "",
          tab("8.1 Resultados econômicos"_w, " 50.0", "65.5%", " 32.8"),
          tab("8.1-1 Receita", "", "60%", ""),
          tab("8.1-2 Lucro", "", "71%", ""),
          "",
          tab("Total:", "  50", " 65.6%", " 32.8"),
          "",
          tab("Total Geral:", " 100", " 54.6%", " 54.6")}},
        {"factors of kind 4, long names padded on the left",
         4,
         true,
         {"",
          "1 Liderança"_w,
          "",
          tab("1.1 Governança"_w, " 30.0", "72.5%", " 21.8"),
          tab(std::string(61, ' ') + "Adequação"_w, "", "70%", ""),
          tab(std::string(57, ' ') + "Exemplaridade", "", "75%", ""),
          "",
          tab("1.2 Texto do item 1.2", " 20.0", "---", "  0.0"),
          tab(std::string(61, ' ') + "Adequação"_w, "", "---", ""),
          tab(std::string(57, ' ') + "Exemplaridade", "", "---", ""),
          "",
          tab("Total:", "  50", " 43.6%", " 21.8"),
          "",
          "8 Resultados",
          "",
          tab("8.1 Resultados econômicos"_w, " 50.0", "65.5%", " 32.8"),
          tab(std::string(61, ' ') + "Adequação"_w, "", "60%", ""),
          tab(std::string(57, ' ') + "Exemplaridade", "", "71%", ""),
          "",
          tab("Total:", "  50", " 65.6%", " 32.8"),
          "",
          tab("Total Geral:", " 100", " 54.6%", " 54.6")}},
        {"kind 4 without sub-percentages: no factor lines",
         4,
         false,
         {"", "1 Liderança"_w, tab("1.1 Governança"_w, " 30.0", "72.5%", " 21.8"),
          tab("1.2 Texto do item 1.2", " 20.0", "---", "  0.0"),
          tab("Total:", "  50", " 43.6%", " 21.8"), "", "8 Resultados",
          tab("8.1 Resultados econômicos"_w, " 50.0", "65.5%", " 32.8"),
          tab("Total:", "  50", " 65.6%", " 32.8"), "",
          tab("Total Geral:", " 100", " 54.6%", " 54.6")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        pont.tipo = c.tipo;
        pont.sub = c.sub;
        const std::vector<std::string> got = linhas(geraRex());
        // The assertion guards the slice below against a report shorter than the expected table.
        ASSERT_GE(got.size(), 10 + c.quadro.size());
        const std::vector<std::string> quadro(
            got.begin() + 10, got.begin() + 10 + static_cast<long>(c.quadro.size()));
        for (std::size_t i = 0; i < c.quadro.size(); ++i)
            EXPECT_EQ(quadro[i], c.quadro[i]) << "line " << i;
    }
}

TEST_F(TextoExportTest, ItemsAtTheTopLevelGiveOnlyTheGrandTotal) {
    // Items "A" and "B" sit at the top level, so no criterion heading and no "Total:" line appear.
    // "A-1" still heads the comments.
    std::vector<RegCrit> regs = {
        {1, 1, "A", 60, "", "Processos", "", ""},
        {2, 1, "A-1", 0, "", "Rotinas", "", ""},
        {1, 1, "B", 0, "", "Sem pontos", "", ""},
    };
    // Reopening replaces the tables, so scoring must be wired to pont again.
    reabreCom(regs);
    usaPontuacao();
    examinador(12, "AB");
    ASSERT_TRUE(base().oPonEx->lChkRegsEx(NCANDSIS, 12));
    poeEx(12, "A", 50.0, 50.0);
    ASSERT_TRUE(base().oPonItem->lChkRegs(NCANDSIS));
    ASSERT_GT(novoRex(com("A", "-1", 1, "Rotinas bem documentadas."_w, 0)), 0);
    const std::vector<std::string> got = linhas(geraRex());
    // B has a maximum of 0 and no score, which gives "  0.0" and "---". The grand total is 30/60 =
    // 50.0%.
    const std::vector<std::string> want = {
        "",
        tab("A Processos", " 60.0", "50%", " 30.0"),
        "",
        tab("B Sem pontos", "  0.0", "---", "  0.0"),
        "",
        tab("Total Geral:", "  60", " 50.0%", " 30.0"),
        "",
        "",
        "COMENTÁRIOS"_w,
        "",
        "A Processos",
        "",
        "A-1 Rotinas",
        "",
        "Pontos Fortes",
        "  ++ Rotinas bem documentadas.",
    };
    ASSERT_GE(got.size(), 10 + want.size());
    EXPECT_EQ(std::vector<std::string>(got.begin() + 10, got.end()), want);
}

TEST_F(TextoExportTest, ZeroMaximaWriteTheBlankPercentage) {
    notas();
    OPARMSIS->lEditaPtMax = true; // the maxima of this evaluation are its own
    for (const char* item : {"1.1", "1.2", "8.1"})
        base().oPonItem->nPontosMax(NCANDSIS, item, 0.0);
    const std::vector<std::string> got = linhas(geraRex());
    ASSERT_GT(got.size(), 20u);
    // The item keeps its own percentage, but 0 × 72.5% gives 0 points. A total over a zero maximum
    // prints "------" in place of a percentage.
    EXPECT_EQ(got[12], tab("1.1 Governança"_w, "  0.0", "72.5%", "  0.0"));
    EXPECT_EQ(got[14], tab("Total:", "   0", "------", "  0.0"));
    EXPECT_EQ(got[20], tab("Total Geral:", "   0", "------", "  0.0"));
}

TEST_F(TextoExportTest, StatisticsBlockOfTheResultsItem) {
    notas();
    comentariosRex();
    // Without a statistics report nothing is written (the golden file above); with one:
    ScoringServices s;
    s.lehDetPonEstatRo = [](const Value& d) { return d.isArray(); };
    // As the expected tail shows, an empty label writes nothing and a label "\r" writes an empty
    // line. Each other label is followed by its value, and a blank line separates the block from
    // the last comment.
    s.relEstatRo = [](const Value&, std::vector<std::string>& l, std::vector<std::string>& v) {
        l = {"Estatísticas de indicadores de Nível:"_w, "", "    IECN", "\r", "    IEARN"};
        v = {"", "", "  3", "", "12"};
    };
    installScoringServices(s);
    const std::vector<std::string> got = linhas(geraRex());
    const std::vector<std::string> fim = {
        "  -- Receita sem meta definida há três anos."_w,
        "",
        "Estatísticas de indicadores de Nível:"_w,
        "    IECN" + std::string(74, ' ') + "  3",
        "",
        "    IEARN" + std::string(73, ' ') + "12",
    };
    ASSERT_GE(got.size(), fim.size());
    EXPECT_EQ(std::vector<std::string>(got.end() - static_cast<long>(fim.size()), got.end()), fim);
    // Only the detection installed: a results detail without its report writes nothing.
    s.relEstatRo = nullptr;
    installScoringServices(s);
    EXPECT_EQ(linhas(geraRex()).back(), "  -- Receita sem meta definida há três anos."_w);
}

// --- the team's report
// -----------------------------------------------------------------------------

TEST_F(TextoExportTest, TeamReportBeforeAnyConsensusShowsTheMeans) {
    notas();
    comentariosRa();
    conclusoes();
    // With sub-items enabled, the table below still has no topic lines, because no consensus
    // exists yet.
    pont.tipo = 2;
    pont.sub = true; // no sub-item lines before a consensus
    // Stage 0 shows the examiners' means. For 1.1, 30 × 76.5% = 22.95 gives 23.0; for 8.1, 50 ×
    // 69.5% = 34.75 gives 34.8. The totals are 23.0/50 = 46.0%, 34.8/50 = 69.6% and 57.8/100 =
    // 57.8%.
    const std::string want = junta({
        "",
        "Relatório de Avaliação - Etapa "_w,
        "Candidata Empresa Modelo S.A.",
        "",
        "",
        "QUADRO-RESUMO DAS PONTUAÇÕES MÉDIAS"_w,
        "",
        kCabecalhoQuadro[0],
        kCabecalhoQuadro[1],
        "",
        "1 Liderança"_w,
        tab("1.1 Governança"_w, " 30.0", " 76.5%", " 23.0"),
        // Examiner 12 did not score 1.2: no mean.
        tab("1.2 Texto do item 1.2", " 20.0", "------", "  0.0"),
        tab("Total:", "  50", " 46.0%", " 23.0"),
        "",
        "8 Resultados",
        tab("8.1 Resultados econômicos"_w, " 50.0", " 69.5%", " 34.8"),
        tab("Total:", "  50", " 69.6%", " 34.8"),
        "",
        tab("Total Geral:", " 100", " 57.8%", " 57.8"),
        "",
        "",
        "CONCLUSÃO GERAL"_w,
        "",
        "Organização madura.\r\nBoa evolução."_w,
        "",
        "",
        "",
        "COMENTÁRIOS"_w,
        "",
        "1 Liderança"_w,
        "",
        "1.1 Governança"_w,
        "",
        "1.1-1 Valores",
        "",
        "Pontos Fortes",
        "",
        "[PG] Req A",
        "  ++ Valores divulgados a todos.",
        "     PV: Entrevista com a direção."_w,
        "",
        "1.1-2 Riscos",
        "",
        "Oportunidades para Melhoria",
        "",
        "[PG] Req C",
        "   - Gestão de riscos ainda informal."_w,
        "",
        "8 Resultados",
        "",
        "8.1 Resultados econômicos"_w,
        "",
        "8.1-2 Lucro",
        "",
        "Pontos Fortes",
        "   + Lucro crescente há cinco anos."_w,
    });
    // Team comments carry no examiner initials, and the ignored comment saved with nulo does not
    // appear.
    mesmas(raTexto(), want);
}

TEST_F(TextoExportTest, TeamReportAfterTheVisitWithConclusionsAndPointCounts) {
    notas();
    comentariosRa();
    conclusoes();
    // Conclusions per criterion need this switch and the visit tables before the PV counts can
    // appear.
    OPARMSIS->lConCrit = true;
    criaTabelasVisita(base(), folder(), kEx);
    pontoVisita(12, "1.1-1", 1);
    pontoVisita(12, "1.1-2", 2);
    pontoVisita(34, "1.2", 3);
    pontoVisita(34, "8.1-1", 1);
    pontoVisita(34, "8.1-2", 0);
    // With both PERCC1 and PERCC2 filled, the stage is 2 and the PERCC2 values are printed. For
    // example, 1.1 at 80% gives 24.0, and the criterion-1 total is 31.0/50 = 62.0%.
    consenso("PERCC1", 75.0, 35.0, 70.0);
    consenso("PERCC2", 80.0, 35.0, 70.0);
    // Only 1.1 gets a consensus detail, so its topics show 80%, while 8.1's topics show "---".
    poeItem("1.1", {{"DETPONC2", Value(std::string("{80,80}"))}});
    pont.tipo = 2;
    pont.sub = true;
    const std::string pv = "Pontos de Verificação "_w;
    const std::vector<std::string> want = {
        "",
        "Relatório de Avaliação - Etapa "_w,
        "Candidata Empresa Modelo S.A.",
        "",
        "",
        "QUADRO-RESUMO DAS PONTUAÇÕES DE CONSENSO PÓS-VISITA"_w,
        "",
        kCabecalhoQuadro[0],
        kCabecalhoQuadro[1],
        "",
        "1 Liderança"_w,
        "",
        tab("1.1 Governança"_w, " 30.0", "80%", " 24.0"),
        tab("1.1-1 Valores", "", "80%", ""),
        tab("1.1-2 Riscos", "", "80%", ""),
        "",
        tab("1.2 Texto do item 1.2", " 20.0", "35%", "  7.0"),
        "",
        tab("Total:", "  50", " 62.0%", " 31.0"),
        "",
        "8 Resultados",
        "",
        tab("8.1 Resultados econômicos"_w, " 50.0", "70%", " 35.0"),
        tab("8.1-1 Receita", "", "---", ""),
        tab("8.1-2 Lucro", "", "---", ""),
        "",
        tab("Total:", "  50", " 70.0%", " 35.0"),
        "",
        tab("Total Geral:", " 100", " 66.0%", " 66.0"),
        "",
        "",
        "CONCLUSÃO GERAL"_w,
        "",
        "Organização madura."_w,
        "Boa evolução."_w,
        "",
        "",
        "",
        "CONCLUSÕES POR CRITÉRIO"_w,
        "",
        "1 Liderança"_w,
        "",
        "Liderança atuante."_w,
        "",
        "Total de Pontos de Verificação levantados durante a visita:    3"_w,
        pv + "melhores que o RG" + std::string(19, ' ') + ":    1",
        pv + "equivalentes ao RG" + std::string(18, ' ') + ":    1",
        pv + "inferiores ao RG" + std::string(20, ' ') + ":    1",
        "",
        "8 Resultados",
        "",
        "Resultados bons.",
        "",
        "Total de Pontos de Verificação levantados durante a visita:    2   **** EXISTEM PVs ABERTOS! ****"_w,
        pv + "melhores que o RG" + std::string(19, ' ') + ":    1",
        pv + "equivalentes ao RG" + std::string(18, ' ') + ":    0",
        pv + "inferiores ao RG" + std::string(20, ' ') + ":    0",
        "",
        "",
        "",
        "COMENTÁRIOS"_w,
    };
    // Only the part up to the comments heading is compared here. The comments are checked below by
    // search.
    const std::vector<std::string> got = linhas(raTexto());
    ASSERT_GE(got.size(), want.size());
    const std::vector<std::string> inicio(got.begin(),
                                          got.begin() + static_cast<long>(want.size()));
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(inicio[i], want[i]) << "line " << i + 1;
    // The ignored comment is absent; the others are there.
    const std::string all = raTexto();
    EXPECT_EQ(all.find("descartado"), std::string::npos);
    EXPECT_NE(all.find("Lucro crescente"), std::string::npos);
}

TEST_F(TextoExportTest, StageOfTheTeamReport) {
    notas();
    // No consensus field is filled yet, so the stage is 0.
    EXPECT_EQ(nEtapaRATexto(NCANDSIS), 0);
    consenso("PERCC1", 75.0, 35.0, 70.0);
    EXPECT_EQ(nEtapaRATexto(NCANDSIS), 1);
    // Index 5 is the table heading, because the team report has no examiner line.
    EXPECT_EQ(linhas(raTexto())[5], "QUADRO-RESUMO DAS PONTUAÇÕES DE CONSENSO"_w);
    // Stage 1: no PV counts even with conclusions per criterion.
    conclusoes();
    OPARMSIS->lConCrit = true;
    criaTabelasVisita(base(), folder(), kEx);
    pontoVisita(12, "1.1-1", 1);
    const std::string t = raTexto();
    EXPECT_NE(t.find("CONCLUSÕES POR CRITÉRIO"_w), std::string::npos);
    // At stage 1 the criterion conclusions are written, but the PV counts are not.
    EXPECT_EQ(t.find("Total de Pontos"), std::string::npos);
    consenso("PERCC2", 75.0, 35.0, 70.0);
    EXPECT_EQ(nEtapaRATexto(NCANDSIS), 2);
    EXPECT_NE(raTexto().find("Total de Pontos"), std::string::npos);
    // The final stage, with the technical revision: its own percentages, the post-visit heading.
    OPARMSIS->lRevTecnica = true;
    consenso("PERCC3", 90.0, 35.0, 70.0);
    EXPECT_EQ(nEtapaRATexto(NCANDSIS), 3);
    const std::vector<std::string> l = linhas(raTexto());
    EXPECT_EQ(l[5], "QUADRO-RESUMO DAS PONTUAÇÕES DE CONSENSO PÓS-VISITA"_w);
    // The stage-3 percentage of 90% gives 30 × 0.9 = 27.0. With the defaults of pont, no blank
    // line follows the criterion heading, so the item is at index 11.
    EXPECT_EQ(l[11], tab("1.1 Governança"_w, " 30.0", "90%", " 27.0"));
}

#ifndef _WIN32
// Another copy rewrites the team comments and adds new ones while this one exports the team's
// report again and again: every exported comment is one whole text, the old or the new.
TEST_F(TextoExportTest, AnotherCopySavingCommentsMeanwhile) {
    notas();
    auto velho = [](int i) {
        return "Texto antigo do comentário número "_w + std::to_string(i) + ".";
    };
    auto novo = [](int i) {
        return "Texto novo, bem mais longo, que substitui o do comentário número "_w +
               std::to_string(i) + " por inteiro.";
    };
    std::vector<std::string> codes;
    // Twenty comments exist before the child starts. The child addresses comment i as record i+1.
    for (int i = 0; i < 20; ++i)
        codes.push_back(novoRa("1.1", "-1", 1, velho(i), 1));
    const auto started = dir_.path() / "started";
    // The child runs in its own process with its own copy of the data. It writes the "started"
    // file only after that copy is open, and the parent waits for that file before exporting.
    const pid_t child = spawn([&] {
        Copia c(folder(), kEx);
        writeFileBytes(started, "1");
        const int area = c.base.oComRa->nAbre();
        bool ok = true;
        // Each of the 3 rounds rewrites all 20 comments (new text, then old, then new) and appends
        // 20 more texts numbered 100 to 119. That makes 60 appended comments in all.
        for (int round = 0; round < 3 && ok; ++round)
            for (int i = 0; i < 20 && ok; ++i) {
                std::string code = codes[static_cast<std::size_t>(i)];
                std::string group;
                long rec = i + 1;
                int field = 0;
                bool written = false;
                ok = c.base.oComRa->lValidaGrava(
                    code, group, "", "", com("1.1", "-1", 1, round % 2 ? velho(i) : novo(i)), false,
                    area, rec, field, true, true, false, written);
                std::string outro, g2;
                long r0 = 0;
                ok = ok && c.base.oComRa->lValidaGrava(outro, g2, "", "",
                                                       com("1.1", "-1", 1, novo(100 + i)), false,
                                                       area, r0, field, true, true, false, written);
            }
        c.base.oComRa->lFecha(area);
        return ok;
    });
    waitForFile(started);
    // Every whole text that any save could leave is collected here. A torn mix of two texts would
    // not be in the set.
    std::set<std::string> inteiros;
    for (int i = 0; i < 20; ++i) {
        inteiros.insert(velho(i));
        inteiros.insert(novo(i));
    }
    for (int i = 100; i < 120; ++i)
        inteiros.insert(novo(i));
    for (int vez = 0; vez < 10; ++vez) {
        for (const std::string& l : linhas(raTexto())) {
            // Only lines that start with "  ++ " are checked. rfind with position 0 tests for that
            // prefix.
            if (l.rfind("  ++ ", 0) != 0) continue;
            const std::string texto = l.substr(5);
            // A record the other copy has appended but not yet filled reads blank; a text is
            // never half of one and half of another.
            if (texto.find_first_not_of(' ') == std::string::npos) continue;
            EXPECT_TRUE(inteiros.count(texto)) << texto;
        }
    }
    // The child's exit status carries the ok flag of all its saves.
    ASSERT_TRUE(succeeded(child));
    // Once the other copy is done, every comment is exported: 20 rewritten and 60 new.
    int n = 0;
    for (const std::string& l : linhas(raTexto()))
        n += l.rfind("  ++ ", 0) == 0;
    // 20 rewritten plus 3 × 20 appended gives 80.
    EXPECT_EQ(n, 80);
}
#endif

// --- a failing disk
// --------------------------------------------------------------------------------

TEST_F(TextoExportTest, FullDiskIsAFailedExport) {
    notas();
    comentariosRex();
    const std::string path = folder() + "/rex.txt";
    auto exporta = [&] {
        const FileHandle f = fileCreate(path);
        EXPECT_GE(f, 0);
        // The result is set inside the block below and read only after the handle is closed.
        bool ok;
        {
            // The block ends the sink before fileClose closes the handle it writes through.
            SaidaTexto s(f);
            ok = LGERAREXTEXTO(s, NCANDSIS, 12, "Empresa", "Nome AB", false);
        }
        fileClose(f);
        return ok;
    };
    long operacoes = 0;
    {
        FileFaults conta;
        ASSERT_TRUE(exporta());
        // The operation count of one whole good export decides which operation the next run fails.
        operacoes = conta.count();
    }
    // The last operation is the write of the lines: the disk is full there.
    FileFaults cheio(operacoes, FileFaults::Kind::DiskFull);
    EXPECT_FALSE(exporta());
    EXPECT_TRUE(cheio.fired());
}

TEST_F(TextoExportTest, FileSinkWritesTheSameBytes) {
    notas();
    comentariosRex();
    const std::string path = folder() + "/rex.txt";
    const FileHandle f = fileCreate(path);
    ASSERT_GE(f, 0);
    {
        SaidaTexto s(f);
        ASSERT_TRUE(LGERAREXTEXTO(s, NCANDSIS, 12, "Empresa Modelo S.A.  ", "Nome AB", false));
    }
    fileClose(f);
    // The file sink must produce the same bytes as the string sink of geraRex.
    EXPECT_EQ(readFileBytes(toPath(path)), geraRex());
}

// --- the two exports through the entry table ---------------------------------------------------

class ExportacaoTest : public TextoExportTest {
protected:
    void SetUp() override {
        TextoExportTest::SetUp();
        // Settings go to an in-memory table, so the remembered file names can be read back from
        // configTab.
        installSettingsTables(tables);
        Entradas& e = entradas();
        e.REXTEXTO = [] { REXTEXTO(); };
        e.RATEXTO = [] { RATEXTO(); };
        ShellServices s;
        // The gate returns true, which blocks the action, only for the activity stored in
        // bloqueada. 1500 is the individual export and 1510 the team export.
        s.updateGate = [this](int activity) { return bloqueada == activity; };
        installShellServices(s);
        // The dialog records its title, runs the test hook while the export is in progress, and
        // returns caminho. An empty caminho would cancel.
        setFileDialogRunner([this](const FileDialogRequest& r, std::string& chosen) {
            titulos.push_back(r.title);
            if (aoEscolher) aoEscolher();
            chosen = caminho;
            return !caminho.empty();
        });
        caminho = folder() + "/exportado.txt";
        // The finished file is opened as the desktop would: here by an opener that only
        // leaves, so no real program of the machine starts under the tests.
        const std::filesystem::path bin = dir_.path() / "bin";
        std::filesystem::create_directories(bin);
        const std::filesystem::path opener = bin / "xdg-open";
        ASSERT_TRUE(writeFileBytes(opener, "#!/bin/sh\nexit 0\n"));
        std::filesystem::permissions(opener, std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add);
        // The stub opener comes first on PATH, and the XDG variables point at a folder that does
        // not exist.
        ambiente.emplace_back(
            std::make_unique<Environment>("PATH", bin.string() + ":/usr/bin:/bin"));
        for (const char* v :
             {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
            ambiente.emplace_back(
                std::make_unique<Environment>(v, (dir_.path() / "nada").string()));
    }
    void TearDown() override {
        // The environment overrides are released first, then the hooks that SetUp installed, then
        // the base fixture.
        ambiente.clear();
        setFileDialogRunner({});
        installShellServices({});
        entradas().REXTEXTO = nullptr;
        entradas().RATEXTO = nullptr;
        installSettingsTables(nullptr);
        TextoExportTest::TearDown();
    }
    // The messages shown, without the wait window's.
    std::vector<Mensagem> avisos() const {
        std::vector<Mensagem> out;
        for (const auto& m : messages_)
            if (m.tipo != Mensagem::Tipo::Aguarde) out.push_back(m);
        return out;
    }
    std::vector<std::string> textos() const {
        std::vector<std::string> out;
        for (const auto& m : avisos())
            out.push_back(m.texto);
        return out;
    }
    std::shared_ptr<SettingsTablesMemoria> tables = std::make_shared<SettingsTablesMemoria>();
    int bloqueada = 0;
    std::string caminho;
    std::vector<std::string> titulos;
    std::function<void()> aoEscolher;
    std::vector<std::unique_ptr<Environment>> ambiente;
};

TEST_F(ExportacaoTest, BlockedActivityStopsBeforeTheNotice) {
    bloqueada = 1500;
    aciona(1500, entradas().REXTEXTO);
    // A blocked activity shows no notice and no file dialog.
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(titulos.empty());
    bloqueada = 1510;
    aciona(1510, entradas().RATEXTO);
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(titulos.empty());
}

TEST_F(ExportacaoTest, IndividualReportWrittenToTheChosenFile) {
    notas();
    comentariosRex();
    NEXSIS = 12;
    aciona(1500, entradas().REXTEXTO);
    ASSERT_EQ(avisos().size(), 1u);
    EXPECT_EQ(
        avisos()[0].texto,
        "Esta função grava o conteúdo dos Formulários 1 e 2 em um arquivo texto que pode ser "
        "aberto por qualquer editor de textos.\r\rCuidado com o sigilo de sua avaliação, pois "
        "os dados gravados no arquivo texto não estarão protegidos pela criptografia do "
        "Vorlane."_w);
    ASSERT_EQ(titulos, std::vector<std::string>{toUtf8("Gravação de REX em formato texto"_w)});
    // The chosen path is remembered under the individual report's key.
    EXPECT_EQ(tables->configTab.valores.at("UltArqREXtexto"), Value(caminho));
    const std::string bytes = readFileBytes(toPath(caminho));
    EXPECT_EQ(bytes, geraRex(12, "Nome AB"));
    // Every line ends in CRLF: no CR or LF alone.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << i;
        }
        if (bytes[i] == '\n') {
            EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << i;
        }
    }
    // The stored name without the blanks that pad it.
    EXPECT_EQ(linhas(bytes).at(3), "Examinador 00012 Nome AB");
    EXPECT_FALSE(lExportandoTexto());
}

TEST_F(ExportacaoTest, TeamNoticeNamesForm7OnlyWithConclusionsPerCriterion) {
    notas();
    // The notice names Form 7 only when conclusions per criterion are on. Each pass clears the
    // messages, so index 0 is this run's notice.
    for (const bool conCrit : {false, true}) {
        OPARMSIS->lConCrit = conCrit;
        messages_.clear();
        aciona(1510, entradas().RATEXTO);
        ASSERT_FALSE(messages_.empty());
        EXPECT_EQ(messages_[0].texto.rfind(
                      conCrit ? "Esta função grava o conteúdo dos Formulários 5x, 6, 7 e 8 em"_w
                              : "Esta função grava o conteúdo dos Formulários 5x, 6 e 8 em"_w,
                      0),
                  0u);
    }
    EXPECT_EQ(titulos.back(), toUtf8("Gravação de RA em formato texto"_w));
    EXPECT_EQ(tables->configTab.valores.at("UltArqRAtexto"), Value(caminho));
    // The file starts with the CRLF of the empty first line, then the stage-0 title.
    EXPECT_EQ(readFileBytes(toPath(caminho)).rfind("\r\nRelatório de Avaliação - Etapa \r\n"_w, 0),
              0u);
}

TEST_F(ExportacaoTest, ASecondExportAndTheClosingWaitWhileOneRuns) {
    notas();
    bool dentro = false;
    // The hook runs while the first export waits for its file choice. Closing is refused, and both
    // entries refuse without opening a second dialog.
    aoEscolher = [&] {
        dentro = lExportandoTexto();
        EXPECT_FALSE(lPodeFecharExportacaoTexto());
        const std::size_t antes = avisos().size();
        REXTEXTO(); // refused: no second notice, no second file choice
        RATEXTO();
        EXPECT_EQ(avisos().size(), antes + 2);
    };
    NEXSIS = 12;
    REXTEXTO();
    EXPECT_TRUE(dentro);
    EXPECT_EQ(titulos.size(), 1u);
    const auto t = textos();
    // One notice, plus one wait message from the closing check, plus two from the refused entries,
    // makes 4.
    ASSERT_EQ(t.size(), 4u);
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(t[i], "Aguarde o fim da exportação para texto em andamento."_w);
    EXPECT_FALSE(lExportandoTexto());
    EXPECT_TRUE(lPodeFecharExportacaoTexto());
}

TEST_F(ExportacaoTest, FullDiskLeavesNoFile) {
    notas();
    comentariosRex();
    NEXSIS = 12;
    long operacoes = 0;
    {
        FileFaults conta; // counts the file operations of a whole export
        REXTEXTO();
        operacoes = conta.count();
    }
    // The first run leaves the file at the chosen path, so the next check can see the failed run
    // remove it.
    ASSERT_TRUE(std::filesystem::exists(toPath(caminho)));
    ASSERT_GT(operacoes, 0);
    messages_.clear();
    // The last operation is the write of the lines: the disk is full there.
    FileFaults cheio(operacoes, FileFaults::Kind::DiskFull);
    REXTEXTO();
    EXPECT_TRUE(cheio.fired());
    EXPECT_FALSE(std::filesystem::exists(toPath(caminho)));
    const auto m = avisos();
    // The notice and then the alert. The failed export leaves no partial file behind.
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1].tipo, Mensagem::Tipo::Alerta);
    EXPECT_NE(m[1].texto.find("Não foi possível gravar o arquivo texto"_w), std::string::npos);
}

} // namespace
} // namespace vorlap::test
