// The individual comment editor on an item with 200 comments of about 600 characters of one
// examiner, over the criteria set "CRITRE" of the built archive, beside a plain QPlainTextEdit
// doing the same work in the same run:
//  - opening: the editor window built on the item (seeking the comments, deciphering their
//    texts, building the rows and laying the page out), then closed; beside setPlainText of
//    the same 200 texts into a QPlainTextEdit of the same size and its full layout;
//  - typing one character and its Backspace in the middle of the middle comment of the open
//    editor, beside the same in the middle of the same text in the QPlainTextEdit.
#include "bench/benchcomum.h"
#include "data/base/parmsistema.h"
#include "data/base/registros.h"
#include "data/tabelas/basevorlane.h"
#include "editors/janelaedicaocomrex.h"
#include "editors/regcomrex.h"
#include "platform/table/workarea.h"
#include "support/archive/recursos.h"
#include "support/qtext.h"
#include "support/shellservices.h"
#include "support/text1252.h"
#include "toolkit/mensagens.h"
#include "toolkit/tabform.h"
#include "toolkit/tabformmemo.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace vorlap;

constexpr int kComentarios = 200;
constexpr int kEx = 7;

void ensureApp() {
    vorlap::bench::garanteAplicacao("bench_editors");
}

using vorlap::bench::comentario;

struct Stage {
    fs::path dir;
    BASEVORLANE base;
    std::string item;
    std::vector<std::string> textos;
    Stage() {
        ensureApp();
        dir = fs::temp_directory_path() / ("vorlap_bench_editors_" + std::to_string(::getpid()));
        fs::create_directories(dir / "dados");
        vorlap::bench::preparaPastaPrograma(dir, VORLAP_RECURSOS_CIP);
        // Nothing modal stops a run (the offscreen screen is small).
        installMessageSink([](const Mensagem&) { return 1; });
        OPARMSIS = std::make_unique<PARMSISTEMA>();
        OPARMSIS->nClasseAval = 1;
        NEXSIS = kEx;
        base.Cria();
        base.oCrit = std::make_unique<CRITDBF>();
        base.oCrit->Cria(&base, kEx, "CRITRE", "CODCRIT", true);
        base.oComRex = std::make_unique<COMREXDBF>();
        base.oComRex->Cria(&base, fromPath(dir / "dados"), kEx, nullptr);
        OBASESIS = &base;
        item = base.oCrit->acCodCrit(0, -1).front();
        const std::string topic = item + base.oCrit->acSubCodCrit(item, 0, -3).front();
        const int area = base.oComRex->nAbre();
        table::WorkArea* a = table::area(area);
        for (int i = 0; i < kComentarios; ++i) {
            const long r = base.oComRex->nNovoRegistro(area);
            textos.push_back(comentario(i));
            a->fieldPut("NUMCAND", Value(-1));
            a->fieldPut("NUMEX", Value(kEx));
            a->fieldPut("CODREX", Value(dados::cStrN(i + 1, 3)));
            a->fieldPut("CODCRIT", Value(topic));
            a->fieldPut("PFOM", Value(1 + i % 4));
            a->fieldPut("INDREQ", Value(0));
            dados::GravaCripto(*a, "TEXTO", textos.back());
            a->commit();
            a->unlockRecord(r);
            base.oComRex->nDestrava(r);
        }
        base.oComRex->lFecha(area);
    }
    ~Stage() {
        if (JANELAEDICAOCOMREX* w = janelaEdicaoComRex()) esquece(w);
        base.Fim();
        OBASESIS = nullptr;
        OPARMSIS.reset();
        installShellServices({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Closes the editor without saving what the benchmark typed.
    static void esquece(JANELAEDICAOCOMREX* w) {
        for (TABFORMREGISTRO* r : w->oTabForm->aoReg)
            if (auto* c = dynamic_cast<TABFORMREGCOMREX*>(r)) c->lPodeModif = false;
        w->dialogo()->lFim();
        QApplication::processEvents();
    }
};

Stage& stage() {
    static Stage s;
    return s;
}

void BM_EditorAbre(benchmark::State& state) {
    Stage& s = stage();
    for (auto _ : state) {
        EDICAOCOMREX(1900);
        JANELAEDICAOCOMREX* w = janelaEdicaoComRex();
        if (!w) {
            state.SkipWithError("the editor did not open");
            break;
        }
        w->oTabForm->completaLayout();
        benchmark::DoNotOptimize(w->oTabForm->nAltPag);
        state.PauseTiming();
        Stage::esquece(w);
        state.ResumeTiming();
    }
    (void)s;
}
BENCHMARK(BM_EditorAbre)->Unit(benchmark::kMillisecond);

void BM_PlainTextEditSetPlainText(benchmark::State& state) {
    Stage& s = stage();
    QString all;
    for (const auto& t : s.textos)
        all += toQString(t) + "\n";
    vorlap::bench::textoNoPlainTextEdit(state, all);
}
BENCHMARK(BM_PlainTextEditSetPlainText)->Unit(benchmark::kMillisecond);

void BM_EditorTecla(benchmark::State& state) {
    Stage& s = stage();
    EDICAOCOMREX(1900);
    JANELAEDICAOCOMREX* w = janelaEdicaoComRex();
    if (!w) {
        state.SkipWithError("the editor did not open");
        return;
    }
    std::vector<TABFORMREGCOMREX*> rows;
    for (TABFORMREGISTRO* r : w->oTabForm->aoReg)
        if (auto* c = dynamic_cast<TABFORMREGCOMREX*>(r)) rows.push_back(c);
    TABFORMREGCOMREX* meio = rows[rows.size() / 2];
    w->oTabForm->lPassaFocoCampo(meio->oGetTexto);
    meio->oGetTexto->nPosCursor = meio->oGetTexto->nPosIniSel = 300;
    // One keystroke and its undo (a Backspace).
    for (auto _ : state) {
        meio->oGetTexto->TrataChrs("x");
        meio->oGetTexto->TrataTecla(vk::BACK, 0);
    }
    Stage::esquece(w);
    (void)s;
}
BENCHMARK(BM_EditorTecla)->Unit(benchmark::kMicrosecond);

void BM_PlainTextEditInsert(benchmark::State& state) {
    Stage& s = stage();
    QString all;
    for (const auto& t : s.textos)
        all += toQString(t) + "\n";
    QPlainTextEdit e;
    e.resize(1152, 896);
    e.show();
    e.setPlainText(all);
    QTextCursor c(e.document()->findBlockByNumber(kComentarios / 2));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 300);
    e.setTextCursor(c);
    for (auto _ : state) {
        e.insertPlainText(QStringLiteral("x"));
        e.textCursor().deletePreviousChar();
    }
}
BENCHMARK(BM_PlainTextEditInsert)->Unit(benchmark::kMicrosecond);

} // namespace
