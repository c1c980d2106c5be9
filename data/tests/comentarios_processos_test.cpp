// Two program copies on one folder writing comments at the same moment.

#include "data/comentarios/comentario.h"
#include "data/textos/avcicrespdbf.h"
#include "data/visita/ponver.h"
#include "testsupport/data/comentarios_fixture.h"
#include "testsupport/faults.h"

#include <csignal>
#include <set>

namespace vorlap::test {
namespace {

using namespace dados;
using ProcessosComentariosTest = ComentariosTest;
using MesmoExaminador = ComentariosTest;

// Each copy saves n new comments as examiner 12, from the moment the file `go` exists.
bool salvaVarios(const std::string& folder, const std::filesystem::path& go, int n, bool team) {
    Copia c(folder, 12);
    waitForFile(go);
    COMENTARIO com;
    com.cItem = "1.1";
    com.cTopico = "-1";
    com.nPFOM = 1;
    com.nIndReq = 1;
    com.cTexto = "Comentário escrito ao mesmo tempo."_w;
    bool ok = true;
    if (team) {
        const int area = c.base.oComRa->nAbre();
        for (int i = 0; i < n && ok; ++i) {
            std::string code, group;
            long rec = 0;
            int field = 0;
            bool written = false;
            ok = c.base.oComRa->lValidaGrava(code, group, "", "", com, false, area, rec, field,
                                             true, true, false, written) &&
                 written;
        }
        c.base.oComRa->lFecha(area);
    } else {
        const int area = c.base.oComRex->nAbre();
        for (int i = 0; i < n && ok; ++i) {
            std::string code;
            long rec = 0;
            int field = 0;
            bool written = false;
            ok = c.base.oComRex->lValidaGrava(code, com, area, rec, field, true, true, written) &&
                 written;
        }
        c.base.oComRex->lFecha(area);
    }
    return ok;
}

TEST_F(ProcessosComentariosTest, TwoCopiesGiveDistinctCodes) {
    const auto go = dir_.path() / "go";
    const pid_t child = spawn([&] { return salvaVarios(folder(), go, 150, false); });
    writeFileBytes(go, "1");
    EXPECT_TRUE(salvaVarios(folder(), go, 150, false));
    ASSERT_TRUE(succeeded(child));
    AreaPropria a(rex(), 1);
    std::set<std::string> codes;
    long n = 0;
    for (a->goTop(); !a->eof(); a->skip(), ++n)
        codes.insert(cCampo(*a, "CODREX"));
    EXPECT_EQ(n, 300);
    EXPECT_EQ(codes.size(), 300u);
    EXPECT_EQ(*codes.begin(), "001");
    EXPECT_EQ(*codes.rbegin(), "300");
    EXPECT_EQ(ult("ULTCODREX"), "300");
}

TEST_F(ProcessosComentariosTest, TwoCopiesGiveDistinctTeamCodesAndGroups) {
    const auto go = dir_.path() / "go";
    const pid_t child = spawn([&] { return salvaVarios(folder(), go, 150, true); });
    writeFileBytes(go, "1");
    EXPECT_TRUE(salvaVarios(folder(), go, 150, true));
    ASSERT_TRUE(succeeded(child));
    AreaPropria a(ra(), 1);
    std::set<std::string> codes, groups;
    long n = 0;
    for (a->goTop(); !a->eof(); a->skip(), ++n) {
        codes.insert(cCampo(*a, "CODRA"));
        groups.insert(cCampo(*a, "CODGRUPORA"));
    }
    EXPECT_EQ(n, 300);
    EXPECT_EQ(codes.size(), 300u);
    EXPECT_EQ(groups.size(), 300u);
    EXPECT_EQ(*groups.rbegin(), "00012300a");
    EXPECT_EQ(ult("ULTCODRA"), "300");
    EXPECT_EQ(ult("ULTGRUPORA"), "300");
}

// The tables of every record kind an examiner edits, as one program copy opens them.
struct TabelasDoExaminador {
    Copia c;
    AVCICRESPDBF respostas;
    PONVERDBF pontos;
    TabelasDoExaminador(const std::string& folder, int examiner) : c(folder, examiner) {
        respostas.Cria(&c.base, nullptr, folder, "AEXRESP", examiner);
        pontos.Cria(&c.base, folder, examiner);
    }
    ~TabelasDoExaminador() {
        pontos.Fim();
        respostas.Fim();
    }
    TabelasDoExaminador(const TabelasDoExaminador&) = delete;
    TabelasDoExaminador& operator=(const TabelasDoExaminador&) = delete;

    std::vector<std::pair<std::string, SHAREDDBF*>> tipos() {
        return {{"individual comments", c.base.oComRex.get()},
                {"team-report comments", c.base.oComRa.get()},
                {"depurated comments", c.base.oComDep.get()},
                {"examiner scores", c.base.oPonEx.get()},
                {"item scores", c.base.oPonItem.get()},
                {"questionnaire answers", &respostas},
                {"visit observations", &pontos}};
    }
    // Whether every kind's record holds the examiner in its lock slot.
    bool seguraTodos(long record, int examiner) {
        bool all = true;
        for (const auto& [kind, t] : tipos()) {
            const table::FileHandle fd = t->nAbreTrava();
            const bool held = t->nGetTrava(fd, record) == examiner;
            if (!held) ADD_FAILURE() << kind << ": record " << record << " was let go";
            all = held && all;
        }
        return all;
    }
};

// A copy that opens the evaluation under the examiner of a copy already working on it, and
// ends, never frees the records that copy holds: each one stays refused to it.
TEST_F(MesmoExaminador, TwoCopiesNeverFreeEachOthersRecords) {
    constexpr int ex = 21;
    const auto held = dir_.path() / "held";
    const auto done = dir_.path() / "done";
    const pid_t child = spawn([&] {
        TabelasDoExaminador t(folder(), ex);
        bool ok = true;
        for (const auto& [kind, table] : t.tipos())
            ok = table->lTrava(1) && ok;
        writeFileBytes(held, "1");
        waitForFile(done);
        return ok && t.seguraTodos(1, ex);
    });
    waitForFile(held);
    {
        TabelasDoExaminador mine(folder(), ex);
        for (const auto& [kind, table] : mine.tipos())
            EXPECT_FALSE(table->lTrava(1)) << kind << ": taken from the other copy";
    }
    writeFileBytes(done, "1");
    EXPECT_TRUE(succeeded(child));
}

// The records an ended run of one examiner left held are freed when that examiner opens the
// evaluation again, while another examiner's copy works on it and keeps its own.
TEST_F(MesmoExaminador, AnEndedRunsRecordsAreFreedBesideAnotherExaminersCopy) {
    const auto held = dir_.path() / "held";
    const auto done = dir_.path() / "done";
    const pid_t ended = spawn([&] {
        TabelasDoExaminador t(folder(), 21);
        for (const auto& [kind, table] : t.tipos())
            if (!table->lTrava(1)) return false;
        std::raise(SIGKILL);
        return true;
    });
    EXPECT_FALSE(succeeded(ended));
    const pid_t other = spawn([&] {
        TabelasDoExaminador t(folder(), 22);
        bool ok = true;
        for (const auto& [kind, table] : t.tipos())
            ok = table->lTrava(2) && ok;
        writeFileBytes(held, "1");
        waitForFile(done);
        return ok && t.seguraTodos(2, 22);
    });
    waitForFile(held);
    {
        TabelasDoExaminador again(folder(), 21);
        for (const auto& [kind, table] : again.tipos()) {
            EXPECT_TRUE(table->lTrava(1)) << kind;
            EXPECT_FALSE(table->lTrava(2)) << kind;
            table->nDestrava(1);
        }
    }
    writeFileBytes(done, "1");
    EXPECT_TRUE(succeeded(other));
}

TEST_F(ProcessosComentariosTest, ACommentOpenInTheOtherCopyIsRefused) {
    ASSERT_GT(novoRex(com("1.1", "-1", 1, "Texto original.")), 0);
    const auto held = dir_.path() / "held";
    const auto done = dir_.path() / "done";
    const pid_t child = spawn([&] {
        Copia c(folder(), kEx);
        if (!c.base.oComRex->lTrava(1)) return false; // the other copy's row holds it
        writeFileBytes(held, "1");
        waitForFile(done);
        c.base.oComRex->nDestrava(1);
        return true;
    });
    waitForFile(held);
    const int area = rex().nAbre();
    std::string code;
    long rec = 1;
    int field = -1;
    bool written = true;
    EXPECT_FALSE(rex().lValidaGrava(code, com("1.1", "-1", 1, "Texto mudado aqui."), area, rec,
                                    field, true, false, written));
    EXPECT_FALSE(written);
    writeFileBytes(done, "1");
    ASSERT_TRUE(succeeded(child));
    table::area(area)->goTo(1);
    EXPECT_EQ(cCampoDecripto(*table::area(area), "TEXTO"), "Texto original.");
    EXPECT_TRUE(rex().lValidaGrava(code, com("1.1", "-1", 1, "Texto mudado aqui."), area, rec,
                                   field, true, false, written));
    rex().lFecha(area);
}

TEST_F(ProcessosComentariosTest, TwoImportsAtOnceMakeNoDuplicate) {
    for (int i = 0; i < 60; ++i)
        ASSERT_GT(novoRex(com("1.1", "-1", 1, "Texto suficiente.")), 0);
    const auto go = dir_.path() / "go";
    const pid_t child = spawn([&] {
        Copia c(folder(), 34);
        waitForFile(go);
        c.base.oComDep->ImportaREX();
        return true;
    });
    writeFileBytes(go, "1");
    dep().ImportaREX();
    ASSERT_TRUE(succeeded(child));
    AreaPropria a(dep(), 1);
    std::set<std::string> keys;
    long n = 0;
    for (a->goTop(); !a->eof(); a->skip(), ++n)
        keys.insert(cCampo(*a, "CODREX"));
    EXPECT_EQ(n, 60);
    EXPECT_EQ(keys.size(), 60u);
}

// An import that ends at any write (a killed program): the next one, once that program is
// started again, completes it, and every individual comment stands once among the live
// depurated records, whole.
TEST_F(ProcessosComentariosTest, AnImportEndedAtAnyWriteIsCompletedByTheNext) {
    const std::string text = "Comentário importado."_w;
    for (int i = 0; i < 3; ++i)
        ASSERT_GT(novoRex(com("1.1", "-1", 3, text)), 0);
    const auto done = dir_.path() / "done";
    long k = 1;
    for (; k < 400; ++k) {
        ASSERT_TRUE(dep().lZap());
        const pid_t child = spawn([&] {
            Copia c(folder(), 34);
            {
                FileFaults crash(k, FileFaults::Kind::Crash);
                c.base.oComDep->ImportaREX();
            }
            writeFileBytes(done, "1");
            return true;
        });
        ASSERT_TRUE(succeeded(child)) << k;
        const bool completed = std::filesystem::exists(done);
        {
            // The program started again: its locks left by the end are released.
            Copia again(folder(), 34);
            again.base.oComDep->ImportaREX();
        }
        // Every live record, in physical order and through the key order.
        const int da = dep().nAbre();
        table::WorkArea& d = *table::area(da);
        std::set<std::string> keys;
        long live = 0;
        for (long r = 1; r <= d.recCount(); ++r) {
            d.goTo(r);
            if (d.deleted()) continue;
            ++live;
            keys.insert(cCampo(d, "CODREX"));
            EXPECT_EQ(cCampoDecripto(d, "TEXTO"), text) << k << " " << r;
            EXPECT_EQ(nCampo(d, "NUMEX"), kEx) << k;
            EXPECT_EQ(nCampo(d, "SITDEP"), 0) << k;
        }
        EXPECT_EQ(live, 3) << k;
        EXPECT_EQ(keys.size(), 3u) << k;
        // A record written but not yet indexed when the program ended is counted above,
        // never imported twice; the integrity pass puts it in the indexes.
        dep().lFecha(da);
        ASSERT_TRUE(dep().lReindexa());
        const int db = dep().nAbre();
        table::WorkArea& e = *table::area(db);
        long ordered = 0;
        e.setOrder(1);
        for (e.goTop(); !e.eof(); e.skip())
            ++ordered;
        EXPECT_EQ(ordered, 3) << k;
        dep().lFecha(db);
        if (completed) break;
    }
    EXPECT_GT(k, 1);
    EXPECT_LT(k, 400);
}

} // namespace
} // namespace vorlap::test
