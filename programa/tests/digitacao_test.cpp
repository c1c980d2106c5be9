// Typing a comment in the individual comments editor as the examiner types it: a button that
// saves the row before it acts ("Form. 1") stores the text trimmed, with its requirement tag
// replaced, but leaves the text on the screen as he typed it, its last blank and its caret in
// place, so that he goes on typing where he was; the save button, which he asks for, shows what
// was stored.
#include "data/comentarios/comentario.h"
#include "data/comentarios/comrexdbf.h"
#include "data/criterios/critdbf.h"
#include "data/tabelas/basevorlane.h"
#include "editors/regcomentario.h"
#include "platform/table/workarea.h"
#include "programa/tests/cabe.h"
#include "programa/tests/percurso.h"
#include "support/text1252.h"
#include "toolkit/tabform.h"
#include "toolkit/tabformbotoes.h"
#include "toolkit/tabformmemo.h"

#include <QTest>
#include <gtest/gtest.h>

namespace vorlap::percurso {
namespace {

// The text stored for the comment of that record, as the table gives it.
std::string textoGravado(long record) {
    if (!OBASESIS || !OBASESIS->oComRex || record <= 0) return "(sem registro)";
    COMREXDBF& rex = *OBASESIS->oComRex;
    const int n = rex.nAbre();
    table::WorkArea* a = table::area(n);
    std::string text = "(não lido)";
    if (a && a->goTo(record))
        text = TABFORMREGCOMENTARIO::leRegistro(*a, OBASESIS->oCrit.get()).cTexto;
    rex.lFecha(n);
    return text;
}

// A click in the text box after its last character, as the examiner comes back to it.
void clicaDepoisDoTexto(TABFORM* page, const TABFORMCAIXAEDICAOMEMO* m) {
    const QPoint p(m->nX - page->nXscroll + m->nLarg - 4, m->nY - page->nYscroll + m->nAlt - 4);
    QTest::mouseClick(page->widget(), Qt::LeftButton, {}, p);
}

TEST(Digitacao, AButtonThatSavesTheRowFirstLeavesTheTextAsTyped) {
    Programa p;
    ASSERT_TRUE(p.iniciado());
    ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
    Passo s = p.barra("Comentários individuais"_w);
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    const Janela editor = s.janelas[0];
    ASSERT_TRUE(editor.clica("Novo comentário"_w));
    TABFORM* page = paginaDe(editor.janela());
    ASSERT_NE(page, nullptr);
    auto* row = dynamic_cast<TABFORMREGCOMENTARIO*>(page->oRegFoco);
    ASSERT_NE(row, nullptr);
    // A topic with requirements, a strength, its first requirement.
    ASSERT_GE(row->oBotSubItem->auValOpcoes.size(), 2u);
    row->oBotSubItem->uValor(row->oBotSubItem->auValOpcoes[1]);
    ASSERT_GE(row->oBotSinal->auValOpcoes.size(), 2u);
    row->oBotSinal->uValor(row->oBotSinal->auValOpcoes[1]);
    ASSERT_NE(row->oBotReq, nullptr);
    ASSERT_GE(row->oBotReq->auValOpcoes.size(), 2u);
    row->oBotReq->uValor(row->oBotReq->auValOpcoes[1]);
    std::vector<int> classes;
    std::vector<std::string> requisitos;
    OBASESIS->oCrit->InfoReqsCrit(row->cCodCrit(), classes, requisitos);
    ASSERT_FALSE(requisitos.empty());

    // Typed with a requirement tag and a blank last.
    ASSERT_TRUE(page->lPassaFocoCampo(row->oGetTexto));
    editor.digitaNoFoco("Conforme \\R, a ação é "_w);
    TABFORMCAIXAEDICAOMEMO* texto = row->oGetTexto;
    ASSERT_EQ(texto->cTxt, "Conforme \\R, a ação é "_w);

    // "Form. 1" saves the row first: stored trimmed, the tag replaced on the screen too, the
    // last blank and the caret as typed.
    s = p.executa([&editor] { editor.pressiona("Form. 1"); });
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    const std::string substituido = "Conforme " + requisitos[0] + ", a ação é"_w;
    EXPECT_EQ(textoGravado(row->nReg), substituido);
    EXPECT_EQ(texto->cTxt, substituido + " ");
    EXPECT_EQ(texto->nPosCursor, static_cast<int>(texto->cTxt.size()) + 1);
    EXPECT_TRUE(s.janelas[0].pressiona("Fechar"));

    // Back in the text: a click after it, End, and the typing goes on after the blank.
    clicaDepoisDoTexto(page, texto);
    editor.tecla(Qt::Key_End);
    editor.digitaNoFoco("Parte 2");
    EXPECT_EQ(texto->cTxt, substituido + " Parte 2");

    // The save button, asked for: the box shows what was stored, trimmed.
    editor.digitaNoFoco("  ");
    ASSERT_TRUE(editor.clica("Salvar comentário"_w));
    EXPECT_EQ(textoGravado(row->nReg), substituido + " Parte 2");
    EXPECT_EQ(texto->cTxt, substituido + " Parte 2");

    EXPECT_TRUE(editor.pressiona("Fechar"));
    EXPECT_FALSE(editor.existe()) << resumo(p.vistos());
    EXPECT_TRUE(p.sai());
}

} // namespace
} // namespace vorlap::percurso
