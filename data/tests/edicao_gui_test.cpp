// An editor already open on a record is brought back to the front by the table object.

#include "data/base/shareddbf.h"
#include "testsupport/testsupport.h"
#include "testsupport/toolkit/guifix.h"

namespace vorlap::test {
namespace {

using EditorFocus = GuiTest;

TEST_F(EditorFocus, AnOpenEditorIsRestoredAndHandedBack) {
    TempDir dir;
    SHAREDDBF t;
    t.Cria("ITENS", fromPath(dir.path()), {{"CODIGO", "C", 3, 0}}, {}, {}, 1);
    auto* editor = dialog();
    new Folha(editor, 40, 20);
    editor->Abre(false);
    editor->nEstado(3);
    ASSERT_EQ(editor->nEstado(), 3);
    t.NovaEdicao(4, Value("revisada"), editor);

    JANELA* found = nullptr;
    EXPECT_FALSE(t.lFocoEdicao(4, Value("primeira"), &found));
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(editor->nEstado(), 3);
    EXPECT_TRUE(t.lFocoEdicao(4, Value("revisada"), &found));
    EXPECT_EQ(found, editor);
    EXPECT_EQ(editor->nEstado(), 1);
    t.FimEdicao(4);
    t.Fim();
    editor->Fim();
}

} // namespace
} // namespace vorlap::test
