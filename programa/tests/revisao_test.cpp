// The orthography review driven through its windows: the examiner chooses the individual
// comments, the review program (a small script) corrects a word and spoils tag lines of the
// document, and the program reads it back. The portions whose tag lines went wrong are not
// written; the examiner's corrections of them are shown in a window from which they can be
// copied, each under the comment it was meant for; the other portions are written.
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

// The examiner's three comments, as stored and as the review corrects them.
const std::vector<std::string> kComentarios = {"A organizaçao define seus valores."_w,
                                               "A organizaçao mede seus processos."_w,
                                               "A organizaçao aprende com os resultados."_w};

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

struct CasoRevisao {
    const char* nome;
    // What the script does to the document after the correction, given the tags.
    std::function<std::string(const std::vector<std::string>&)> estraga;
    // The comments written (indexes), the others left as they were.
    std::vector<std::size_t> gravados;
    // The window's text, given the tags.
    std::function<std::string(const std::vector<std::string>&)> janela;
};

// The sed address of a tag's line.
std::string linhaDaTag(const std::string& tag) {
    return "/^\\[" + tag + "\\]\\r\\?$/";
}

const std::vector<CasoRevisao>& casosRevisao() {
    static const std::vector<CasoRevisao> all = {
        // The second tag line deleted: its text stands in the first portion, and neither is
        // written; the third is.
        {"TagRemovida",
         [](const std::vector<std::string>& t) {
             return "sed -i '" + linhaDaTag(t[1]) + "d' \"$1\"";
         },
         {2},
         [](const std::vector<std::string>& t) {
             return parte(t[0], "pode conter o texto de [" + t[1] + "]",
                          corrigido(kComentarios[0]) + "\n\n\n" + corrigido(kComentarios[1]));
         }},
        // A copy of the first tag, with a text, pasted after the third comment: neither the
        // first nor the third is written; the second is.
        {"TagRepetida",
         [](const std::vector<std::string>& t) {
             return "sed -i 's/^A organização aprende com os resultados\\.\\r$/&\\n[" + t[0] +
                    "]\\r\\nA organização define e divulga seus valores.\\r/' \"$1\"";
         },
         {1},
         [](const std::vector<std::string>& t) {
             return parte(t[0], "código repetido: texto após a cópia 1 de 2"_w,
                          corrigido(kComentarios[0])) +
                    "\n\n" +
                    parte(t[0], "código repetido: texto após a cópia 2 de 2"_w,
                          "A organização define e divulga seus valores."_w) +
                    "\n\n" +
                    parte(t[2], "contém uma cópia do código ["_w + t[0] + "]",
                          corrigido(kComentarios[2]));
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
        if (s.modais[i].texto.rfind("A revisão foi concluída."_w, 0) == 0) mensagem = i;
        if (s.modais[i].ident == "TextoRevisado") janela = i;
    }
    EXPECT_LT(mensagem, janela) << s.resumo();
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
