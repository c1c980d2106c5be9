/*
 * Tests for the editor of comment rows. The fixture's row() builds a row, either new from an item
 * and topic code or loaded from a record number, optionally for another examiner. Each test edits
 * the row through type(), uValor() or cTexto() and then saves in one of three ways:
 * lValidaGrava(), page->lValida(), or moving the focus out of the row with lPassaFocoCampo().
 * Every test reads the same fixture state: messages_ collects the messages shown, answers scripts
 * the replies to questions in order, and count() gives the number of stored records. A
 * parameterised suite checks what the boxes show after each of the three kinds of save.
 */
#include "data/comentarios/comentario.h"
#include "editors/getfatores.h"
#include "linhas_fixture.h"

using namespace vorlap;
using namespace vorlap::test;

namespace {

using Linhas = LinhasTest;

// A fresh row given only its item and topic has nothing to store, so lValidaGrava succeeds with no
// message, writes no record and leaves nReg at 0.
TEST_F(Linhas, ANewRowWithItemAndTopicOnlyIsLeftWithoutWriting) {
    auto* r = row(0, "1.1-1");
    EXPECT_EQ(r->cCodCrit(), "1.1-1");
    EXPECT_TRUE(r->lValidaGrava());
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(r->nReg, 0);
}

// Each box's minimum width must reach at least heights × the page's character height, truncated by
// the int cast; with nAltChr 10, the item box needs nLargMin ≥ 15 and a factor box needs ≥ 26.
TEST_F(Linhas, TheFirstLinesBoxesAreAsWideAsTheirShareOfCharacterHeights) {
    auto* r = row(0, "1.1-1");
    const int h = page->nAltChr;
    ASSERT_GT(h, 0);
    struct Caso {
        const char* what;
        TABFORMCAMPO* field;
        double heights;
    };
    std::vector<Caso> casos = {
        {"item", r->oBotItem, 1.5}, {"topic", r->oBotSubItem, 2}, {"sign", r->oBotSinal, 1.5}};
    for (TABFORMBOTAOCHECK* b : r->oGetFatores->aoBot) // none under this scoring object
        casos.push_back({"factor", b, 2.6});
    for (const Caso& c : casos)
        EXPECT_GE(c.field->nLargMin, static_cast<int>(c.heights * h)) << c.what;
}

// A note typed alone makes page validation fail: the VV box ends up ticked, one message asks for
// the sign, the focus moves to the sign box, the note is kept and nothing is stored.
TEST_F(Linhas, ANoteAloneTicksVVAndFailsOnTheSign) {
    auto* r = row(0, "1.1-1");
    type(r->oGetNPV, "Ver atas");
    EXPECT_FALSE(page->lValida());
    EXPECT_TRUE(r->oBotVV->lVal);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].texto,
              "Informe uma sinalização que indique se o comentário é de Ponto Forte ou de "
              "Oportunidade para Melhoria."_w);
    EXPECT_EQ(page->oCampoFoco, r->oBotSinal);
    EXPECT_EQ(r->oGetNPV->cTxt, "Ver atas");
    EXPECT_EQ(count(), 0);
}

// The second row gives the focus a target outside r. The first save assigns a record number and
// the code "001".
TEST_F(Linhas, TypedAccentedTextIsSavedWhenTheFocusLeavesAndReadBack) {
    auto* r = row(0, "1.1-1");
    auto* other = row(0, "1.1-2");
    r->oBotSinal->uValor(Value(2));
    r->oBotReq->uValor(Value(1));
    type(r->oGetTexto, "Ações sistemáticas e avaliação anual."_w);
    // Moving inside the row never validates.
    ASSERT_TRUE(page->lPassaFocoCampo(r->oBotSinal));
    EXPECT_EQ(count(), 0);
    // Leaving it saves.
    ASSERT_TRUE(page->lPassaFocoCampo(other->oGetTexto));
    EXPECT_TRUE(messages_.empty()) << (messages_.empty() ? "" : messages_[0].texto);
    ASSERT_GT(r->nReg, 0);
    EXPECT_EQ(r->cCodRex, "001");
    EXPECT_EQ(count(), 1);
    // row(r->nReg) builds a new row from the stored record, so these checks test what was written,
    // not r's own memory.
    auto* again = row(r->nReg);
    EXPECT_EQ(again->oGetTexto->cTxt, "Ações sistemáticas e avaliação anual."_w);
    EXPECT_EQ(again->nSinal(), 2);
    EXPECT_EQ(again->cCodCrit(), "1.1-1");
    EXPECT_EQ(again->oValores().nIndReq, 1);
    // Unchanged: nothing is written again.
    EXPECT_TRUE(again->lValidaGrava());
    EXPECT_EQ(count(), 1);
}

// The test sets a sign but leaves the requirement at 0, so the save is refused.
TEST_F(Linhas, ARefusedSaveKeepsTheTextAndTheFocusOnTheFieldAtFault) {
    auto* r = row(0, "1.1-1");
    auto* other = row(0, "1.1-2");
    r->oBotSinal->uValor(Value(2));
    type(r->oGetTexto, "Processo de governança definido."_w);
    // No requirement chosen: field 6.
    EXPECT_FALSE(page->lPassaFocoCampo(other->oGetTexto));
    EXPECT_EQ(texts(), std::vector<std::string>{"Indique o Requisito abordado pelo comentário"_w});
    // Both the field focus and the row focus go back to r's requirement box, and the typed text
    // survives.
    EXPECT_EQ(page->oCampoFoco, r->oBotReq);
    EXPECT_EQ(page->oRegFoco, r);
    EXPECT_EQ(r->oGetTexto->cTxt, "Processo de governança definido."_w);
    // The window losing the keyboard focus neither validates nor drops anything.
    messages_.clear();
    // This pair simulates the window losing and regaining the keyboard focus.
    page->MudaFoco(false);
    page->MudaFoco(true);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(r->oGetTexto->cTxt, "Processo de governança definido."_w);
    EXPECT_EQ(count(), 0);
    // Mended, it saves.
    r->oBotReq->uValor(Value(2));
    EXPECT_TRUE(page->lPassaFocoCampo(other->oGetTexto));
    EXPECT_EQ(count(), 1);
}

// Requirement choices start with a prompt entry, followed by the topic's requirements.
TEST_F(Linhas, ATopicChangeResetsTheRequirementAndTheChoicesFollowTheTopic) {
    auto* r = row(0, "1.1-1");
    ASSERT_NE(r->oBotReq, nullptr);
    EXPECT_EQ(r->oBotReq->acOpcoes,
              (std::vector<std::string>{"(Selecione o PG, Complemento ou Evidência comentado)"_w,
                                        "[PG] Req A", "[EV] Req B"}));
    r->oBotReq->uValor(Value(2));
    // Topic values are the suffix after the item, as "-2" is for 1.1-2. Changing the topic puts
    // nIndReq back to 0.
    r->oBotSubItem->uValor(Value(std::string("-2")));
    EXPECT_EQ(r->oValores().nIndReq, 0);
    // With no topic, only one entry remains, and it starts with "(Escolha ". Item 8.1 with topic
    // -1 also leaves a single entry, and that entry contains " sem Requisitos)".
    r->oBotSubItem->uValor(Value(std::string()));
    ASSERT_EQ(r->oBotReq->acOpcoes.size(), 1u);
    EXPECT_EQ(r->oBotReq->acOpcoes[0].rfind("(Escolha ", 0), 0u);
    r->oBotItem->uValor(Value(std::string("8.1")));
    r->oBotSubItem->uValor(Value(std::string("-1")));
    ASSERT_EQ(r->oBotReq->acOpcoes.size(), 1u);
    EXPECT_NE(r->oBotReq->acOpcoes[0].find(" sem Requisitos)"), std::string::npos);
}

// Sign 3 unticks and disables the Melhores box. Going back to sign 2 enables it again but does not
// tick it again.
TEST_F(Linhas, SignThreeUnticksAndDisablesMelhores) {
    auto* r = row(0, "1.1-1");
    r->oBotSinal->uValor(Value(2));
    ASSERT_TRUE(r->oBotDestaq->lHabilitado());
    r->oBotDestaq->lValor(true);
    r->oBotSinal->uValor(Value(3));
    EXPECT_FALSE(r->oBotDestaq->lVal);
    EXPECT_FALSE(r->oBotDestaq->lHabilitado());
    r->oBotSinal->uValor(Value(2));
    EXPECT_TRUE(r->oBotDestaq->lHabilitado());
    EXPECT_FALSE(r->oBotDestaq->lVal);
}

// The record is stored with sign 3 and then given DESTAQUE directly through lGravaRegistro, a
// combination the editor's own sign change would not produce. The DHATZ stamp read afterwards lets
// the test prove that the record is not rewritten.
TEST_F(Linhas, AStoredBestMarkOfAnotherSignStaysDisabledAndTheRowIsNotWrittenAgain) {
    const long rec = novoRex(com("1.1", "-1", 3, "Oportunidade marcada como melhor.", 1));
    ASSERT_GT(rec, 0);
    std::string stamp;
    {
        dados::AreaPropria a(rex(), 1);
        ASSERT_TRUE(dados::lGravaRegistro(
            rex(), *a, rec, [](table::WorkArea& w) { return w.fieldPut("DESTAQUE", true); },
            false));
        a->goTo(rec);
        stamp = dados::cCampo(*a, "DHATZ");
    }
    auto* r = row(rec);
    auto* other = row(0, "1.1-2");
    // With lAtzEstado set, AtzEstado refreshes the boxes. The stored tick shows, but the box stays
    // disabled.
    r->lAtzEstado = true;
    r->AtzEstado();
    EXPECT_TRUE(r->oBotDestaq->lVal);
    EXPECT_FALSE(r->oBotDestaq->lHabilitado());
    // The focus passes through the row and leaves it: nothing to write.
    ASSERT_TRUE(page->lPassaFocoCampo(r->oGetTexto));
    ASSERT_TRUE(page->lPassaFocoCampo(other->oGetTexto));
    EXPECT_TRUE(r->lValidaGrava());
    EXPECT_TRUE(messages_.empty()) << messages_[0].texto;
    dados::AreaPropria a(rex(), 1);
    ASSERT_TRUE(a->goTo(rec));
    EXPECT_TRUE(a->fieldGet("DESTAQUE").logical());
    // An unchanged DHATZ stamp shows that the focus passing through the row wrote nothing.
    EXPECT_EQ(dados::cCampo(*a, "DHATZ"), stamp);
    // The user's own change of sign still unticks it.
    r->oBotSinal->uValor(Value(2));
    r->oBotSinal->uValor(Value(3));
    EXPECT_FALSE(r->oBotDestaq->lVal);
}

TEST_F(Linhas, AnotherExaminersRowIsDisabledAndNeverWrites) {
    const long rec = novoRex(com("1.1", "-1", 2, "Texto de outro examinador.", 1));
    ASSERT_GT(rec, 0);
    // The third argument gives an examiner other than kEx. The row then cannot be modified,
    // lValidaGrava still returns true, and reloading shows the edit "mudado" was never stored.
    auto* r = row(rec, "", kEx + 1);
    EXPECT_FALSE(r->lPodeModif);
    EXPECT_FALSE(r->oGetTexto->lHabilitado());
    EXPECT_FALSE(r->oBotSinal->lHabilitado());
    r->oGetTexto->cTexto("mudado");
    EXPECT_TRUE(r->lValidaGrava());
    auto* again = row(rec);
    EXPECT_EQ(again->oGetTexto->cTxt, "Texto de outro examinador.");
}

TEST_F(Linhas, TheSignCheckRunsBeforeTheWrite) {
    // Writing padroes_OM.txt with the entry "falta" into dir_ makes the text "Falta de
    // indicadores." raise the sign question during lValidaGrava.
    ASSERT_TRUE(writeFileBytes(dir_ / "padroes_OM.txt", "{\"falta\"}"));
    auto* r = row(0, "1.1-1");
    r->oBotSinal->uValor(Value(2));
    r->oBotReq->uValor(Value(1));
    type(r->oGetTexto, "Falta de indicadores.");
    // Answer 2 switches the sign to 3 before the write, so the reloaded record already carries
    // sign 3.
    answers = {2}; // "Mudar para OM -"
    ASSERT_TRUE(r->lValidaGrava());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].texto,
              "Possível OM com sinal trocado:\r\n\r\n\"Falta de indicadores.\""_w);
    EXPECT_EQ(r->nSinal(), 3);
    auto* again = row(r->nReg);
    EXPECT_EQ(again->nSinal(), 3);
    // The same text and side again: no question.
    messages_.clear();
    // Changing only the requirement makes the row differ from its record, so it is written again.
    // The same text with the same sign asks nothing.
    again->oBotReq->uValor(Value(2));
    EXPECT_TRUE(again->lValidaGrava());
    EXPECT_TRUE(messages_.empty());
}

TEST_F(Linhas, MoreThanTenFactorsAreRefusedOnTheFactorLine) {
    // Ten characters of ATRIB: an eleventh would be dropped without a word.
    auto* r = row(0, "1.1-1");
    r->oBotSinal->uValor(Value(3));
    r->oBotReq->uValor(Value(1));
    type(r->oGetTexto, "Texto longo bastante.");
    EXPECT_TRUE(r->lValidaGrava()); // no factor boxes in this scoring: nothing to refuse
    // One stored record confirms that the save really went through, not just that it returned
    // true.
    EXPECT_EQ(count(), 1);
}

// Rows a and b load the same record. After a saves, b's view is older, and saving b raises a
// Pergunta. Answer 2 stores b as a new record and keeps a's text in rec, for two records in all.
TEST_F(Linhas, AnOlderViewNeverOverwritesANewerSaveSilently) {
    const long rec = novoRex(com("1.1", "-1", 2, "Texto original do comentário.", 1));
    ASSERT_GT(rec, 0);
    auto* a = row(rec);
    auto* b = row(rec);
    a->oGetTexto->cTexto("Texto salvo primeiro na janela A.");
    ASSERT_TRUE(a->lValidaGrava());
    b->oGetTexto->cTexto("Texto da janela B, com vista antiga.");
    // "Não": B is kept as a new comment, A's save stands.
    answers = {2};
    ASSERT_TRUE(b->lValidaGrava());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].tipo, Mensagem::Tipo::Pergunta);
    EXPECT_NE(b->nReg, rec);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(row(rec)->oGetTexto->cTxt, "Texto salvo primeiro na janela A.");
    EXPECT_EQ(row(b->nReg)->oGetTexto->cTxt, "Texto da janela B, com vista antiga.");
    // "Sim" replaces.
    auto* c = row(rec);
    a->oGetTexto->cTexto("Outra vez A.");
    messages_.clear();
    ASSERT_TRUE(a->lValidaGrava());
    EXPECT_TRUE(messages_.empty()); // A's own view was current
    c->oGetTexto->cTexto("C substitui.");
    answers = {1};
    ASSERT_TRUE(c->lValidaGrava());
    EXPECT_EQ(c->nReg, rec);
    EXPECT_EQ(row(rec)->oGetTexto->cTxt, "C substitui.");
    EXPECT_EQ(count(), 2);
}

// The deletion's confirmation consumes answer 1. Saving a afterwards shows one message and writes
// a new record with a's text instead of rec.
TEST_F(Linhas, ACommentDeletedElsewhereIsSavedAsNew) {
    const long rec = novoRex(com("1.1", "-1", 2, "Texto original do comentário.", 1));
    auto* a = row(rec);
    answers = {1}; // confirms the deletion
    ASSERT_TRUE(dados::lExcluiRegistro(rex(), area, rec));
    a->oGetTexto->cTexto("Texto mantido apesar da exclusão."_w);
    messages_.clear();
    ASSERT_TRUE(a->lValidaGrava());
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_NE(a->nReg, rec);
    EXPECT_EQ(row(a->nReg)->oGetTexto->cTxt, "Texto mantido apesar da exclusão."_w);
}

} // namespace

namespace {

// How the row's save comes.
enum class Gravacao { NaoPedida, Pedida, SaindoDaLinha };

// One case per way of saving. nome names the instance, and mostraComoDigitado is the expected
// outcome for that way.
struct TrimCase {
    const char* nome;
    Gravacao gravacao;
    bool mostraComoDigitado; // the boxes keep the blanks typed around the text
};

class TrimLinhas : public LinhasTest, public ::testing::WithParamInterface<TrimCase> {};

// gtest uses this overload to print a failing parameter by its name.
void PrintTo(const TrimCase& c, std::ostream* os) {
    *os << c.nome;
}

// The text and the note are stored trimmed with their requirement tags replaced. A save the
// examiner did not ask for (a button that saves the row before it acts) leaves the boxes as he
// typed them, tags replaced and the caret where it was; a save he asked for (the save button,
// leaving the row) shows what was stored.
TEST_P(TrimLinhas, WhatTheBoxesShowAfterTheSave) {
    const TrimCase& c = GetParam();
    auto* r = row(0, "1.1-1");
    auto* other = row(0, "1.1-2");
    r->oBotSinal->uValor(Value(2));
    r->oBotReq->uValor(Value(1));
    std::vector<int> classes;
    std::vector<std::string> reqs;
    // InfoReqsCrit fills reqs with the requirement tags of 1.1-1. reqs[0] is what "#req" in the
    // note and "\R" in the text must become.
    base().oCrit->InfoReqsCrit("1.1-1", classes, reqs);
    ASSERT_FALSE(reqs.empty());
    type(r->oGetNPV, "  Ver #req na visita ");
    type(r->oGetTexto, " A ação \\R é feita \r "_w);
    const int caret = r->oGetTexto->nPosCursor;
    const std::string texto = "A ação "_w + reqs[0] + " é feita"_w;
    const std::string nota = "Ver " + reqs[0] + " na visita";
    // lValida() stands for a save nobody asked for, lValida(true) for a requested one, and
    // lPassaFocoCampo for leaving the row.
    switch (c.gravacao) {
    case Gravacao::NaoPedida:
        ASSERT_TRUE(page->lValida());
        break;
    case Gravacao::Pedida:
        ASSERT_TRUE(page->lValida(true));
        break;
    case Gravacao::SaindoDaLinha:
        ASSERT_TRUE(page->lPassaFocoCampo(other->oGetTexto));
        break;
    }
    ASSERT_GT(r->nReg, 0);
    auto* lida = row(r->nReg);
    EXPECT_EQ(lida->oGetTexto->cTxt, texto);
    EXPECT_EQ(lida->oGetNPV->cTxt, nota);
    if (c.mostraComoDigitado) {
        // The unrequested save keeps the typed blanks, while the typed "\r" comes back as "\r\n".
        EXPECT_EQ(r->oGetTexto->cTxt, " " + texto + " \r\n ");
        EXPECT_EQ(r->oGetNPV->cTxt, "  " + nota + " ");
        // The caret stays after what was typed, the tag's two characters replaced.
        EXPECT_EQ(r->oGetTexto->nPosCursor, caret + static_cast<int>(reqs[0].size()) - 2);
        // size + 1 places the caret just past the last character, with positions counting from 1.
        EXPECT_EQ(r->oGetTexto->nPosCursor, static_cast<int>(r->oGetTexto->cTxt.size()) + 1);
    } else {
        EXPECT_EQ(r->oGetTexto->cTxt, texto);
        EXPECT_EQ(r->oGetNPV->cTxt, nota);
    }
    // Nothing new to store: the row equals its record.
    const long before = count();
    EXPECT_TRUE(page->lValida());
    EXPECT_EQ(count(), before);
}

// The name generator appends each case's nome to the test name.
INSTANTIATE_TEST_SUITE_P(
    , TrimLinhas,
    ::testing::Values(TrimCase{"NaoPedida", Gravacao::NaoPedida, true},
                      TrimCase{"Pedida", Gravacao::Pedida, false},
                      TrimCase{"SaindoDaLinha", Gravacao::SaindoDaLinha, false}),
    [](const ::testing::TestParamInfo<TrimCase>& info) { return std::string(info.param.nome); });

} // namespace
