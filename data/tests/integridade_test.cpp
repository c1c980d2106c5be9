// The integrity pass without windows: the steps in order with their names, the gauge, the
// records and indexes afterwards, the date of the pass, failures reported and keeping the pass
// due, re-entry, and index files built under a passing name.

#include "data/criterios/terminologia.h"
#include "platform/table/cutmarks.h"
#include "platform/table/tablejournal.h"
#include "support/files.h"
#include "support/qtext.h"
#include "testsupport/data/datafixture.h"
#include "testsupport/data/integridadefixture.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlap::test {

// What the pass showed.
class ProgressoGravado : public PROGRESSOINTEG {
public:
    int total = -1;
    int posicao = 0;
    std::vector<std::string> textos;
    void Total(int steps) override { total = steps; }
    void Texto(const std::string& text) override { textos.push_back(text); }
    void Avanca() override { ++posicao; }
};

using Tabelas = std::map<std::string, std::vector<std::vector<std::string>>>;

inline Tabelas fotografa(AvaliacaoInteg& av) {
    Tabelas t;
    for (auto& [nome, tab] : av.tabelas())
        t[nome] = vivos(*tab);
    return t;
}

// Records reachable through each declared order of the table.
inline std::vector<long> porIndice(SHAREDDBF& t) {
    std::vector<long> out;
    const int area = t.nAbre(false, true);
    if (area == 0) return {-1};
    table::WorkArea* a = table::area(area);
    for (int o = 1; o <= static_cast<int>(t.acNomeNtx.size()); ++o) {
        a->setOrder(o);
        long n = 0;
        for (a->goTop(); !a->eof(); a->skip(1))
            ++n;
        out.push_back(n);
    }
    t.lFecha(area);
    return out;
}

inline long deletados(SHAREDDBF& t) {
    AreaTeste a(t.cArqTabela(), false, true);
    if (a.n == 0) return -1;
    long n = 0;
    for (long r = 1; r <= a->recCount(); ++r)
        if (a->goTo(r) && a->deleted()) ++n;
    return n;
}

class IntegridadeTest : public DataTest {
protected:
    std::unique_ptr<AvaliacaoInteg> abre(int type, bool extras = false, bool seed = true) {
        auto av = std::make_unique<AvaliacaoInteg>(folder(), type, extras);
        if (seed) {
            int salt = 0;
            for (auto& [nome, tab] : av->tabelas()) {
                if (nome == "oPosJan" || nome == "oPosBrw") {
                    EXPECT_TRUE(static_cast<CONFIGDBF*>(tab)->NovoValor("A", "um"));
                    EXPECT_TRUE(static_cast<CONFIGDBF*>(tab)->NovoValor("B", "dois"));
                    continue;
                }
                EXPECT_TRUE(semeia(*tab, ++salt)) << nome;
                EXPECT_TRUE(tab->lReindexa()) << nome;
            }
            EXPECT_TRUE(av->base.oCtrl->NovoValor("DTINTEG", Date::fromYmd(2001, 2, 3)));
        }
        return av;
    }
    static RESULTADOINTEG passa(AvaliacaoInteg& av, ProgressoGravado& p) {
        return av.base.IntegCont(p, {"Conjunto mínimo de dados da Avaliação"_w},
                                 {[] { return true; }});
    }
};

TEST_F(IntegridadeTest, Type4001RunsEveryStepInOrderAndLeavesNoDeletedRecord) {
    auto av = abre(4001);
    const Tabelas antes = fotografa(*av);
    ProgressoGravado p;
    const RESULTADOINTEG r = passa(*av, p);
    EXPECT_TRUE(r.lRodou);
    EXPECT_TRUE(r.acFalhas.empty());
    EXPECT_EQ(p.total, 40);
    EXPECT_EQ(p.posicao, 40);
    const std::string rex = OPARMSIS->cIniREX, ra = OPARMSIS->cIniRA, ex = OPARMSIS->cNomeEX,
                      rg = OPARMSIS->cIniRG, sr = OPARMSIS->cNomeEXSR;
    const std::vector<std::string> esperados = {
        "Verificando: Cadastro de " + CTRADUZTOKEN("Examinadores"),
        "Verificando: Conjunto de teste",
        "Verificando: Comentários do "_w + rex,
        "Verificando: Comentários individuais depurados"_w,
        "Verificando: Comentários do "_w + ra,
        "Verificando: Conclusão Geral"_w,
        "Verificando: Introduções Gerais"_w,
        "Verificando: Pontuações do "_w + ex,
        "Verificando: Pontuações médias e de consenso"_w,
        "Verificando: Locais de visita",
        "Verificando: Contatos para entrevista",
        "Verificando: Pontos de Verificação"_w,
        "Verificando: Avaliação de Desempenho dos "_w + CTRADUZTOKEN("Examinadores"),
        "Verificando: Avaliação de Apresentação do "_w + rg,
        "Verificando: Avaliação de Desempenho de "_w + sr,
        "Verificando: Avaliação do Processo"_w,
        "Verificando: Configurações de janelas"_w,
        "Verificando: Configurações de tabelas"_w,
        "Verificando: Conjunto mínimo de dados da Avaliação"_w,
        "Verificação concluída"_w,
    };
    EXPECT_EQ(p.textos, esperados);
    EXPECT_FALSE(rex.empty());
    EXPECT_EQ(av->ponVer->chamadas, 1);
    EXPECT_TRUE(r.lDataGravada);
    EXPECT_EQ(av->base.oCtrl->uValor("DTINTEG"), Value(table::today()));
    EXPECT_TRUE(shown(Mensagem::Tipo::Alerta).empty());

    {
        // Memos kept byte for byte: the first live record's memo after the rebuild.
        AreaTeste a(av->base.oLocais->cArqTabela(), false, false);
        ASSERT_GT(a.n, 0);
        a->goTop();
        EXPECT_EQ(a->fieldGet("TEXTO").text(), std::string(600, 'l') + "v10_1_3 ação"_w);
    }
    Tabelas depois = fotografa(*av);
    // The scores gain a row per scored item for each examiner; every earlier row stays.
    const auto& ponEx = depois.at("oPonEx");
    for (const auto& row : antes.at("oPonEx"))
        EXPECT_NE(std::find(ponEx.begin(), ponEx.end(), row), ponEx.end());
    EXPECT_GT(ponEx.size(), antes.at("oPonEx").size());
    Tabelas semPonEx = depois;
    semPonEx["oPonEx"] = antes.at("oPonEx");
    EXPECT_EQ(semPonEx, antes);
    const std::set<std::string> soIndices = {"oCrit",   "oAEXperg", "oARGperg", "oASRperg",
                                             "oAPperg", "oPosJan",  "oPosBrw"};
    for (auto& [nome, tab] : av->tabelas()) {
        if (nome == "oPosJan" || nome == "oPosBrw") continue;
        const long vivosN = static_cast<long>(depois.at(nome).size());
        if (nome == "oPonEx") continue; // its indexes are conditional
        EXPECT_EQ(deletados(*tab), soIndices.count(nome) ? 1 : 0) << nome;
        for (const long n : porIndice(*tab))
            EXPECT_EQ(n, vivosN) << nome;
    }
    // After the pass every declared index agrees with its table entry for entry.
    EXPECT_EQ(indicesDivergentes(av->base), "");
}

TEST_F(IntegridadeTest, Type4003AddsTheConclusionsPerCriterion) {
    auto av = abre(4003);
    ProgressoGravado p;
    const RESULTADOINTEG r = passa(*av, p);
    EXPECT_TRUE(r.acFalhas.empty());
    EXPECT_EQ(p.total, 42);
    EXPECT_EQ(p.posicao, 42);
    ASSERT_GT(p.textos.size(), 6u);
    EXPECT_EQ(p.textos[5], "Verificando: Conclusões por "_w + CTRADUZTOKEN("criterio"));
    EXPECT_EQ(deletados(*av->base.oConCrit), 0);
    EXPECT_EQ(NTOTALINTEG(av->base, 1), 42);
}

TEST_F(IntegridadeTest, HistoryAndPracticesWhenPresent) {
    auto av = abre(4001, true);
    ProgressoGravado p;
    const RESULTADOINTEG r = passa(*av, p);
    EXPECT_TRUE(r.acFalhas.empty());
    EXPECT_EQ(p.total, 44); // history 2, practices 1, their composition 1
    auto pos = [&](const std::string& t) {
        return std::find(p.textos.begin(), p.textos.end(), "Verificando: " + t) - p.textos.begin();
    };
    EXPECT_EQ(pos("Histórico de discussões de consenso remoto"_w),
              pos("Pontuações médias e de consenso"_w) + 1);
    EXPECT_EQ(pos("Práticas"_w), pos("Pontos de Verificação"_w) + 1);
    EXPECT_EQ(pos("Composição de Práticas"_w), pos("Práticas"_w) + 1);
    EXPECT_EQ(deletados(*av->base.oHistDisc), 0);
    EXPECT_EQ(deletados(*av->base.oPrat), 1); // only reindexed
    EXPECT_EQ(deletados(*av->base.oReqPrat), 1);
}

TEST_F(IntegridadeTest, WithoutExaminersTheScoresTakeTwoSteps) {
    auto av = abre(4001);
    av->base.oExam->Fim();
    av->base.oExam.reset();
    ProgressoGravado p;
    passa(*av, p);
    EXPECT_EQ(p.total, 40 - 2 - 1);
    EXPECT_EQ(p.posicao, p.total);
}

TEST_F(IntegridadeTest, ATableHeldElsewhereIsReportedAndThePassStaysDue) {
    auto av = abre(4001);
    const Tabelas antes = fotografa(*av);
    const int held = av->base.oLocais->nAbre();
    ASSERT_GT(held, 0);
    av->ponVer->chk = false;
    ProgressoGravado p;
    const RESULTADOINTEG r = passa(*av, p);
    EXPECT_EQ(p.posicao, 40); // the gauge ends full all the same
    EXPECT_EQ(r.acFalhas,
              (std::vector<std::string>{"Locais de visita", "Pontos de Verificação"_w}));
    EXPECT_FALSE(r.lDataGravada);
    EXPECT_EQ(av->base.oCtrl->uValor("DTINTEG"), Value(Date::fromYmd(2001, 2, 3)));
    EXPECT_EQ(shown(Mensagem::Tipo::Alerta),
              std::vector<std::string>{
                  "Não foi possível verificar: Locais de visita, Pontos de Verificação."_w +
                  "\r\rFeche o programa nos outros computadores que usam esta avaliação e "
                  "repita a verificação."_w});
    av->base.oLocais->lFecha(held);
    EXPECT_EQ(deletados(*av->base.oLocais), 1); // kept as it was
    EXPECT_EQ(deletados(*av->base.oCargos), 0); // the others rebuilt
    Tabelas depois = fotografa(*av);
    depois["oPonEx"] = antes.at("oPonEx"); // gains the examiners' score rows
    EXPECT_EQ(depois, antes);
}

TEST_F(IntegridadeTest, ReferenceTablesHeldElsewhereDoNotKeepThePassDue) {
    auto av = abre(4001);
    const int held = av->base.oCrit->nAbre();
    ASSERT_GT(held, 0);
    ProgressoGravado p;
    const RESULTADOINTEG r = passa(*av, p);
    EXPECT_EQ(r.acFalhas, std::vector<std::string>{"Conjunto de teste"});
    EXPECT_TRUE(r.lDataGravada);
    EXPECT_EQ(av->base.oCtrl->uValor("DTINTEG"), Value(table::today()));
    EXPECT_EQ(shown(Mensagem::Tipo::Alerta).size(), 1u);
    av->base.oCrit->lFecha(held);
}

TEST_F(IntegridadeTest, AFailedExtraStepIsReported) {
    auto av = abre(4001);
    ProgressoGravado p;
    const RESULTADOINTEG r =
        av->base.IntegCont(p, {"Um", "Dois"}, {[] { return false; }, [] { return true; }});
    EXPECT_EQ(p.total, 41);
    EXPECT_EQ(r.acFalhas, std::vector<std::string>{"Um"});
    EXPECT_FALSE(r.lDataGravada);
}

TEST_F(IntegridadeTest, TwicePassEqualsOnceAndNoReentry) {
    auto av = abre(4003);
    ProgressoGravado p1;
    RESULTADOINTEG dentro;
    av->base.IntegCont(p1, {"X"}, {[&] {
                           ProgressoGravado q;
                           dentro = av->base.IntegCont(q, {}, {});
                           return LINTEGRODANDO();
                       }});
    EXPECT_FALSE(dentro.lRodou);
    EXPECT_FALSE(LINTEGRODANDO());
    const Tabelas uma = fotografa(*av);
    ProgressoGravado p2;
    EXPECT_TRUE(passa(*av, p2).acFalhas.empty());
    EXPECT_EQ(fotografa(*av), uma);
}

TEST_F(IntegridadeTest, WithoutWindowsIntegridadeRunsAtOnceOrAfterConfirmation) {
    auto av = abre(4001);
    // The sink answers "Sim".
    RESULTADOINTEG r = av->base.Integridade(true, {}, {});
    EXPECT_TRUE(r.lRodou);
    ASSERT_EQ(shown(Mensagem::Tipo::Confirmacao).size(), 1u);
    EXPECT_EQ(shown(Mensagem::Tipo::Confirmacao)[0],
              "Confirma verificação de integridade de dados?"_w);
    installMessageSink([this](const Mensagem& m) {
        messages_.push_back(m);
        return 2;
    });
    EXPECT_TRUE(av->base.oCtrl->NovoValor("DTINTEG", Date::fromYmd(2001, 2, 3)));
    r = av->base.Integridade(true, {}, {});
    EXPECT_FALSE(r.lRodou);
    EXPECT_EQ(av->base.oCtrl->uValor("DTINTEG"), Value(Date::fromYmd(2001, 2, 3)));
    r = av->base.Integridade(false, {}, {});
    EXPECT_TRUE(r.lRodou);
    EXPECT_EQ(shown(Mensagem::Tipo::Confirmacao).size(), 2u);
}

TEST_F(IntegridadeTest, AnIndexIsBuiltUnderAPassingNameAndALeftoverGoes) {
    auto av = abre(4001);
    SHAREDDBF& t = *av->base.oLocais;
    ASSERT_TRUE(t.lMataNtx());
    ASSERT_TRUE(writeFileBytes(toPath(file("Locais1.ntp")), "partial"));
    const int area = t.nAbre();
    ASSERT_GT(area, 0);
    t.lFecha(area);
    EXPECT_FALSE(exists("Locais1.ntp"));
    EXPECT_TRUE(exists("Locais1.ntx"));
    EXPECT_EQ(porIndice(t), (std::vector<long>{2, 2}));
}

namespace {

// A record that the table's header counts and that never reached the disk (a power cut after
// the header's write): its bytes are NUL. Added at the end of the table's file; false when the
// file could not be changed.
bool acrescentaRegistroNulo(const std::string& path) {
    std::string bytes = readFileBytes(toPath(path));
    if (bytes.size() < 32) return false;
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                        static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const std::size_t count = u16(4) | u16(6) << 16, header = u16(8), length = u16(10);
    bytes.resize(header + count * length); // the end-of-file byte goes
    bytes.append(length, '\0');
    const std::size_t now = count + 1;
    for (std::size_t i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<char>((now >> (8 * i)) & 0xFF);
    return writeFileBytes(toPath(path), bytes);
}

// Record r of the table's file, counted already, made NUL: it never reached the disk either.
bool anulaRegistro(const std::string& path, std::size_t r) {
    std::string bytes = readFileBytes(toPath(path));
    if (bytes.size() < 32) return false;
    const std::size_t header =
        static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    const std::size_t length =
        static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
    if (header + r * length > bytes.size()) return false;
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(header + (r - 1) * length), length,
                '\0');
    return writeFileBytes(toPath(path), bytes);
}

// The records of the table's file whose bytes are all NUL, and the count its header gives.
std::pair<long, long> nulosEContagem(const std::string& path) {
    const std::string bytes = readFileBytes(toPath(path));
    if (bytes.size() < 32) return {-1, -1};
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                        static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const std::size_t count = u16(4) | u16(6) << 16, header = u16(8), length = u16(10);
    long nulos = 0;
    for (std::size_t r = 0; r < count; ++r) {
        const std::size_t at = header + r * length;
        if (at + length > bytes.size() || bytes.find_first_not_of('\0', at) >= at + length) ++nulos;
    }
    return {nulos, static_cast<long>(count)};
}

} // namespace

// Every table of the pass with a record that never reached the disk: after the pass none
// holds it, as data or otherwise; every table counts its whole records only, and its live
// records are what they were.
TEST_F(IntegridadeTest, ARecordThatNeverReachedTheDiskIsNotKeptAsData) {
    auto av = abre(4001);
    const Tabelas antes = fotografa(*av);
    for (auto& [nome, tab] : av->tabelas())
        ASSERT_TRUE(acrescentaRegistroNulo(tab->cArqTabela())) << nome;
    // And one amid the others (where the deleted one stood).
    ASSERT_TRUE(anulaRegistro(av->base.oComRex->cArqTabela(), 2));
    ProgressoGravado p;
    EXPECT_TRUE(passa(*av, p).acFalhas.empty());
    Tabelas depois = fotografa(*av);
    for (auto& [nome, tab] : av->tabelas()) {
        const auto [nulos, n] = nulosEContagem(tab->cArqTabela());
        EXPECT_EQ(nulos, 0) << nome << ": a record of NUL bytes stayed";
        // Rebuilt by copy, the tables that are only reindexed too: each counts its live
        // records. (The scores gain a row per scored item for each examiner.)
        if (nome != "oPonEx") {
            EXPECT_EQ(n, static_cast<long>(antes.at(nome).size())) << nome;
        }
        const auto deZeros = [](const std::vector<std::string>& row) {
            return std::any_of(row.begin(), row.end(), [](const std::string& cell) {
                return cell.find("chr(0)") != std::string::npos;
            });
        };
        EXPECT_EQ(std::count_if(depois.at(nome).begin(), depois.at(nome).end(), deZeros), 0)
            << nome << ": records of zeros kept as data";
    }
    depois["oPonEx"] = antes.at("oPonEx");
    EXPECT_EQ(depois, antes);
}

// A rebuilt table read back by an independent xBase reader (Debian's XBase perl module): only
// the live records, not marked deleted, their memos whole.
TEST_F(IntegridadeTest, ARebuiltTableReadsBackInAnIndependentReader) {
    ASSERT_EQ(std::system("perl -MXBase -e 1 2>/dev/null"), 0)
        << "the XBase perl module (Debian package libdbd-xbase-perl) is missing";
    auto av = abre(4001);
    ProgressoGravado p;
    ASSERT_TRUE(passa(*av, p).acFalhas.empty());
    const std::string script = fromPath(fixturePath("data/tests/xbase_dump.pl"));
    std::string out;
    if (FILE* f = ::popen(
            ("perl '" + script + "' '" + file("Locais.dbf") + "' CODIGO TEXTO 2>&1").c_str(),
            "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            out.append(buffer, n);
        ::pclose(f);
    }
    auto unhex = [](const std::string& h) {
        std::string r;
        for (std::size_t i = 0; i + 1 < h.size(); i += 2)
            r += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
        return r;
    };
    std::vector<std::vector<std::string>> recs;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("REC|", 0) != 0) continue;
        std::vector<std::string> v;
        std::istringstream cells(line.substr(4));
        for (std::string c; std::getline(cells, c, '|');)
            v.push_back(unhex(c));
        recs.push_back(v);
    }
    ASSERT_EQ(recs.size(), 2u) << out;
    for (const auto& r : recs) {
        ASSERT_EQ(r.size(), 3u);
        EXPECT_EQ(r[0], "0");
    }
    EXPECT_EQ(recs[0][2], std::string(600, 'l') + "v10_1_3 ação"_w);
    EXPECT_EQ(recs[1][2], std::string(600, 'n') + "v10_3_3 ação"_w);
}

namespace {

// A copy of the program that appends to the table (a write period opened) and is killed with the
// table open; with `earlierBoot`, as a machine that stopped.
void escreveEMorre(const std::string& table, bool earlierBoot) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::optional<table::OtherBootScope> boot;
        if (earlierBoot)
            boot.emplace(table::BootId{0xB0, 0x07, 0x11, 0x22, 0xE2, 0x01, 0x02, 0x03, 0x04, 0x05,
                                       0x06, 0x07, 0x08, 0x09, 0x0A, 0x0F});
        table::selectArea(table::lowestFreeArea());
        if (!table::useTable(table, "MORRE")) ::_exit(2);
        // An append names the writer in the table's journal (a record taken back at once: the
        // pass drops it).
        table::WorkArea* w = table::currentArea();
        if (!w->appendBlank() || !w->deleteRecord() || !w->commit()) ::_exit(3);
        ::raise(SIGKILL);
        ::_exit(4);
    }
    const int status = waitForChild(child);
    EXPECT_TRUE(WIFSIGNALED(status)) << table;
}

} // namespace

// Copies of the program killed while they wrote three comment tables (one as a machine that
// stopped) leave their journals; the pass, which rebuilds each table under a new birth number,
// leaves none of them. A table another live copy writes is reported and keeps its journal,
// which goes when that copy's writing ends.
TEST_F(IntegridadeTest, ThePassLeavesNoJournalOfADeadWriter) {
    auto av = abre(4001);
    const std::string locais = av->base.oLocais->cArqTabela();
    const auto diario = [](const std::string& table) { return table::tableJournalName(table); };
    int gate[2];
    int back[2];
    ASSERT_EQ(::pipe(gate), 0);
    ASSERT_EQ(::pipe(back), 0);
    const pid_t outra = spawn([&] {
        table::selectArea(table::lowestFreeArea());
        if (!table::useTable(locais, "VIVA")) return false;
        table::WorkArea* w = table::currentArea();
        if (!w->appendBlank() || !w->deleteRecord() || !w->commit()) return false;
        w->unlockAll();
        char c = 'x';
        if (::write(back[1], &c, 1) != 1 || ::read(gate[0], &c, 1) != 1) return false;
        table::closeAllAreas();
        return true;
    });
    char c = 0;
    ASSERT_TRUE(readFromChild(back[0], &c, 1));
    const std::vector<std::string> mortas = {av->base.oComRex->cArqTabela(),
                                             av->base.oComDep->cArqTabela(),
                                             av->base.oComRa->cArqTabela()};
    for (const std::string& t : mortas) {
        escreveEMorre(t, &t == &mortas.back());
        ASSERT_TRUE(table::fileExists(diario(t))) << t;
    }
    ASSERT_TRUE(table::fileExists(diario(locais)));

    ProgressoGravado p;
    const RESULTADOINTEG r = passa(*av, p);
    EXPECT_NE(std::find(r.acFalhas.begin(), r.acFalhas.end(), "Locais de visita"),
              r.acFalhas.end());
    for (const std::string& t : mortas)
        EXPECT_FALSE(table::fileExists(diario(t))) << t;
    EXPECT_TRUE(table::fileExists(diario(locais)));

    ASSERT_EQ(::write(gate[1], &c, 1), 1);
    EXPECT_TRUE(succeeded(outra));
    EXPECT_FALSE(table::fileExists(diario(locais)));
    for (const int fd : {gate[0], gate[1], back[0], back[1]})
        ::close(fd);
}

} // namespace vorlap::test
