// The criteria table and the help table as their table objects take them from the resource
// folder: a table or memo file that cannot be read, whatever the cause, takes the three
// attempts, each extracting it again from the program's archive, and then the one report that
// names it.

#include "data/criterios/critdbf.h"
#include "data/criterios/helpdbf.h"
#include "helpfixture.h"
#include "support/archive/recursos.h"
#include "support/files.h"
#include "support/shellservices.h"
#include "support/textutil.h"
#include "testsupport/data/critfixture.h"
#include "testsupport/data/datafixture.h"
#include "testsupport/data/falhafatal.h"
#include "testsupport/faults.h"
#include "testsupport/testsupport.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <unistd.h>

namespace vorlap::test {
namespace {

namespace fs = std::filesystem;

// A reference table: its name, how it is written, how its table object takes it.
struct Tabela {
    const char* nome;
    std::function<bool(const fs::path&)> escreve;
    std::function<void()> abre;
};

const Tabela kTabelas[] = {
    {"CRITTST", [](const fs::path& f) { return escreveCritTst(f); },
     [] {
         CRITDBF crit;
         crit.Cria(nullptr, 1, "CRITTST");
         crit.Fim();
     }},
    {"HELP", [](const fs::path& f) { return escreveHelp(f, helpRegistros()); },
     [] {
         HELPDBF help;
         help.Cria();
         help.Fim();
     }},
};

// The file of the folder with that name, in whatever case it was written.
fs::path arquivoDe(const fs::path& folder, const std::string& name) {
    for (const auto& e : fs::directory_iterator(folder))
        if (CMAIUSCULAS(fromPath(e.path().filename())) == name) return e.path();
    return {};
}

class TabelasDeRecurso : public DataTest {
protected:
    void TearDown() override {
        installShellServices({});
        setResourceFolder(saved_);
        DataTest::TearDown();
    }
    std::string saved_ = CDIRRECURSOS();
};

TEST_F(TabelasDeRecurso, AFileThatCannotBeReadTakesTheThreeAttempts) {
    const struct {
        const char* caso;
        bool pasta; // a folder where the file belongs; else every read of the file fails
    } causas[] = {{"a folder", true}, {"a read that fails", false}};
    for (const Tabela& t : kTabelas) {
        // The program folder, with an archive of the table's files; the resource folder in it.
        const TempDir programa, fonte;
        ASSERT_TRUE(t.escreve(fonte.path())) << t.nome;
        std::vector<std::string> arquivos;
        for (const auto& e : fs::directory_iterator(fonte.path()))
            arquivos.push_back(fromPath(e.path()));
        ASSERT_TRUE(CipWriteFilesDirect(fromPath(programa.path() / "Recursos.cip"), arquivos));
        const fs::path recursos = programa.path() / "Recursos";
        setResourceFolder(fromPath(recursos));
        const fs::path log = programa.path() / "fatal.txt";
        for (const char* extensao : {"DBF", "DBT"}) {
            const std::string nome = std::string(t.nome) + "." + extensao;
            // As the archive names it, and so as it is read once extracted.
            const fs::path noArquivo = arquivoDe(fonte.path(), nome);
            ASSERT_FALSE(noArquivo.empty()) << nome;
            const std::string sufixo = "/" + fromPath(noArquivo.filename());
            for (const auto& c : causas) {
                SCOPED_TRACE(nome + ", " + c.caso);
                fs::remove(log);
                fs::remove_all(recursos);
                // The folder under the name the table object asks for.
                if (c.pasta) fs::create_directories(recursos / nome / "dentro");
                const int pid = spawn([&] {
                    registraFalhasFataisEm(log, fromPath(programa.path()));
                    std::optional<ReadFaults> falha;
                    if (!c.pasta)
                        falha.emplace([&sufixo](std::string_view path) {
                            return path.size() >= sufixo.size() &&
                                   path.substr(path.size() - sufixo.size()) == sufixo;
                        });
                    t.abre();
                    return false; // the fatal handler never returns
                });
                EXPECT_TRUE(succeeded(pid));
                EXPECT_EQ(readFileBytes(log), "Falha de processamento de arquivo " +
                                                  std::string(extensao) + "|" + nome + "|3\n");
            }
        }
        fs::remove_all(recursos);
    }
}

} // namespace
} // namespace vorlap::test
