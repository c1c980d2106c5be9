// The orthography review driven through its windows: the examiner chooses the individual
// comments, the review program (a small script) corrects a word and spoils tag lines of the
// document, and the program reads it back. The portions whose tag lines went wrong, and those
// that may hold another's text, are not written and are named in the review's message; the
// examiner's corrections of them are shown in a window from which they can be copied, each under
// the comments whose text it may hold; the other portions are written.
#include "data/base/parmsistema.h"
#include "data/criterios/critdbf.h"
#include "data/criterios/terminologia.h"
#include "data/tabelas/basevorlane.h"
#include "programa/tests/percurso.h"
#include "shell/ortografia.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "support/textutil.h"
#include "testsupport/testsupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace vorlap::percurso::revisao {
namespace {

namespace fs = std::filesystem;

// The examiner's four comments, as stored and as the review corrects them.
const std::vector<std::string> kComentarios = {
    "A organizaçao define seus valores."_w, "A organizaçao mede seus processos."_w,
    "A organizaçao aprende com os resultados."_w, "A organizaçao melhora seus produtos."_w};

std::string corrigido(const std::string& text) {
    std::string out = text;
    const std::string wrong = "organizaçao"_w, right = "organização"_w;
    for (std::size_t at = out.find(wrong); at != std::string::npos; at = out.find(wrong, at))
        out.replace(at, wrong.size(), right);
    return out;
}

// The tags of the document and the text of each comment stored now, in the document's order.
std::vector<PorcaoRevisao> comentariosGuardados() {
    SelecaoRevisao choice;
    choice.lIndividuais = true;
    std::vector<std::string> leftOut;
    return aPorcoesRevisao(choice, leftOut);
}

// A portion as the window shows it: its tag, the comment it was meant for, why it was not
// written, and its revised text.
std::string parte(const std::string& tag, const std::string& why, const std::string& text) {
    const std::string examiner = tag.substr(7, 5), code = tag.substr(12, 3);
    const std::string topic = OBASESIS->oCrit->acCodCrit(0, -1).front() + "-1";
    return "[" + tag + "] Comentário individual "_w + code + " do " + OPARMSIS->cNomeEX + " " +
           examiner + ", " + CTRADUZTOKEN("topico") + " " + topic + " (" + why + "):\n" + text;
}

// A text's words, one blank between each two: a message box breaks its long lines where it
// needs to.
std::string palavras(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\r' || c == '\n';
        if (!blank)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

struct CasoRevisao {
    const char* nome;
    // What the script does to the document after the correction, given the tags.
    std::function<std::string(const std::vector<std::string>&)> estraga;
    // The comments written (indexes), the others left as they were.
    std::vector<std::size_t> gravados;
    // The window's text, given the tags.
    std::function<std::string(const std::vector<std::string>&)> janela;
    // The review's message, given the tags.
    std::function<std::string(const std::vector<std::string>&)> mensagem;
};

// The message's paragraphs on the portions not written, with the lines that name them.
std::string repetidos(const std::string& lines) {
    return "\n\nAs porções de texto abaixo não foram atualizadas porque um código de "
           "identificação aparece mais de uma vez no documento revisado, e não se sabe a que "
           "texto cada cópia pertence:"_w +
           lines;
}
std::string semCodigo(const std::string& lines) {
    return "\n\nAs porções de texto abaixo não foram atualizadas porque uma linha de código de "
           "identificação foi removida ou alterada no documento revisado, e não se sabe a que "
           "porção pertence o texto que a seguia:"_w +
           lines;
}

// The sed address of a tag's line.
std::string linhaDaTag(const std::string& tag) {
    return "/^\\[" + tag + "\\]\\r\\?$/";
}

const std::vector<CasoRevisao>& casosRevisao() {
    static const std::vector<CasoRevisao> all = {
        // The second tag line deleted: its text stands in the first portion, and neither is
        // written; the third and the fourth are.
        {"TagRemovida",
         [](const std::vector<std::string>& t) {
             return "sed -i '" + linhaDaTag(t[1]) + "d' \"$1\"";
         },
         {2, 3},
         [](const std::vector<std::string>& t) {
             return parte(t[0], "pode conter o texto de [" + t[1] + "]",
                          corrigido(kComentarios[0]) + "\n\n\n" + corrigido(kComentarios[1]));
         },
         [](const std::vector<std::string>& t) {
             return "A revisão foi concluída."_w +
                    semCodigo("\n[" + t[0] + "] (pode conter o texto de [" + t[1] + "])\n[" + t[1] +
                              "] (linha de código removida ou alterada)"_w);
         }},
        // A copy of the first tag, with a text, pasted after the third comment: neither the
        // first nor the third (which may go on after the copy) is written; the second and the
        // fourth are.
        {"TagRepetida",
         [](const std::vector<std::string>& t) {
             return "sed -i 's/^A organização aprende com os resultados\\.\\r$/&\\n[" + t[0] +
                    "]\\r\\nA organização define e divulga seus valores.\\r/' \"$1\"";
         },
         {1, 3},
         [](const std::vector<std::string>& t) {
             return parte(t[0], "código repetido: texto após a cópia 1 de 2"_w,
                          corrigido(kComentarios[0])) +
                    "\n\n" +
                    parte(t[2], "contém uma cópia do código ["_w + t[0] + "]",
                          corrigido(kComentarios[2])) +
                    "\n\n" +
                    parte(t[0],
                          "código repetido: texto após a cópia 2 de 2; pode conter também o "
                          "texto de ["_w +
                              t[2] + "]",
                          "A organização define e divulga seus valores."_w);
         },
         [](const std::vector<std::string>& t) {
             return "A revisão foi concluída."_w +
                    repetidos("\n[" + t[0] + "] (código repetido)\n["_w + t[2] +
                              "] (contém uma cópia do código ["_w + t[0] + "])");
         }},
        // The second tag line deleted and a second copy of the third portion pasted after the
        // fourth: the first portion holds the second's text up to the third's first copy, the
        // fourth holds the other copy. Nothing is written: every portion is named, and every
        // text is shown under the portions whose text it may hold.
        {"TagRemovidaEPorcaoColadaAdiante",
         [](const std::vector<std::string>& t) {
             return "sed -i '" + linhaDaTag(t[1]) +
                    "d' \"$1\"\nsed -i 's/^A organização melhora seus produtos\\.\\r$/&\\n[" +
                    t[2] + "]\\r\\n\\r\\nA organização aprende com os resultados.\\r/' \"$1\"";
         },
         {},
         [](const std::vector<std::string>& t) {
             return parte(t[0],
                          "contém uma cópia do código ["_w + t[2] + "]; pode conter o texto de [" +
                              t[1] + "]",
                          corrigido(kComentarios[0]) + "\n\n\n" + corrigido(kComentarios[1])) +
                    "\n\n" +
                    parte(t[2],
                          "código repetido: texto após a cópia 1 de 2; pode conter também o "
                          "texto de ["_w +
                              t[0] + "], [" + t[1] + "]",
                          corrigido(kComentarios[2])) +
                    "\n\n" +
                    parte(t[3], "contém uma cópia do código ["_w + t[2] + "]",
                          corrigido(kComentarios[3])) +
                    "\n\n" +
                    parte(t[2],
                          "código repetido: texto após a cópia 2 de 2; pode conter também o "
                          "texto de ["_w +
                              t[3] + "]",
                          corrigido(kComentarios[2]));
         },
         [](const std::vector<std::string>& t) {
             return "A revisão foi concluída e nenhuma correção foi feita."_w +
                    repetidos("\n[" + t[0] + "] (contém uma cópia do código ["_w + t[2] + "])\n[" +
                              t[2] + "] (código repetido)\n["_w + t[3] +
                              "] (contém uma cópia do código ["_w + t[2] + "])") +
                    semCodigo("\n[" + t[0] + "] (pode conter o texto de [" + t[1] + "])\n[" + t[1] +
                              "] (linha de código removida ou alterada)"_w);
         }},
    };
    return all;
}

std::vector<std::string> nomesRevisao() {
    std::vector<std::string> out;
    for (const CasoRevisao& c : casosRevisao())
        out.emplace_back(c.nome);
    return out;
}

// What the examiner found in the window of the texts not written.
struct JanelaDeTextos {
    bool vista = false;
    std::string texto;   // its memo's text
    std::string rotulos; // its labels
    bool somenteLeitura = false;
    std::string copiado; // the clipboard after selecting all and copying
};

class RevisaoOrtografica : public ::testing::TestWithParam<std::string> {};

TEST_P(RevisaoOrtografica, TheCorrectionsOfPortionsNotWrittenAreShownToBeCopied) {
    const CasoRevisao* caso = nullptr;
    for (const CasoRevisao& c : casosRevisao())
        if (GetParam() == c.nome) caso = &c;
    ASSERT_NE(caso, nullptr);

    test::TempDir dir;
    const fs::path script = dir / "revisor.sh", fim = dir / "revisor.fim";
    Programa::Opcoes opcoes;
    opcoes.config.emplace_back("ExeRevisor", fromPath(script));
    Programa p(opcoes);
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    const std::string item = OBASESIS->oCrit->acCodCrit(0, -1).front();
    for (const std::string& text : kComentarios)
        ASSERT_TRUE(comentaIndividual(item, text));
    const std::vector<PorcaoRevisao> antes = comentariosGuardados();
    ASSERT_EQ(antes.size(), kComentarios.size());
    std::vector<std::string> tags;
    for (std::size_t k = 0; k < antes.size(); ++k) {
        ASSERT_EQ(antes[k].cTexto, kComentarios[k]) << k;
        tags.push_back(antes[k].cTag);
    }

    // The review program: the word corrected everywhere, then the document spoiled.
    std::ofstream(script) << "#!/bin/sh\nsed -i 's/organizaçao/organização/g' \"$1\"\n"
                          << caso->estraga(tags) << "\n: > '" << fim.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);

    p.quando("VerifOrtografica1", [](Janela& j) {
        EXPECT_TRUE(j.escolhe("Comentários individuais"_w));
        EXPECT_TRUE(j.pressiona("Ok"));
    });
    p.quando("Revisão ortográfica manual"_w, [&fim](Janela& j) {
        EXPECT_TRUE(espera([&fim] { return fs::exists(fim); }, 60000));
        EXPECT_TRUE(j.pressiona("Concluir"));
    });
    // "Deseja efetivar as alterações feitas na revisão?"
    p.quando("Confirmacao", "Sim");
    JanelaDeTextos vista;
    p.quando("TextoRevisado", [&vista](Janela& j) {
        vista.vista = true;
        vista.rotulos = j.texto();
        auto* memo = j.widget()->findChild<QPlainTextEdit*>();
        ASSERT_NE(memo, nullptr);
        vista.texto = fromQString(memo->toPlainText());
        vista.somenteLeitura = memo->isReadOnly();
        // The examiner selects it all and copies it.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
        vista.copiado = fromQString(QGuiApplication::clipboard()->text());
        EXPECT_TRUE(j.pressiona("Fechar"));
    });
    const Passo s = p.menu({"Ferramentas", "Verificação ortográfica"_w});
    EXPECT_TRUE(s.pressionado) << s.resumo();

    // The review's message names the portions not written; then the window shows their texts.
    ASSERT_TRUE(vista.vista) << s.resumo();
    EXPECT_EQ(vista.texto, caso->janela(tags)) << toUtf8(vista.texto);
    EXPECT_TRUE(vista.somenteLeitura);
    EXPECT_EQ(vista.copiado, vista.texto);
    EXPECT_EQ(vista.rotulos.rfind("Verificação ortográfica\nOs textos revisados abaixo não foram "
                                  "gravados.\nCopie o que desejar antes de fechar esta janela: "
                                  "ela não será exibida novamente.\n"_w,
                                  0),
              0u)
        << toUtf8(vista.rotulos);
    std::size_t mensagem = s.modais.size(), janela = s.modais.size();
    for (std::size_t i = 0; i < s.modais.size(); ++i) {
        if (s.modais[i].texto.rfind("A revisão foi concluída"_w, 0) == 0) mensagem = i;
        if (s.modais[i].ident == "TextoRevisado") janela = i;
    }
    ASSERT_LT(mensagem, janela) << s.resumo();
    EXPECT_EQ(palavras(s.modais[mensagem].texto), palavras(caso->mensagem(tags)))
        << toUtf8(s.modais[mensagem].texto);
    EXPECT_TRUE(p.regrasPendentes().empty()) << s.resumo();

    // The portions written, and those left as they were.
    const std::vector<PorcaoRevisao> depois = comentariosGuardados();
    ASSERT_EQ(depois.size(), kComentarios.size());
    for (std::size_t k = 0; k < depois.size(); ++k) {
        const bool gravado =
            std::find(caso->gravados.begin(), caso->gravados.end(), k) != caso->gravados.end();
        EXPECT_EQ(depois[k].cTexto, gravado ? corrigido(kComentarios[k]) : kComentarios[k]) << k;
    }
    EXPECT_TRUE(p.fechaAvaliacao()) << resumo(p.vistos());
    EXPECT_TRUE(p.sai());
}

INSTANTIATE_TEST_SUITE_P(Documentos, RevisaoOrtografica, ::testing::ValuesIn(nomesRevisao()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

} // namespace
} // namespace vorlap::percurso::revisao
