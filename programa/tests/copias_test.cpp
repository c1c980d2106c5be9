// Two copies of the program, the same examiner, on one evaluation folder, each with its
// individual comment editor open on the same item: a comment one copy saves is shown by the
// other's "Atualizar página", and still after an item change and back, both ways; an item's
// score one copy saves through its score editor is shown by the other's score button after
// "Atualizar página", and by its open score grid once that is made active. And an index file of
// the comments table that cannot be read while one copy holds the table: the other copy's editor
// opens, and the next opening without other users builds the index again. Each copy is a
// program of its own (a fresh copy of this test program) driven through its windows; the copies
// take turns through files in the folder.
#include "data/base/recortes.h"
#include "data/base/registros.h"
#include "data/criterios/critdbf.h"
#include "data/examinadores/ponexdbf.h"
#include "data/examinadores/sispon.h"
#include "data/navegador/swbrowser.h"
#include "data/tabelas/basevorlane.h"
#include "editors/janelaedicaocomrex.h"
#include "editors/regcomentario.h"
#include "editors/regcomrex.h"
#include "platform/table/ntx.h"
#include "platform/table/workarea.h"
#include "programa/tests/percurso.h"
#include "scoring/qdpont.h"
#include "support/text1252.h"
#include "testsupport/testsupport.h"
#include "toolkit/bitmap.h"
#include "toolkit/controles.h"
#include "toolkit/tabela.h"
#include "toolkit/tabform.h"
#include "toolkit/tabformbotoes.h"
#include "toolkit/tabformmemo.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vorlap::percurso {
namespace {

namespace fs = std::filesystem;

// Each wait for the other copy: a start of the program under the sanitizers included.
constexpr int kPrazo = 240000;

const std::string kTextoA = "Comentario de A: ação registrada na cópia A."_w;
const std::string kTextoB = "Comentario de B: gestão revista na cópia B."_w;

// The turns of the two copies: a file a step, and one when a copy has ended (a copy that ended
// early never keeps the other waiting until its deadline).
class Turnos {
public:
    Turnos(fs::path dir, char eu) : dir_(std::move(dir)), eu_(eu), outra_(eu == 'A' ? 'B' : 'A') {}
    ~Turnos() { test::writeFileBytes(dir_ / (std::string(1, eu_) + "-fim"), "1"); }
    Turnos(const Turnos&) = delete;
    Turnos& operator=(const Turnos&) = delete;

    void sinaliza(const std::string& passo) const {
        test::writeFileBytes(dir_ / (std::string(1, eu_) + "-" + passo), "1");
    }
    // True once the other copy has signalled the step; false when it ended first or the
    // deadline passed. The program goes on meanwhile.
    bool aguarda(const std::string& passo) const {
        const fs::path sinal = dir_ / (std::string(1, outra_) + "-" + passo);
        const fs::path fim = dir_ / (std::string(1, outra_) + "-fim");
        espera([&] { return fs::exists(sinal) || fs::exists(fim); }, kPrazo);
        return fs::exists(sinal);
    }

private:
    fs::path dir_;
    char eu_, outra_;
};

// The comment texts of the editor's rows, as the page shows them.
std::vector<std::string> textosDasLinhas(const JANELAEDICAOCOMREX* w) {
    std::vector<std::string> out;
    if (!w || !w->oTabForm) return out;
    for (TABFORMREGISTRO* r : w->oTabForm->aoReg)
        if (auto* c = dynamic_cast<TABFORMREGCOMENTARIO*>(r); c && c->oGetTexto)
            out.push_back(c->oGetTexto->cTxt);
    return out;
}

bool mostra(const JANELAEDICAOCOMREX* w, const std::string& text) {
    for (const std::string& t : textosDasLinhas(w))
        if (t == text) return true;
    return false;
}

std::string quais(const JANELAEDICAOCOMREX* w) {
    std::string out = "the rows of item " + (w ? toUtf8(w->cItem) : std::string("?")) + ":";
    for (const std::string& t : textosDasLinhas(w))
        out += "\n  [" + toUtf8(t) + "]";
    return out;
}

// The program started in the folder, the evaluation opened, the individual comment editor
// opened from its toolbar button on its first item.
struct Copia {
    explicit Copia(const std::string& pasta) : p(opcoes(pasta)) {}
    static Programa::Opcoes opcoes(const std::string& pasta) {
        Programa::Opcoes o;
        o.pasta = pasta;
        return o;
    }
    void abreEditor() {
        ASSERT_TRUE(p.iniciado());
        ASSERT_TRUE(p.abreAvaliacao()) << resumo(p.vistos());
        const Passo s = p.barra("Comentários individuais"_w);
        ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
        editor = s.janelas[0];
        w = janelaEdicaoComRex();
        ASSERT_NE(w, nullptr) << s.resumo();
        ASSERT_FALSE(w->cItem.empty());
    }
    // A new comment on the shown item: topic, sign and requirement chosen, the text typed key
    // by key (its accented letters as key events carrying them), then the save button.
    void comenta(const std::string& text) {
        ASSERT_TRUE(editor.clica("Novo comentário"_w));
        auto* row = dynamic_cast<TABFORMREGCOMREX*>(w->oTabForm->oRegFoco);
        ASSERT_NE(row, nullptr);
        ASSERT_GE(row->oBotSubItem->auValOpcoes.size(), 2u);
        row->oBotSubItem->uValor(row->oBotSubItem->auValOpcoes[1]);
        ASSERT_GE(row->oBotSinal->auValOpcoes.size(), 2u);
        row->oBotSinal->uValor(row->oBotSinal->auValOpcoes[1]);
        if (row->oBotReq && row->oBotReq->auValOpcoes.size() >= 2)
            row->oBotReq->uValor(row->oBotReq->auValOpcoes[1]);
        ASSERT_TRUE(w->oTabForm->lPassaFocoCampo(row->oGetTexto));
        editor.digitaNoFoco(text);
        ASSERT_EQ(row->oGetTexto->cTxt, text);
        const Passo s = p.executa([this] { EXPECT_TRUE(editor.clica("Salvar comentário"_w)); });
        EXPECT_TRUE(s.modais.empty()) << s.resumo();
        ASSERT_GT(row->nReg, 0) << "the comment was not saved; " << s.resumo();
    }
    // "Atualizar página", as the examiner presses it.
    void atualiza() {
        const Passo s = p.executa([this] { EXPECT_TRUE(editor.clica("Atualizar página"_w)); });
        EXPECT_TRUE(s.modais.empty()) << s.resumo();
    }
    // The next item's button, then the previous item's: back on the item.
    void vaiEVolta() {
        const std::string item = w->cItem;
        Passo s = p.executa([this] { EXPECT_TRUE(editor.clica(w->oBotSeg->cToolTip())); });
        EXPECT_NE(w->cItem, item) << s.resumo();
        s = p.executa([this] { EXPECT_TRUE(editor.clica(w->oBotAnt->cToolTip())); });
        EXPECT_EQ(w->cItem, item) << s.resumo();
    }
    void fecha() {
        EXPECT_TRUE(editor.pressiona("Fechar"));
        EXPECT_TRUE(espera([this] { return !editor.existe(); })) << resumo(p.vistos());
        EXPECT_TRUE(p.sai()) << resumo(p.vistos());
    }

    Programa p;
    Janela editor;
    JANELAEDICAOCOMREX* w = nullptr;
};

// Copy B: its editor open first, on the item's page, before A starts.
void copiaB(const std::string& pasta, const Turnos& t) {
    Copia b(pasta);
    b.abreEditor();
    if (::testing::Test::HasFatalFailure()) return;
    const std::string item = b.w->cItem;
    EXPECT_FALSE(mostra(b.w, kTextoA)) << quais(b.w);
    t.sinaliza("aberto");

    // A's comment, saved while this page was shown.
    ASSERT_TRUE(t.aguarda("gravou")) << "copy A did not save its comment";
    b.atualiza();
    EXPECT_EQ(b.w->cItem, item);
    EXPECT_TRUE(mostra(b.w, kTextoA))
        << "\"Atualizar página\" does not show the comment copy A saved; " << quais(b.w);
    b.vaiEVolta();
    EXPECT_TRUE(mostra(b.w, kTextoA))
        << "the item changed and back does not show the comment copy A saved; " << quais(b.w);

    // B's own comment, for A.
    b.comenta(kTextoB);
    EXPECT_TRUE(mostra(b.w, kTextoB)) << quais(b.w);
    t.sinaliza("gravou");
    EXPECT_TRUE(t.aguarda("conferiu")) << "copy A did not look at B's comment";
    b.fecha();
}

// Copy A: started once B's editor is open; comments the same item.
void copiaA(const std::string& pasta, const Turnos& t) {
    ASSERT_TRUE(t.aguarda("aberto")) << "copy B did not open its editor";
    Copia a(pasta);
    a.abreEditor();
    if (::testing::Test::HasFatalFailure()) return;
    a.comenta(kTextoA);
    if (::testing::Test::HasFatalFailure()) return;
    t.sinaliza("gravou");

    ASSERT_TRUE(t.aguarda("gravou")) << "copy B did not save its comment";
    a.atualiza();
    EXPECT_TRUE(mostra(a.w, kTextoB))
        << "\"Atualizar página\" does not show the comment copy B saved; " << quais(a.w);
    EXPECT_TRUE(mostra(a.w, kTextoA)) << quais(a.w);
    t.sinaliza("conferiu");
    a.fecha();
}

// The test in two copies of the program on one folder. In a copy (started by this function),
// the function of its role; here, the evaluation made (and `prepara` run in the program that
// made it) before the copies start, then B started, then A, and once both ended `depois` (given
// the program folder).
using PapelCopia = void (*)(const std::string& pasta, const Turnos& t);
void emDuasCopias(const std::function<void(Programa&)>& prepara, PapelCopia copiaA,
                  PapelCopia copiaB,
                  const std::function<void(const std::string& pasta)>& depois = {}) {
    // In a copy: the role, its letter, then the program folder.
    if (const std::string papel = test::copyRole(); !papel.empty()) {
        const std::string pasta = papel.substr(1);
        SCOPED_TRACE(std::string("copy ") + papel[0]);
        const Turnos t(fs::path(toPath(pasta)) / "turnos", papel[0]);
        if (papel[0] == 'A')
            copiaA(pasta, t);
        else
            copiaB(pasta, t);
        return;
    }
    test::TempDir dir;
    const fs::path pasta = dir.path() / "programa";
    fs::create_directories(pasta / "turnos");
    {
        // The evaluation, made by the examiner before the copies start.
        Programa::Opcoes o;
        o.pasta = fromPath(pasta);
        Programa p(o);
        ASSERT_TRUE(p.iniciado());
        ASSERT_TRUE(p.criaAvaliacao({})) << resumo(p.vistos());
        if (prepara) prepara(p);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(p.sai()) << resumo(p.vistos());
    }
    const int b = test::spawnCopy("B" + fromPath(pasta), dir.path() / "temporarios");
    ASSERT_GT(b, 0);
    const int a = test::spawnCopy("A" + fromPath(pasta), dir.path() / "temporarios");
    EXPECT_GT(a, 0);
    if (a > 0)
        EXPECT_TRUE(test::succeeded(a)) << "copy A";
    else
        test::writeFileBytes(pasta / "turnos" / "A-fim", "1"); // B waits for no one
    EXPECT_TRUE(test::succeeded(b)) << "copy B";
    if (depois) depois(fromPath(pasta));
}

TEST(DuasCopiasComentarios, ACommentSavedInOneCopyIsShownByTheOthersRefresh) {
    emDuasCopias({}, copiaA, copiaB);
}

// --- an examiner score saved in one copy, shown by the other

// The examiner of the copies (the one who made the evaluation).
int examinador() {
    return static_cast<int>(OBASESIS->oCtrl->uValor("NUMEX", 0).number());
}

// The score editor of the examiner's item: its identifier, its answer (each macro-factor list to
// its percentage, a choice every 10 %, then "Ok").
std::string identEditorPont(const std::string& item) {
    return "PonEx" + OBASESIS->oPonEx->oSisPon->cIDgetPerc(1) +
           std::to_string(OBASESIS->oCrit->nTipoCrit(item)) + "/" + std::to_string(examinador());
}
Resposta pontua(std::vector<int> percents) {
    return [percents](Janela& j) {
        escolhePercentuais(j.widget(), percents);
        if (::testing::Test::HasFatalFailure()) return;
        EXPECT_TRUE(j.pressiona("Ok"));
    };
}

// The examiner's score of the item as stored now, read through an area of its own: the field
// as the score grid writes it in its cell (the score editor's button: its caption).
std::string percGravado(const std::string& item, const std::string& campo) {
    PONEXDBF& t = *OBASESIS->oPonEx;
    dados::AreaPropria a(t, 1);
    if (!a.ok() || !dados::lBusca(*a, dados::cStrN(examinador(), 5) + dados::cPad(item, 7)))
        return "(no record)";
    table::selectArea(a.numero());
    const Block b = t.bValor(t.anIndCampo(std::vector<std::string>{campo}).at(0));
    const Value v = b ? b({}) : Value();
    return v.isTextOrMemo() ? semBrancos(v.text()) : "(no text)";
}
std::string legendaGravada(const std::string& item) {
    return item + " - " + OBASESIS->oPonEx->cTextoPerc(0, false, true, examinador(), item);
}

// What the open score grid paints in its current row's cell of the field.
std::string celulaDaGrade(const std::string& campo) {
    SWBROWSER* brw = oQdPontBrowser();
    if (!brw || !brw->oDlb) return "(no grid)";
    const TABELA* g = brw->oDlb;
    dados::AreaSelecionada keep;
    table::selectArea(brw->nArea);
    for (std::size_t i = 0; i < g->auColID.size() && i < g->abColValor.size(); ++i)
        if (g->auColID[i].text() == campo) {
            const Value v = g->abColValor[i] ? g->abColValor[i]({}) : Value();
            return v.isTextOrMemo() ? semBrancos(v.text()) : "(no text)";
        }
    return "(no column " + campo + ")";
}
std::string quadro(const std::string& item) {
    std::string out = "the grid's row of item " + toUtf8(item) + ":";
    for (const char* f : {"CODCRIT", "PERC1", "DHATZ1"})
        out += std::string(" ") + f + " [" + toUtf8(celulaDaGrade(f)) + "] stored [" +
               toUtf8(f == std::string("CODCRIT") ? item : percGravado(item, f)) + "]";
    return out;
}
bool gradeMostraOGravado(const std::string& item) {
    return celulaDaGrade("CODCRIT") == item &&
           celulaDaGrade("PERC1") == percGravado(item, "PERC1") &&
           celulaDaGrade("DHATZ1") == percGravado(item, "DHATZ1");
}
// The grid's window image is the one it paints from the record as stored: the record read
// again and the grid painted afresh give the same image.
bool imagemDaGradeAtual() {
    SWBROWSER* brw = oQdPontBrowser();
    const QImage* shown = brw && brw->oDlb ? brw->oDlb->imagemTela() : nullptr;
    table::WorkArea* a = brw ? table::area(brw->nArea) : nullptr;
    if (!shown || !a) return false;
    const QImage antes = shown->copy();
    a->skip(0);
    brw->oDlb->Refresca();
    const QImage* fresh = brw->oDlb->imagemTela();
    return fresh && *fresh == antes;
}

// The window raised and made active, as the examiner's click on it does.
bool ativa(const Janela& j) {
    QWidget* w = j.widget();
    if (!w) return false;
    w->raise();
    w->activateWindow();
    return espera([w] { return QApplication::activeWindow() == w; });
}

// Copy B: its editor and its score grid open on the item, scored 100 %, before A starts.
void olhaB(const std::string& pasta, const Turnos& t) {
    Copia b(pasta);
    b.abreEditor();
    if (::testing::Test::HasFatalFailure()) return;
    const std::string item = b.w->cItem;
    ASSERT_NE(b.w->oBotPerc, nullptr);
    const std::string antes = b.w->oBotPerc->cTexto();
    EXPECT_EQ(antes, legendaGravada(item));
    // The grid of the examiner's scores, from the editor's button: on the item's row.
    Passo s = b.p.executa([&b] { EXPECT_TRUE(b.editor.pressiona("Pont. Indiv.")); });
    ASSERT_EQ(s.janelas.size(), 1u) << s.resumo();
    const Janela grade = s.janelas[0];
    ASSERT_EQ(nQdPontAtividade(), 2200);
    EXPECT_TRUE(gradeMostraOGravado(item)) << quadro(item);
    const std::string percAntes = celulaDaGrade("PERC1"), horaAntes = celulaDaGrade("DHATZ1");
    // The examiner goes back to the editor; the grid stays open behind it.
    ASSERT_TRUE(ativa(b.editor));
    t.sinaliza("aberto");

    // A's score, saved while both windows were shown.
    ASSERT_TRUE(t.aguarda("pontuou")) << "copy A did not save its score";
    EXPECT_NE(percGravado(item, "PERC1"), percAntes);
    EXPECT_NE(percGravado(item, "DHATZ1"), horaAntes);
    b.atualiza();
    EXPECT_NE(b.w->oBotPerc->cTexto(), antes);
    EXPECT_EQ(b.w->oBotPerc->cTexto(), legendaGravada(item))
        << "\"Atualizar página\" does not show the score copy A saved";
    // The grid raised and made active, no row clicked: its row shows the new figure and time.
    ASSERT_TRUE(ativa(grade));
    EXPECT_TRUE(espera([&item] { return gradeMostraOGravado(item); }))
        << "the grid, made active, does not show the score copy A saved; " << quadro(item);
    EXPECT_TRUE(imagemDaGradeAtual()) << "the grid's window shows an image painted before";
    t.sinaliza("conferiu");

    ASSERT_TRUE(grade.pressiona("Fechar"));
    EXPECT_TRUE(espera([&grade] { return !grade.existe(); }));
    b.fecha();
}

// Copy A: started once B shows the score; changes it through the editor's score editor.
void pontuaA(const std::string& pasta, const Turnos& t) {
    ASSERT_TRUE(t.aguarda("aberto")) << "copy B did not open its windows";
    // The score's time is kept to the second: A saves in a later second than the first score
    // was saved in (before A started), so that the time B shows tells the two saves apart.
    const std::time_t inicio = std::time(nullptr);
    Copia a(pasta);
    a.abreEditor();
    if (::testing::Test::HasFatalFailure()) return;
    const std::string item = a.w->cItem;
    ASSERT_NE(a.w->oBotPerc, nullptr);
    // 100, 90, 80 and 80 %: 87.5 % for the item.
    a.p.quando(identEditorPont(item), pontua({100, 90, 80, 80}));
    ASSERT_TRUE(espera([inicio] { return std::time(nullptr) > inicio; }));
    const Passo s = a.p.executa([&a] { EXPECT_TRUE(a.editor.pressiona(a.w->oBotPerc->cTexto())); });
    EXPECT_TRUE(a.p.regrasPendentes().empty()) << s.resumo();
    EXPECT_EQ(percGravado(item, "PERC1"), "87.5%") << s.resumo();
    EXPECT_EQ(a.w->oBotPerc->cTexto(), legendaGravada(item));
    t.sinaliza("pontuou");
    EXPECT_TRUE(t.aguarda("conferiu")) << "copy B did not look at the score";
    a.fecha();
}

TEST(DuasCopiasPontuacao, AScoreSavedInOneCopyIsShownByTheOthersScoreButtonAndGrid) {
    emDuasCopias(
        [](Programa& p) {
            // The first item scored 100 % through the score editor.
            const std::string item = OBASESIS->oCrit->acCodCrit(0, -1).at(0);
            p.quando(identEditorPont(item), pontua({100, 100, 100, 100}));
            const Passo s = p.executa([&p, &item] {
                EXPECT_TRUE(LQDPONTATZPERC(examinador(), item, false, p.principal()));
            });
            EXPECT_TRUE(p.regrasPendentes().empty()) << s.resumo();
            ASSERT_EQ(percGravado(item, "PERC1"), "100.0%") << s.resumo();
        },
        pontuaA, olhaB);
}

// --- an index that cannot be read beside the other copy ----------------------------------------

// The evaluation folder ("Dados-...") of the program folder.
fs::path pastaDados(const std::string& pasta) {
    for (const auto& e : fs::directory_iterator(toPath(pasta)))
        if (e.is_directory() && e.path().filename().string().rfind("Dados-", 0) == 0)
            return e.path();
    return {};
}

// The message boxes that spoke of the index file, their texts in one line each (as the program
// wrote them; the box breaks them where they reach its width).
std::vector<Visto> sobre(const std::vector<Visto>& vistos, const std::string& arquivo) {
    std::vector<Visto> out;
    for (Visto v : vistos) {
        std::replace(v.texto.begin(), v.texto.end(), '\n', ' ');
        if (v.texto.find(arquivo) != std::string::npos) out.push_back(v);
    }
    return out;
}

// Copy A: its editor open, with a comment of its own, holds the comments table until B has
// looked.
void copiaAComIndice(const std::string& pasta, const Turnos& t) {
    Copia a(pasta);
    a.abreEditor();
    if (::testing::Test::HasFatalFailure()) return;
    a.comenta(kTextoA);
    if (::testing::Test::HasFatalFailure()) return;
    t.sinaliza("aberto");
    EXPECT_TRUE(t.aguarda("conferiu")) << "copy B did not open its editor";
    a.fecha();
}

// Copy B: one of the comments table's index files cut to its header (as a crash of the machine
// may leave it) while A holds the table; the evaluation and the editor open all the same.
void copiaBComIndice(const std::string& pasta, const Turnos& t) {
    ASSERT_TRUE(t.aguarda("aberto")) << "copy A did not open its editor";
    const fs::path indice = pastaDados(pasta) / "COMREX2.ntx";
    fs::resize_file(indice, 1024);
    Copia b(pasta);
    b.abreEditor();
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(mostra(b.w, kTextoA)) << quais(b.w);
    const std::vector<Visto> ditos = sobre(b.p.vistos(), "COMREX2.ntx");
    ASSERT_EQ(ditos.size(), 1u) << resumo(b.p.vistos());
    EXPECT_NE(ditos[0].texto.find("O índice "_w + fromPath(indice) +
                                  " está danificado (o arquivo está incompleto ou ilegível). Ele "
                                  "não será usado até ser refeito na próxima abertura da tabela "
                                  "sem outros usuários."_w),
              std::string::npos)
        << ditos[0].resumo();
    t.sinaliza("conferiu");
    b.fecha();
}

TEST(DuasCopiasIndiceIlegivel, EveryWindowOpensItsTableAndTheNextLoneOpeningRebuildsIt) {
    emDuasCopias({}, copiaAComIndice, copiaBComIndice, [](const std::string& pasta) {
        // Alone again: the opening builds the index again and tells so, as information.
        const fs::path indice = pastaDados(pasta) / "COMREX2.ntx";
        Copia c(pasta);
        c.abreEditor();
        if (::testing::Test::HasFatalFailure()) return;
        EXPECT_TRUE(mostra(c.w, kTextoA)) << quais(c.w);
        const std::vector<Visto> ditos = sobre(c.p.vistos(), "COMREX2.ntx");
        ASSERT_EQ(ditos.size(), 1u) << resumo(c.p.vistos());
        EXPECT_EQ(ditos[0].titulo, "Informação"_w) << ditos[0].resumo();
        EXPECT_NE(
            ditos[0].texto.find("O índice "_w + fromPath(indice) +
                                " estava danificado (o arquivo está incompleto ou ilegível) e "
                                "foi refeito."_w),
            std::string::npos)
            << ditos[0].resumo();
        EXPECT_EQ(table::indexFileState(fromPath(indice)), table::IndexFileState::Sound);
        c.fecha();
    });
}

} // namespace
} // namespace vorlap::percurso
