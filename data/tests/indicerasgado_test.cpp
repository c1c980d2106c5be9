// An index whose change of pages a killed program copy broke off between two page writes, with
// a journal that cannot finish the change: cut by one byte, a byte changed, another index's
// journal, the folder copied elsewhere, or the journal of the change before. A table object
// created without other users builds the index again before anything reads it; beside another
// copy, neither copy walks or seeks it. The user is told, and the next opening without other
// users builds it again.

#include "data/base/shareddbf.h"
#include "platform/table/ntx.h"
#include "testsupport/data/datafixture.h"
#include "testsupport/indexcheck.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlap::test {
namespace {

namespace fs = std::filesystem;

constexpr int kAntes = 40;   // records before the copy that is killed starts
constexpr int kDepois = 20;  // records it appends, each one user action
constexpr int kMudanca = 3;  // it is killed inside its third change of pages of COMCHAVE
constexpr long kEscrita = 3; // after the change's mark and first page write, before the next

std::string chave(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "K%05d", (i * 7919) % 10007);
    return text;
}

// Both indexes on a 200-byte key: two items a page, so that an append splits pages on several
// levels.
void criaTabela(SHAREDDBF& t, const std::string& folder, int user) {
    std::vector<CAMPODBF> fields;
    fields.push_back({"CHAVE", "C", 200, 0});
    fields.push_back({"SEQ", "N", 6, 0});
    t.Cria("COMENT", folder, std::move(fields),
           {{"COMCHAVE", "CHAVE"}, {"COMSEQ", "str(SEQ,6)+CHAVE"}}, {}, user);
}

bool inclui(SHAREDDBF& t, int area, int i) {
    const long r = t.nNovoRegistro(area, {{1, Value(chave(i))}, {2, Value(i)}});
    table::WorkArea* a = table::area(area);
    return r > 0 && a->commit() && a->unlockRecord(r) && t.nDestrava(r) == 1;
}

// A pipe each way, to hold a copy at a point until the other has looked.
struct Portao {
    int paraFilho[2]{-1, -1};
    int paraPai[2]{-1, -1};
    Portao() {
        EXPECT_EQ(::pipe(paraFilho), 0);
        EXPECT_EQ(::pipe(paraPai), 0);
    }
    ~Portao() {
        for (int fd : {paraFilho[0], paraFilho[1], paraPai[0], paraPai[1]})
            ::close(fd);
    }
    void avisaPai() { EXPECT_EQ(::write(paraPai[1], "x", 1), 1); }
    void esperaFilho() {
        char c;
        EXPECT_TRUE(readFromChild(paraPai[0], &c, 1));
    }
    void avisaFilho() { EXPECT_EQ(::write(paraFilho[1], "x", 1), 1); }
    void esperaPai() {
        char c;
        if (::read(paraFilho[0], &c, 1) != 1) ::_exit(3);
    }
};

// The walk of an area's active order: the records in order, each with its key.
struct Percurso {
    std::vector<long> registros;
    std::vector<std::string> chaves;
    std::string erro;
};
Percurso percorre(table::WorkArea* a) {
    Percurso p;
    for (a->goTop(); !a->eof(); a->skip()) {
        p.registros.push_back(a->recNo());
        p.chaves.push_back(a->fieldGet("CHAVE").text());
    }
    p.erro = a->lastError();
    return p;
}

// Every committed record once (in the order of the keys, unless `ordem` is false), the record
// in flight at most once, nothing else.
std::string discorda(const Percurso& p, int committed, bool ordem = true) {
    std::string found;
    std::map<long, int> seen;
    for (std::size_t i = 0; i < p.registros.size(); ++i) {
        ++seen[p.registros[i]];
        if (ordem && i > 0 && p.chaves[i] < p.chaves[i - 1])
            found += "record " + std::to_string(p.registros[i]) + " out of order\n";
    }
    for (long r = 1; r <= committed; ++r)
        if (seen[r] != 1)
            found +=
                "record " + std::to_string(r) + " walked " + std::to_string(seen[r]) + " times\n";
    for (const auto& [r, n] : seen)
        if (r > committed + 1 || (r == committed + 1 && n > 1))
            found += "record " + std::to_string(r) + " walked " + std::to_string(n) + " times\n";
    if (!p.erro.empty()) found += "walk: " + p.erro + "\n";
    return found;
}

bool marcado(const std::string& index) {
    const std::string bytes = readFileBytes(toPath(index));
    return bytes.size() > 279 && bytes[279] == 'J';
}

struct Dano {
    const char* nome;
    // Damages the journal beside the index; answers the folder to open from then on.
    std::function<std::string(const std::string& folder)> aplica;
};

class IndiceRasgado : public DataTest, public ::testing::WithParamInterface<Dano> {
protected:
    void SetUp() override {
        DataTest::SetUp();
        // As the program shows the engine's reports: a rebuild as information.
        previous_ = table::setIndexProblemReporter([](const std::string& m, table::IndexReport k) {
            if (k == table::IndexReport::Rebuilt)
                INFORMACAO(m);
            else
                ERRO(m);
        });
    }
    void TearDown() override {
        table::setIndexProblemReporter(previous_);
        DataTest::TearDown();
    }

    // The table with its records, then a copy that appends more and is killed between two page
    // writes of a change of COMCHAVE; the journal that change replaced is kept as
    // "anterior.ntj". Answers the records committed.
    int rasga(const std::string& folder) {
        fs::create_directories(toPath(folder));
        {
            SHAREDDBF t;
            criaTabela(t, folder, 1);
            const int area = t.nAbre();
            EXPECT_GT(area, 0);
            for (int i = 1; i <= kAntes; ++i)
                EXPECT_TRUE(inclui(t, area, i));
            t.lFecha(area);
            t.Fim();
        }
        int pipeFds[2];
        EXPECT_EQ(::pipe(pipeFds), 0);
        const pid_t child = spawn([&] {
            ::close(pipeFds[0]);
            const fs::path journal = toPath(folder + "/COMCHAVE.ntj");
            const fs::path kept = toPath(folder + "/anterior.ntj");
            std::string last = readFileBytes(journal);
            int changes = 0;
            long after = 0;
            table::setFileFaultHook([&](table::FileOp op, std::string_view) {
                if (op != table::FileOp::Write) return 0;
                const std::string now = readFileBytes(journal);
                if (now != last) {
                    ++changes;
                    writeFileBytes(kept, last);
                    last = now;
                }
                if (changes >= kMudanca && ++after >= kEscrita) ::raise(SIGKILL);
                return 0;
            });
            SHAREDDBF t;
            criaTabela(t, folder, 2);
            const int area = t.nAbre();
            if (area == 0) return false;
            for (int i = kAntes + 1; i <= kAntes + kDepois; ++i) {
                if (!inclui(t, area, i)) return false;
                if (::write(pipeFds[1], &i, sizeof i) != sizeof i) return false;
            }
            return true;
        });
        ::close(pipeFds[1]);
        int committed = kAntes, v = 0;
        while (readFromChild(pipeFds[0], &v, sizeof v))
            committed = v;
        ::close(pipeFds[0]);
        const int status = waitForChild(child);
        EXPECT_TRUE(status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the copy was not killed";
        EXPECT_TRUE(marcado(folder + "/COMCHAVE.ntx")) << "the change was not under way";
        EXPECT_TRUE(fs::exists(toPath(folder + "/COMSEQ.ntj")));
        EXPECT_GT(fs::file_size(toPath(folder + "/anterior.ntj")), 0u);
        return committed;
    }

    // The messages shown as errors since the last look.
    std::vector<std::string> erros() {
        std::vector<std::string> out = shown(Mensagem::Tipo::Erro);
        messages_.clear();
        return out;
    }
    // The messages shown as information since the last look.
    std::vector<std::string> informacoes() {
        std::vector<std::string> out = shown(Mensagem::Tipo::Informacao);
        messages_.clear();
        return out;
    }

    table::IndexProblemReporter previous_;
};

TEST_P(IndiceRasgado, SemOutrosUsuariosERefeitoAntesDeQualquerLeitura) {
    std::string folder = fromPath(dir_.path() / "av");
    const int committed = rasga(folder);
    ASSERT_FALSE(HasFailure());
    folder = GetParam().aplica(folder);
    const std::string index = folder + "/COMCHAVE.ntx";
    messages_.clear();

    SHAREDDBF t;
    criaTabela(t, folder, 1);
    // Built again by the creation itself: nothing read the torn pages.
    EXPECT_FALSE(marcado(index));
    EXPECT_EQ(table::indexFileState(index), table::IndexFileState::Sound);
    EXPECT_TRUE(shown(Mensagem::Tipo::Erro).empty());
    EXPECT_EQ(informacoes(),
              std::vector<std::string>{
                  "O índice "_w + index +
                  " estava danificado (uma alteração interrompida não pôde ser concluída) "
                  "e foi refeito."_w});
    const int area = t.nAbre();
    ASSERT_GT(area, 0);
    table::WorkArea* a = table::area(area);
    EXPECT_EQ(discorda(percorre(a), committed), "");
    EXPECT_EQ(indexDisagreement(*a, index), "");
    EXPECT_TRUE(a->seek(Value(chave(1))));
    EXPECT_EQ(a->recNo(), 1);
    t.lFecha(area);
    t.Fim();
    EXPECT_TRUE(erros().empty());
}

TEST_P(IndiceRasgado, ComOutraCopiaNaoEPercorridoNemBuscado) {
    std::string folder = fromPath(dir_.path() / "av");
    const int committed = rasga(folder);
    ASSERT_FALSE(HasFailure());
    folder = GetParam().aplica(folder);
    const std::string index = folder + "/COMCHAVE.ntx";
    messages_.clear();
    const std::string torn = "O índice "_w + index +
                             " está danificado (uma alteração interrompida não pôde ser "
                             "concluída). Ele não será usado até ser refeito na próxima "
                             "abertura da tabela sem outros usuários."_w;

    // The other copy has the table open before this one comes; once this one has looked, it
    // looks through a table object of its own.
    Portao portao;
    const pid_t other = spawn([&] {
        table::selectArea(50);
        if (!table::useTable(folder + "/COMENT.dbf", "OUTRA")) return false;
        portao.avisaPai();
        portao.esperaPai();
        SHAREDDBF t;
        criaTabela(t, folder, 2);
        const int area = t.nAbre();
        if (area == 0) return false;
        table::WorkArea* a = table::area(area);
        const Percurso p = percorre(a);
        const bool refused = p.registros.empty() && !p.erro.empty() && !a->seek(Value(chave(1))) &&
                             !a->lastError().empty();
        const auto told = shown(Mensagem::Tipo::Erro);
        portao.avisaPai();
        portao.esperaPai();
        t.lFecha(area);
        t.Fim();
        return refused && told == std::vector<std::string>{torn};
    });
    portao.esperaFilho();
    {
        SHAREDDBF t;
        criaTabela(t, folder, 1);
        const int area = t.nAbre();
        ASSERT_GT(area, 0);
        table::WorkArea* a = table::area(area);
        const Percurso p = percorre(a);
        EXPECT_TRUE(p.registros.empty()) << p.registros.size() << " records walked";
        EXPECT_FALSE(p.erro.empty());
        EXPECT_FALSE(a->seek(Value(chave(1))));
        EXPECT_FALSE(a->lastError().empty());
        EXPECT_EQ(erros(), std::vector<std::string>{torn});
        // The other order serves, and a record saved meanwhile is kept.
        ASSERT_TRUE(a->setOrder(2));
        EXPECT_EQ(discorda(percorre(a), committed, false), "");
        EXPECT_TRUE(inclui(t, area, 1000));
        portao.avisaFilho();
        portao.esperaFilho();
        t.lFecha(area);
        t.Fim();
    }
    portao.avisaFilho();
    EXPECT_TRUE(succeeded(other)) << "the other copy read the torn index, or was not told";

    // Alone again: built again at the opening, with the record saved meanwhile.
    SHAREDDBF t;
    criaTabela(t, folder, 1);
    EXPECT_FALSE(marcado(index));
    EXPECT_TRUE(shown(Mensagem::Tipo::Erro).empty());
    EXPECT_EQ(informacoes().size(), 1u);
    const int area = t.nAbre();
    ASSERT_GT(area, 0);
    table::WorkArea* a = table::area(area);
    const Percurso p = percorre(a);
    EXPECT_EQ(indexDisagreement(*a, index), "");
    EXPECT_EQ(p.registros.size(), static_cast<std::size_t>(a->recCount()));
    EXPECT_TRUE(a->seek(Value(chave(1000))));
    t.lFecha(area);
    t.Fim();
}

// The length of the journal at the start of the file (a longer one written before may follow
// it there): its head (magic, root, count of pages, device, inode, change number), the pages with
// their offsets, the checksum.
std::size_t comprimentoDiario(const std::string& bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<std::size_t>(bytes.at(i) & 0xFF); };
    const std::size_t pages = byte(8) | byte(9) << 8 | byte(10) << 16 | byte(11) << 24;
    return 36 + pages * (4 + 1024) + 4;
}

void cortaUmByte(const std::string& folder) {
    const fs::path j = toPath(folder + "/COMCHAVE.ntj");
    fs::resize_file(j, comprimentoDiario(readFileBytes(j)) - 1);
}

void trocaUmByte(const std::string& folder) {
    const fs::path j = toPath(folder + "/COMCHAVE.ntj");
    std::string bytes = readFileBytes(j);
    const std::size_t middle = comprimentoDiario(bytes) / 2;
    bytes[middle] = static_cast<char>(bytes[middle] ^ 0x20);
    writeFileBytes(j, bytes);
}

void poe(const std::string& folder, const std::string& from) {
    writeFileBytes(toPath(folder + "/COMCHAVE.ntj"), readFileBytes(toPath(folder + "/" + from)));
}

INSTANTIATE_TEST_SUITE_P(Danos, IndiceRasgado,
                         ::testing::Values(Dano{"DiarioCortado",
                                                [](const std::string& f) {
                                                    cortaUmByte(f);
                                                    return f;
                                                }},
                                           Dano{"UmByteTrocado",
                                                [](const std::string& f) {
                                                    trocaUmByte(f);
                                                    return f;
                                                }},
                                           Dano{"DiarioDeOutroIndice",
                                                [](const std::string& f) {
                                                    poe(f, "COMSEQ.ntj");
                                                    return f;
                                                }},
                                           Dano{"PastaCopiada",
                                                [](const std::string& f) {
                                                    const std::string copy = f + "-copia";
                                                    fs::copy(toPath(f), toPath(copy));
                                                    return copy;
                                                }},
                                           Dano{"DiarioAnteriorDoMesmoIndice",
                                                [](const std::string& f) {
                                                    poe(f, "anterior.ntj");
                                                    return f;
                                                }}),
                         [](const auto& info) { return std::string(info.param.nome); });

} // namespace
} // namespace vorlap::test
