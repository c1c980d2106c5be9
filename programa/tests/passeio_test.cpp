// Every menu entry and toolbar button of the program, pressed as the user presses them, for each
// evaluation type of this edition and each role, with comments edited on the record-form page
// and in the list windows, in developer mode (menu "Zapro!"). Each entry either opens its window
// or dialog, or answers with a message; none says that it is not available, none opens a window
// off the screen, none ends the program or the evaluation. Questions get the answer that keeps
// the data, file dialogs are cancelled, the orthography review runs a program that does
// nothing, and "Sair" is pressed last. What each entry answered is printed as the walk's figures.
#include "data/tabelas/basevorlane.h"
#include "programa/tests/percurso.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "toolkit/janela.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <sstream>

namespace vorlap::percurso {
namespace {

struct Caso {
    int tipo;
    int cargo;
};

std::string caminho(const std::vector<std::string>& path) {
    std::string out;
    for (const std::string& c : path)
        out += (out.empty() ? "" : " > ") + c;
    return out;
}

// A caption without its step number ("3. ").
std::string semNumero(const std::string& caption) {
    const auto dot = caption.find(". ");
    if (dot == std::string::npos || dot == 0) return caption;
    for (std::size_t i = 0; i < dot; ++i)
        if (caption[i] < '0' || caption[i] > '9') return caption;
    return caption.substr(dot + 2);
}

// Answers that are not yet the sound ones, each with its fault and the area that mends it: a
// problem of the walk whose line holds `sintoma` is printed instead of failing the test. An
// entry of `fora` is not pressed at all (it would end or hang the program). Each leaves its list
// with its fix; from then on the walk checks it.
struct Conhecida {
    const char* sintoma; // part of the problem's line (UTF-8)
    const char* falha;
};
const std::vector<Conhecida>& conhecidas() {
    static const std::vector<Conhecida> list = {};
    return list;
}

struct Fora {
    const char* passo; // the entry's caption without its step number (UTF-8)
    const char* falha;
};
const std::vector<Fora>& fora() {
    static const std::vector<Fora> list = {};
    return list;
}

const Fora* foraDoPasseio(const std::string& caption) {
    for (const Fora& f : fora())
        if (semNumero(caption) == fromUtf8(f.passo)) return &f;
    return nullptr;
}

// Entries whose answer is a file and a beep, nothing on the screen: the file each writes.
const char* arquivoDaEntrada(const std::string& caption) {
    if (caption == "Exportação de comentários REX para texto"_w) return "Comentarios REX.txt";
    if (caption == "Exportação de comentários RA para texto"_w) return "Comentarios RA.txt";
    return nullptr;
}

// The walk's figures of one setting: what each entry answered.
struct Figuras {
    bool avaliacaoAberta = true;
    int pressionadas = 0, desabilitadas = 0, conhecidas = 0;
    int janelas = 0, dialogos = 0, mensagens = 0, arquivos = 0;
    std::vector<std::string> linhas; // UTF-8
};

// The problems of one answer: what makes it unsound (UTF-8).
std::vector<std::string> problemas(const Programa& p, const std::string& caption, const Passo& s) {
    std::vector<std::string> out;
    if (s.encerrou) out.push_back("the program ended");
    if (const char* file = arquivoDaEntrada(caption)) {
        if (!std::filesystem::exists(toPath(p.pasta()) / file))
            out.push_back(std::string("no file ") + file);
    } else if (s.modais.empty() && s.janelas.empty()) {
        out.push_back("no answer");
    }
    bool cancelled = false;
    for (const Visto& v : s.modais) {
        if (v.texto.find("não está disponível"_w) != std::string::npos)
            out.push_back("not available: " + v.resumo());
        // After a cancelled file dialog nothing goes on as if a file had been read.
        if (cancelled && v.texto.find("será exibida a seguir"_w) != std::string::npos)
            out.push_back("goes on after a cancelled choice: " + v.resumo());
        // The file dialog refused, or its "Cancelar" pressed (the system's dialogs speak
        // Portuguese).
        if (v.resposta == "recusada" || v.resposta == "Cancelar") cancelled = true;
    }
    for (const Visto& v : s.mostradas)
        if (!v.naTela)
            out.push_back("off the screen: [" + toUtf8(v.titulo) + "] at " +
                          std::to_string(v.geometria.x()) + "," + std::to_string(v.geometria.y()) +
                          " " + std::to_string(v.geometria.width()) + "x" +
                          std::to_string(v.geometria.height()));
    return out;
}

// Checks one entry's answer and closes what it left open.
void confere(Programa& p, const std::string& nome, const std::string& caption, const Passo& s,
             Figuras& f) {
    const std::string entry = toUtf8(nome);
    SCOPED_TRACE(entry);
    ASSERT_TRUE(s.pressionado);
    ++f.pressionadas;
    std::string known;
    for (const std::string& w : problemas(p, caption, s)) {
        const std::string line = entry + ": " + w;
        const auto k =
            std::find_if(conhecidas().begin(), conhecidas().end(), [&line](const Conhecida& c) {
                return line.find(c.sintoma) != std::string::npos;
            });
        if (k != conhecidas().end())
            known += std::string(known.empty() ? "" : "; ") + k->falha;
        else
            ADD_FAILURE() << line << "\n  " << s.resumo();
    }
    f.linhas.push_back(entry + ": " + s.resumo() +
                       (known.empty() ? "" : "  [falha conhecida: " + known + "]"));
    if (!known.empty()) ++f.conhecidas;
    if (!s.janelas.empty())
        ++f.janelas;
    else if (s.modais.empty())
        ++f.arquivos;
    else if (s.modais[0].botoes == std::vector<std::string>{"Ok"})
        ++f.mensagens;
    else
        ++f.dialogos;
    ASSERT_FALSE(p.encerrado()) << s.resumo();
    // What the entry left open is closed as the user closes it.
    for (const Janela& j : p.janelasAbertas()) {
        j.fecha();
        aguarda(10);
        if (j.existe()) {
            ADD_FAILURE() << "the window " << toUtf8(j.titulo()) << " stays open";
            j.respondePadrao();
        }
    }
    // The evaluation is still open (or still closed).
    ASSERT_EQ(OBASESIS != nullptr, f.avaliacaoAberta) << s.resumo();
}

// Presses every enabled entry of the menu bar whose path begins with one of `menus` (all when
// empty), then every toolbar button; "Sair" is left for the end.
void percorre(Programa& p, Figuras& f, const std::vector<std::string>& menus) {
    for (const auto& [path, enabled] : p.entradasDoMenu()) {
        if (path == std::vector<std::string>{"Arquivo", "Sair"}) continue;
        if (!menus.empty() && std::find(menus.begin(), menus.end(), path[0]) == menus.end())
            continue;
        if (!enabled) {
            ++f.desabilitadas;
            continue;
        }
        if (const Fora* out = foraDoPasseio(path.back())) {
            f.linhas.push_back(toUtf8(caminho(path)) + ": (fora do passeio: " + out->falha + ")");
            continue;
        }
        const Passo s = p.menu(path);
        confere(p, caminho(path), path.back(), s, f);
        if (::testing::Test::HasFatalFailure() || p.encerrado()) return;
    }
    for (const std::string& dica : p.botoesDaBarra()) {
        if (dica == "Sair") continue;
        if (const Fora* out = foraDoPasseio(dica)) {
            f.linhas.push_back(toUtf8("Barra: " + dica) + ": (fora do passeio: " + out->falha +
                               ")");
            continue;
        }
        const Passo s = p.barra(dica);
        confere(p, "Barra: " + dica, dica, s, f);
        if (::testing::Test::HasFatalFailure() || p.encerrado()) return;
    }
}

void imprime(const std::string& titulo, const Figuras& f) {
    std::ostringstream out;
    out << "== " << toUtf8(titulo) << ": " << f.pressionadas << " pressionadas (" << f.janelas
        << " janelas, " << f.dialogos << " diálogos e perguntas, " << f.mensagens << " mensagens, "
        << f.arquivos << " arquivos; " << f.conhecidas << " com falha conhecida), "
        << f.desabilitadas << " desabilitadas\n";
    for (const std::string& l : f.linhas)
        out << "   " << l << "\n";
    std::cout << out.str() << std::flush;
}

class Passeio : public ::testing::TestWithParam<Caso> {};

TEST_P(Passeio, EveryEntryAnswers) {
    const Caso c = GetParam();
    Programa p(Programa::Opcoes::paraPasseio());
    ASSERT_TRUE(p.iniciado());
    Programa::Avaliacao a;
    a.tipo = c.tipo;
    a.cargo = c.cargo;
    ASSERT_TRUE(p.criaAvaliacao(a));
    const std::string nome =
        "tipo " + std::to_string(c.tipo) + ", cargo " + std::to_string(c.cargo);

    Figuras pagina;
    percorre(p, pagina, {});
    imprime(nome + ", página dinâmica"_w, pagina);
    ASSERT_FALSE(HasFatalFailure());

    // The list windows instead of the record-form page, chosen in the work settings; the
    // menus of the roles and the toolbars hold every comment editor.
    p.quando("AmbienteTrabalho", [](Janela& j) {
        j.escolhe("Usar página dinâmica para edição de comentários"_w);
        j.pressiona("Ok");
    });
    p.menu({"Opções"_w, "Ambiente de trabalho"});
    ASSERT_TRUE(p.regrasPendentes().empty());
    Figuras listas;
    const std::vector<std::string> roles = p.menusDosCargos();
    percorre(p, listas, roles);
    imprime(nome + ", listas", listas);
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_TRUE(p.sai());
}

INSTANTIATE_TEST_SUITE_P(, Passeio,
                         ::testing::Values(Caso{4001, 1}, Caso{4001, 2}, Caso{4002, 1},
                                           Caso{4002, 2}, Caso{4003, 1}, Caso{4003, 2},
                                           Caso{4004, 1}, Caso{4004, 2}),
                         [](const ::testing::TestParamInfo<Caso>& info) {
                             return "Tipo" + std::to_string(info.param.tipo) + "Cargo" +
                                    std::to_string(info.param.cargo);
                         });

// With no evaluation open: the menus and toolbars of the closed state.
TEST(PasseioSemAvaliacao, EveryEntryAnswers) {
    Programa::Opcoes o;
    o.palavra1 = "#ZAPRO!";
    Programa p(o);
    ASSERT_TRUE(p.iniciado());
    Figuras f;
    f.avaliacaoAberta = false;
    percorre(p, f, {});
    imprime("sem avaliação"_w, f);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(p.sai());
}

} // namespace
} // namespace vorlap::percurso
