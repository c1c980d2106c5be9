// The fatal-error handler in child processes: the report appended to the error log, its
// layout, the dialog ended by "Ok", a second error during the dialog, exceptions through the
// toolkit's dispatcher, and a crash signal.
#include "shell/errofatal.h"
#include "shell/inicio.h"
#include "shell/servicos.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "testsupport/testsupport.h"
#include "toolkit/despacho.h"
#include "toolkit/mensagens.h"

#include <QApplication>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

namespace vorlap {
namespace {

namespace fs = std::filesystem;
const std::string kFim = std::string(40, '_') + "\r\n";

std::size_t conta(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The child of each death test is the test program started again for that test alone, not a
// fork: a child forked from a process whose earlier tests left threads behind may hang on a
// lock one of them held. The child works in its parent's program folder, named here.
constexpr const char* kPastaDoPai = "VORLAP_TESTE_ERROFATAL_PASTA";

class ErroFatalTest : public ::testing::Test {
protected:
    void SetUp() override {
        estiloAntes_ = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (const char* parent = std::getenv(kPastaDoPai)) {
            dir_ = parent;
        } else {
            propria_.emplace();
            dir_ = propria_->path();
            ::setenv(kPastaDoPai, dir_.c_str(), 1);
        }
        installShellFunctions();
        defineDirExe(fromPath(dir_));
        NVERSAOSIS(26);
        INFOAPP(aInfoEdicao(1));
    }
    void TearDown() override {
        installShellServices({});
        defineDirExe({});
        if (propria_) ::unsetenv(kPastaDoPai);
        GTEST_FLAG_SET(death_test_style, estiloAntes_);
    }
    std::string log() const { return test::readFileBytes(dir_ / "LogDeErros.txt"); }
    // Starts the program's part that shows the dialog: sheets, settings, title.
    void iniciaComFolhas() {
        fs::copy_file(VORLAP_RECURSOS_CIP, dir_ / "Recursos.cip");
        fs::copy_file(VORLAP_TENPAK_LIB, dir_ / "libTenpak.so");
        ASSERT_TRUE(INICIO(fromPath(dir_)));
    }
    // Presses "Ok" of the error dialog once it shows; `before` runs first, inside the dialog.
    static void okQuandoAparecer(std::function<void()> before = {}) {
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, [timer, before] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || w->windowTitle() != QStringLiteral("Ops! - Erro inesperado"))
                    continue;
                timer->stop();
                if (before) before();
                for (QPushButton* b : w->findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("Ok")) b->click();
            }
        });
        timer->start(50);
    }

    std::optional<test::TempDir> propria_; // the parent's folder
    fs::path dir_;
    std::string estiloAntes_;
};

TEST_F(ErroFatalTest, TheReportShowsTheElevenValuesAndTheStack) {
    VorError e("Divisão por zero"_w);
    e.argumentos = Array{1, 2};
    e.dadosExtras = "abc";
    e.arquivo = "CRITRE.DEF";
    e.codigo = 5;
    e.subcodigo = 1340;
    e.operacao = "/";
    e.codigoSO = 2;
    e.severidade = 2;
    e.subsistema = "BASE";
    e.tentativas = 1;
    e.pilha = {"vorlap::erroFatalShell (7)", "main (3)"};
    const std::string r = relatorioErroFatal(e, "12/12/26", "15:04:05");
    EXPECT_EQ(r, "Versão do Vorlane KEV 2023: 26.00\r\n"
                 "Data e hora do erro: 12/12/26 - 15:04:05\r\n"
                 "\r\n"
                 "Descrição do erro: Divisão por zero\r\n"
                 "Parâmetros: {1,2}\r\n"
                 "Dados extras: (string) abc\r\n"
                 "Nome de arquivo: CRITRE.DEF\r\n"
                 "Código de erro: 5\r\n"
                 "Subcódigo de erro: 1340\r\n"
                 "Operação: /\r\n"
                 "Código de SO: 2\r\n"
                 "Severidade: 2\r\n"
                 "Subsistema: BASE\r\n"
                 "Tentativas: 1\r\n"
                 "\r\n"
                 "Pilha de chamadas:\r\n"
                 "    vorlap::erroFatalShell (7)\r\n"
                 "    main (3)\r\n"_w);
    VorError nada("x");
    const std::string r2 = relatorioErroFatal(nada, "01/01/80", "00:00:00");
    EXPECT_NE(r2.find("Parâmetros: NIL\r\n"_w), std::string::npos);
    // Without frames of its own the stack is taken where the report is made: its first routine
    // is this test's body (with its class and namespaces where the line tables name them).
    const std::string pilha = "Pilha de chamadas:\r\n    ";
    const std::size_t inicio = r2.find(pilha);
    ASSERT_NE(inicio, std::string::npos) << r2;
    const std::string primeira = r2.substr(
        inicio + pilha.size(), r2.find("\r\n", inicio + pilha.size()) - inicio - pilha.size());
    EXPECT_TRUE(primeira.rfind("TestBody (", 0) == 0 ||
                primeira.find("::TestBody (") != std::string::npos)
        << r2;
}

TEST_F(ErroFatalTest, WithoutSheetsTheReportIsLoggedAndWrittenToStandardError) {
    // Written once: each child runs the test again up to its own death test.
    if (!fs::exists(dir_ / "LogDeErros.txt"))
        test::writeFileBytes(dir_ / "LogDeErros.txt", "anterior");
    for (int run = 0; run < 2; ++run)
        EXPECT_EXIT(LERROFATAL(nullptr, "Falha de processamento de arquivo DEF", Value(), Value(),
                               "CRITRE.DEF", 0, 0, "", 0, 0, "", 3),
                    ::testing::ExitedWithCode(1), "Falha de processamento de arquivo DEF");
    const std::string text = log();
    EXPECT_EQ(text.rfind("anterior\r\nVersão do Vorlane KEV 2023: 26.00\r\n"_w, 0), 0u);
    EXPECT_EQ(conta(text, "Tentativas: 3\r\n"), 2u);
    // The stack begins with the handler itself.
    EXPECT_EQ(conta(text, "Pilha de chamadas:\r\n    vorlap::erroFatalShell ("), 2u) << text;
    EXPECT_EQ(conta(text, "\r\n" + kFim), 2u);
    EXPECT_EQ(text.substr(text.size() - kFim.size()), kFim);
}

TEST_F(ErroFatalTest, AnExceptionThroughTheDispatcherIsReported) {
    EXPECT_EXIT(executaBloco([] { throw std::runtime_error("estouro"); }),
                ::testing::ExitedWithCode(1), "");
    // An exception of the library is described in Portuguese; its own text is extra data.
    EXPECT_NE(log().find("Descrição do erro: Erro inesperado de execução\r\n"
                         "Parâmetros: NIL\r\nDados extras: (string) estouro\r\n"_w),
              std::string::npos)
        << log();
    // An exception that nothing catches reaches the handler through the terminate net.
    EXPECT_EXIT(
        {
            instalaRedesDeSeguranca();
            static void (*lanca)() = [] { throw VorError("sem captura"); };
            []() noexcept { lanca(); }();
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_NE(log().find("Descrição do erro: sem captura\r\n"_w), std::string::npos);
}

TEST_F(ErroFatalTest, AFatalMessageOfQtIsReported) {
    EXPECT_EXIT(
        {
            instalaRedesDeSeguranca();
            qFatal("falha fatal do Qt");
        },
        ::testing::ExitedWithCode(1), "");
    const std::string text = log();
    EXPECT_NE(text.find("Descrição do erro: falha fatal do Qt\r\n"_w), std::string::npos);
    EXPECT_NE(text.find("Subsistema: Qt\r\n"), std::string::npos);
}

// Raises the signal from a routine of its own, which the report's frames name.
[[gnu::noinline]] void levantaSinal(int sinal) {
    std::raise(sinal);
}

// Whether a frame line of the report names the routine, plain or within its class and namespaces.
bool temRotina(const std::string& report, const std::string& routine) {
    return report.find("\r\n    " + routine + " (") != std::string::npos ||
           report.find("::" + routine + " (") != std::string::npos;
}

// The moment a report's date and time line names, read back as local time.
std::time_t momentoDoRelatorio(const std::string& report) {
    const std::string key = "Data e hora do erro: ";
    const std::size_t at = report.find(key);
    std::tm t{};
    if (at == std::string::npos ||
        std::sscanf(report.c_str() + at + key.size(), "%2d/%2d/%2d - %2d:%2d:%2d", &t.tm_mday,
                    &t.tm_mon, &t.tm_year, &t.tm_hour, &t.tm_min, &t.tm_sec) != 6)
        return -1;
    t.tm_mon -= 1;
    t.tm_year += 100;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Each crash signal ends the program with a report of the usual layout: the date and time, the
// signal named, the values a signal has none of, and the call frames from the handler itself
// out to the routine that raised it.
TEST_F(ErroFatalTest, ACrashSignalWritesTheDateAndTheCallFrames) {
    const struct {
        int sinal;
        const char* nome;
    } casos[] = {{SIGSEGV, "SIGSEGV"},
                 {SIGBUS, "SIGBUS"},
                 {SIGFPE, "SIGFPE"},
                 {SIGILL, "SIGILL"},
                 {SIGABRT, "SIGABRT"}};
    const std::size_t antes = log().size();
    const std::time_t inicio = std::time(nullptr);
    for (const auto& c : casos)
        EXPECT_EXIT(
            {
                instalaRedesDeSeguranca();
                levantaSinal(c.sinal);
            },
            ::testing::ExitedWithCode(1), std::string("Sinal ") + c.nome);
    const std::time_t fim = std::time(nullptr);
    const std::string text = log().substr(antes);
    std::vector<std::string> reports;
    for (std::size_t at = 0, end; (end = text.find(kFim, at)) != std::string::npos;
         at = end + kFim.size())
        reports.push_back(text.substr(at, end - at));
    ASSERT_EQ(reports.size(), std::size(casos)) << text;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const std::string& r = reports[i];
        SCOPED_TRACE(casos[i].nome);
        EXPECT_EQ(r.rfind("\r\nVersão do Vorlane KEV 2023: 26.00\r\nData e hora do erro: "_w, 0),
                  0u)
            << r;
        const std::time_t quando = momentoDoRelatorio(r);
        EXPECT_GE(quando, inicio - 1) << r;
        EXPECT_LE(quando, fim + 1) << r;
        EXPECT_NE(r.find("\r\n\r\nDescrição do erro: Sinal "_w + casos[i].nome +
                         "\r\nParâmetros: NIL\r\n"_w),
                  std::string::npos)
            << r;
        EXPECT_NE(r.find("Tentativas: 0\r\n\r\nPilha de chamadas:\r\n    sinalFatal ("),
                  std::string::npos)
            << r;
        // The routines by name, with their classes and namespaces where the line tables give
        // them.
        EXPECT_TRUE(temRotina(r, "levantaSinal")) << r;
        EXPECT_TRUE(temRotina(r, "TestBody")) << r;
    }
}

TEST_F(ErroFatalTest, TheDialogEndsWithOkAndTheProgramEnds) {
    EXPECT_EXIT(
        {
            installMessageSink({});
            iniciaComFolhas();
            std::string shown;
            okQuandoAparecer([&shown] {
                // The report is read from its first line, as the dialog shows and once it has
                // settled (laid out, focused, painted), though it holds more than the box shows.
                for (int vez = 0; vez < 2; ++vez) {
                    if (vez == 1) {
                        QEventLoop settle;
                        QTimer::singleShot(300, &settle, &QEventLoop::quit);
                        settle.exec();
                    }
                    for (QWidget* w : QApplication::topLevelWidgets())
                        for (auto* box : w->findChildren<QPlainTextEdit*>()) {
                            if (vez == 0) shown += box->toPlainText().toStdString();
                            if (box->verticalScrollBar()->maximum() <= 0) std::_Exit(5);
                            if (box->verticalScrollBar()->value() != 0) std::_Exit(4);
                        }
                }
                if (shown.find("Parâmetros: (string) abc") == std::string::npos) std::_Exit(3);
            });
            VorError e("teste");
            e.argumentos = "abc" + std::string(30, '\n') + "fim";
            LERROFATAL(e);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(conta(log(), "Descrição do erro: teste\r\n"_w), 1u);
}

TEST_F(ErroFatalTest, ASecondErrorDuringTheDialogEndsWithoutASecondReport) {
    EXPECT_EXIT(
        {
            installMessageSink({});
            iniciaComFolhas();
            okQuandoAparecer([] { LERROFATAL("segundo"); });
            LERROFATAL("primeiro");
        },
        ::testing::ExitedWithCode(1), "");
    const std::string text = log();
    EXPECT_EQ(conta(text, "Descrição do erro: "_w), 1u);
    EXPECT_NE(text.find("primeiro"), std::string::npos);
    EXPECT_EQ(text.find("segundo"), std::string::npos);
}

} // namespace
} // namespace vorlap
