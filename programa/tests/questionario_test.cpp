// A questionnaire window as the examiner answers it with the mouse, every window real: an option
// picked in the cell's drop-down and, at once, a click on another question, again and again;
// each answer is stored for the question that was shown beside the cell when it was picked.
#include "data/base/registros.h"
#include "data/navegador/swbrowser.h"
#include "data/tabelas/basevorlane.h"
#include "data/textos/avcicpergdbf.h"
#include "data/textos/avcicrespdbf.h"
#include "editors/avalciclo.h"
#include "platform/table/workarea.h"
#include "programa/tests/percurso.h"
#include "support/text1252.h"
#include "testsupport/editors/escolheopcao.h"
#include "toolkit/combo.h"
#include "toolkit/controles.h"
#include "toolkit/janela.h"
#include "toolkit/popup.h"
#include "toolkit/tabela.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace vorlap::percurso {
namespace {

using namespace dados;

TEST(Questionario, AnOptionPickedAndAnotherQuestionClickedAtOnceGoToTheQuestionShown) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    Passo s = p.barra("Avaliação do Processo"_w);
    ASSERT_TRUE(s.pressionado) << s.resumo();
    CELULAAVALCICLO* c = oCelulaAvalCiclo(4);
    ASSERT_NE(c, nullptr) << s.resumo();
    AVCICPERGDBF& perguntas = *OBASESIS->oAPperg;
    AVCICRESPDBF& respostas = *OBASESIS->oAPresp;
    TABELA* grade = c->oBrw->oDlb;

    // The option questions among the rows in view (the list shows the questions in code order).
    std::vector<std::pair<int, std::string>> opcoes; // row, code
    {
        AreaPropria q(perguntas, 1);
        ASSERT_TRUE(q.ok());
        int row = 0;
        for (q->goTop(); !q->eof(); q->skip()) {
            ++row;
            if (row < grade->nPrimLinTela || row >= grade->nPrimLinTela + grade->nLinsTela)
                continue;
            if (nCampo(*q, "TIPOQ") == 2) opcoes.emplace_back(row, cCampo(*q, "CODQ"));
        }
    }
    ASSERT_GE(opcoes.size(), 3u);
    opcoes.resize(3);
    const auto linha = [grade](int row) {
        return QPoint(grade->anColX[0] + 4, grade->nAltBotao + 2 +
                                                (row - grade->nPrimLinTela) * grade->nAltLinha +
                                                grade->nAltLinha / 2);
    };

    // On each, an option, and at once a click on the next one.
    std::map<std::string, int> esperado;
    QTest::mouseClick(grade->oC3, Qt::LeftButton, {}, linha(opcoes[0].first));
    QApplication::processEvents();
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        const auto& [row, code] = opcoes[round % 3];
        ASSERT_EQ(grade->nLinAtual, row);
        ASSERT_EQ(c->cCodQ, code);
        ASSERT_EQ(c->oGetTexto->cTexto().substr(0, 3), code);
        const int option = 1 + (round / 3) % 2;
        test::escolheOpcao(c, option);
        esperado[code] = option;
        QTest::mouseClick(grade->oC3, Qt::LeftButton, {}, linha(opcoes[(round + 1) % 3].first));
        QApplication::processEvents();
    }
    ASSERT_TRUE(c->lSalva());
    for (const auto& [code, option] : esperado) {
        AreaPropria a(respostas, 1);
        ASSERT_TRUE(lBusca(*a, cChaveResposta(c->nNumCand, c->nEx, code))) << code;
        EXPECT_EQ(nCampo(*a, "OPCAO"), option) << code;
    }

    Janela janela(oJanelaAvalCiclo(4)->oC3.data());
    ASSERT_TRUE(janela.pressiona("Fechar"));
    ASSERT_TRUE(espera([&janela] { return !janela.existe(); })) << resumo(p.vistos());
    EXPECT_TRUE(p.fechaAvaliacao()) << resumo(p.vistos());
    EXPECT_TRUE(p.sai()) << resumo(p.vistos());
}

} // namespace
} // namespace vorlap::percurso
