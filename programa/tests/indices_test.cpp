// What the user reads when an index is found damaged, as the program shows it (the engine's
// reports go to ERRO, installed with the subsystems, and a rebuild to INFORMACAO): for each kind
// of damage, the whole text, in Portuguese.
#include "platform/table/fileio.h"
#include "platform/table/ntx.h"
#include "platform/table/workarea.h"
#include "programa/subsistemas.h"
#include "support/text1252.h"
#include "testsupport/testsupport.h"
#include "toolkit/mensagens.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vorlap {
namespace {

using table::WorkArea;

// A page of the index file as it is on the disk, changed by `change` and written back.
void mudaPagina(const std::string& index, std::uint32_t offset,
                const std::function<void(unsigned char* page)>& change) {
    table::FileHandle fd(table::openFile(index, table::OpenMode::ReadWrite));
    unsigned char page[table::kNtxPage];
    ASSERT_TRUE(table::readAt(fd.fd(), page, table::kNtxPage, offset));
    change(page);
    ASSERT_TRUE(table::writeAt(fd.fd(), page, table::kNtxPage, offset));
}

std::uint32_t raiz(const std::string& index) {
    table::FileHandle fd(table::openFile(index, table::OpenMode::Read));
    unsigned char h[8];
    EXPECT_TRUE(table::readAt(fd.fd(), h, 8, 0));
    return table::getU32(h + 4);
}

// Where item j of a page stands.
unsigned char* item(unsigned char* page, int j) {
    return page + table::getU16(page + 2 + 2 * j);
}

struct Caso {
    const char* nome;
    int registros; // records of the table, keyed "K" and a number falling as the record grows
    int largura;   // of the key: 200 makes a tree of several levels
    bool exclusiva;
    // Damages the index (or its table) once it is built and closed.
    std::function<void(const std::string& folder)> dana;
    // What meets the damage, in an area on the table with the index open.
    std::function<void(WorkArea* a)> percorre;
    // The reason the user reads, and whether the index was rebuilt at once.
    std::string motivo;
    bool refeito = false;
    bool naoUsado = false;
};

void anda(WorkArea* a) {
    for (a->goTop(); !a->eof(); a->skip())
        ;
}

class MensagensDeIndice : public ::testing::TestWithParam<Caso> {
protected:
    void SetUp() override {
        instalaSubsistemas();
        anterior_ = installMessageSink([this](const Mensagem& m) {
            if (m.tipo == Mensagem::Tipo::Erro) erros_.push_back(m.texto);
            if (m.tipo == Mensagem::Tipo::Informacao) informacoes_.push_back(m.texto);
            return 1;
        });
    }
    void TearDown() override {
        table::closeAllAreas();
        table::selectArea(1);
        installMessageSink(std::move(anterior_));
    }
    test::TempDir dir_;
    std::vector<std::string> erros_, informacoes_;
    MessageSink anterior_;
};

TEST_P(MensagensDeIndice, DizEmPortuguesOQueHouve) {
    const Caso& c = GetParam();
    const std::string folder = fromPath(dir_.path());
    const std::string tabela = folder + "/t.dbf", index = folder + "/t.ntx";
    ASSERT_TRUE(table::createTable(tabela, {{"NOME", 'C', c.largura, 0}}));
    table::selectArea(1);
    ASSERT_TRUE(table::useTable(tabela));
    WorkArea* a = table::currentArea();
    for (int r = 1; r <= c.registros; ++r) {
        ASSERT_TRUE(a->appendWith({{1, Value("K" + std::to_string(100000 - r))}}));
        a->unlockAll();
    }
    ASSERT_TRUE(a->createIndex(index, "NOME"));
    table::closeAllAreas();
    c.dana(folder);
    erros_.clear();
    informacoes_.clear();

    table::selectArea(1);
    ASSERT_TRUE(table::useTable(tabela, "", c.exclusiva));
    a = table::currentArea();
    ASSERT_EQ(a->openIndex(index), table::IndexStatus::Ok) << a->lastError();
    c.percorre(a);
    const std::string esperado =
        c.refeito ? "O índice "_w + index + " estava danificado (" + c.motivo + ") e foi refeito."
        : c.naoUsado
            ? "O índice "_w + index + " está danificado ("_w + c.motivo +
                  "). Ele não será usado até ser refeito na próxima abertura da tabela sem "
                  "outros usuários."_w
            : "O índice "_w + index + " está danificado ("_w + c.motivo +
                  "). Ele será refeito na próxima abertura da tabela sem outros usuários."_w;
    // A rebuild that succeeded is no error: it is told as information.
    EXPECT_EQ(c.refeito ? informacoes_ : erros_, std::vector<std::string>{esperado});
    EXPECT_TRUE((c.refeito ? erros_ : informacoes_).empty());
}

const std::string kInterrompida = "uma alteração interrompida não pôde ser concluída"_w;

// The mark of a change of pages under way, left without its journal.
void marcaSemDiario(const std::string& folder) {
    table::FileHandle fd(table::openFile(folder + "/t.ntx", table::OpenMode::ReadWrite));
    ASSERT_TRUE(table::writeAt(fd.fd(), "J", 1, 279));
}

INSTANTIATE_TEST_SUITE_P(
    Danos, MensagensDeIndice,
    ::testing::Values(
        Caso{"PaginaForaDoArquivo", 200, 10, false,
             [](const std::string& f) {
                 // The root's last child points past the end of the file.
                 const std::string index = f + "/t.ntx";
                 mudaPagina(index, raiz(index), [](unsigned char* page) {
                     table::putU32(item(page, table::getU16(page)), 45056 * 4);
                 });
             },
             anda, "página 180224 fora do arquivo"_w},
        Caso{"ItensDemais", 5, 10, false,
             [](const std::string& f) {
                 mudaPagina(f + "/t.ntx", 1024, [](unsigned char* page) { page[0] = 200; });
             },
             anda, "página 1024 com itens demais"_w},
        Caso{"PosicaoDeItemInvalida", 5, 10, false,
             [](const std::string& f) {
                 mudaPagina(f + "/t.ntx", 1024, [](unsigned char* page) { page[2] = 1; });
             },
             anda, "página 1024 com a posição de um item inválida"_w},
        Caso{"EntradasForaDeOrdem", 5, 10, false,
             [](const std::string& f) {
                 // The fourth key made to come before the third.
                 mudaPagina(f + "/t.ntx", 1024,
                            [](unsigned char* page) { item(page, 3)[8] = 'A'; });
             },
             anda, "entradas fora de ordem"},
        Caso{"ArvoreProfundaDemais", 40, 200, false,
             [](const std::string& f) {
                 // The root's first child is the root itself.
                 const std::string index = f + "/t.ntx";
                 const std::uint32_t root = raiz(index);
                 mudaPagina(index, root,
                            [root](unsigned char* page) { table::putU32(item(page, 0), root); });
             },
             anda, "árvore profunda demais"_w},
        Caso{"RegistroSemEntrada", 5, 10, false,
             [](const std::string& f) {
                 // Record 2's entry lost behind the table's back.
                 auto raw = table::NtxFile::open(f + "/t.ntx", false);
                 ASSERT_TRUE(raw);
                 ASSERT_TRUE((*raw)->remove((*raw)->fitKey("K99998"), 2));
             },
             [](WorkArea* a) {
                 ASSERT_TRUE(a->goTo(2) && a->lockRecord());
                 EXPECT_TRUE(a->fieldPut(1, Value("novo")));
                 a->unlockAll();
             },
             "o registro 2 não tinha entrada sob a sua chave"_w},
        Caso{"PercursoEmCirculo", 1100, 10, false,
             [](const std::string& f) {
                 // The table counts 5 records: the first 1095 entries in the index's order
                 // name records it does not have.
                 table::FileHandle fd(table::openFile(f + "/t.dbf", table::OpenMode::ReadWrite));
                 unsigned char n[4];
                 table::putU32(n, 5);
                 ASSERT_TRUE(table::writeAt(fd.fd(), n, 4, 4));
             },
             [](WorkArea* a) { a->goTop(); }, "o percurso volta sobre si mesmo"},
        Caso{"AlteracaoInterrompidaComOutros", 5, 10, false, marcaSemDiario, anda, kInterrompida,
             false, true},
        Caso{"CortadoNoCabecalhoComOutros", 5, 10, false,
             [](const std::string& f) {
                 std::filesystem::resize_file(toPath(f + "/t.ntx"), table::kNtxPage);
             },
             anda, "o arquivo está incompleto ou ilegível"_w, false, true},
        Caso{"AlteracaoInterrompidaSozinho", 5, 10, true, marcaSemDiario, anda, kInterrompida,
             true}),
    [](const auto& info) { return std::string(info.param.nome); });

} // namespace
} // namespace vorlap
