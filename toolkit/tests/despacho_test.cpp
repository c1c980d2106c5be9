// The report of an exception of the standard library: a Portuguese description by its kind, the
// library's own text kept only as extra data.
#include "support/text1252.h"
#include "testsupport/testsupport.h"
#include "toolkit/despacho.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace vorlap {
namespace {

namespace fs = std::filesystem;

// The exception the action throws, as the dispatcher's catch sees it.
std::optional<VorError> relatorioDe(const std::function<void()>& action) {
    // Runs the action and passes any std::exception it throws to erroDaBiblioteca; an action that
    // returns normally gives nullopt.
    try {
        action();
    } catch (const std::exception& e) {
        return erroDaBiblioteca(e);
    }
    return std::nullopt;
}

TEST(Despacho, AnExceptionOfTheLibraryIsDescribedInPortugueseByItsKind) {
    const test::TempDir dir;
    const fs::path pasta = dir.path() / "CRITCCE.DEF";
    fs::create_directories(pasta);
    const fs::path falta = dir.path() / "falta.txt";
    // Each case throws a different kind of exception. A codigoSO of −1 means the system code is
    // not checked, and only the file-system case expects a file, the path it failed on.
    const struct {
        const char* caso;
        std::function<void()> lanca;
        std::string descricao;
        std::string arquivo;
        int codigoSO;
    } casos[] = {
        {"a folder read as a file",
         [&] {
             // Reading a folder as a file must throw for this case to hold; the assert on the
             // captured text fails otherwise.
             std::ifstream in(pasta, std::ios::binary);
             std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
         },
         "Falha de leitura ou gravação de arquivo"_w, "", -1},
        {"a file-system operation", [&] { (void)fs::file_size(falta); },
         "Falha de uma operação com arquivo ou pasta"_w, fromPath(falta), ENOENT},
        {"a system service", [] { throw std::system_error(EACCES, std::generic_category()); },
         "Falha de um serviço do sistema operacional"_w, "", EACCES},
        {"memory", [] { throw std::bad_alloc(); }, "Memória insuficiente"_w, "", 0},
        {"out of bounds", [] { (void)std::string("abc").at(7); },
         "Acesso fora dos limites de um dado"_w, "", 0},
        {"an empty optional", [] { (void)std::optional<int>().value(); },
         "Uso indevido de um dado interno do programa"_w, "", 0},
        {"a calculation", [] { throw std::overflow_error("overflow"); }, "Erro de cálculo"_w, "",
         0},
        {"any other", [] { throw std::runtime_error("estouro"); }, "Erro inesperado de execução"_w,
         "", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        std::string english;
        // The action runs once on its own to capture the library's what() text. That text must
        // then reappear, converted from UTF-8, as the report's extra data.
        try {
            c.lanca();
        } catch (const std::exception& e) {
            english = e.what();
        }
        ASSERT_FALSE(english.empty());
        const std::optional<VorError> r = relatorioDe(c.lanca);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->descricao, c.descricao);
        EXPECT_EQ(r->dadosExtras, Value(fromUtf8(english)));
        EXPECT_EQ(r->arquivo, c.arquivo);
        if (c.codigoSO >= 0) {
            EXPECT_EQ(r->codigoSO, c.codigoSO);
        }
        // Each of these reports names C++ as its subsystem.
        EXPECT_EQ(r->subsistema, "C++");
    }
}

} // namespace
} // namespace vorlap
