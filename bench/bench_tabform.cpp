// A record-form page of 500 comment rows of about 600 characters each: laying it out,
// painting one screen and typing one character in the middle of a long text, beside a plain
// QPlainTextEdit holding the same text in the same run. The typing benchmark also counts the
// rows laid out again per keystroke (only the edited row may be).
//
// Qt's measurer keeps the widths it has measured, so a page laid out again with the same
// texts measures little. The cold runs start every iteration with an empty measurer, as the
// first page of a session does; the warm ones keep it. The first screen is the layout and one
// paint, beside QPlainTextEdit::setPlainText and one paint: both lay out only what the screen
// shows and leave the rest for later. The layout runs lay out every row.
#include "bench/benchcomum.h"
#include "support/qtext.h"
#include "support/text1252.h"
#include "support/textmeasure.h"
#include "toolkit/janela.h"
#include "toolkit/tabform.h"
#include "toolkit/tabformmemo.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

constexpr int kRows = 500;
constexpr int kWidth = 900, kHeight = 700;

void ensureApp() {
    vorlap::bench::garanteAplicacao("bench_tabform");
}

// About 600 characters of words, different for every row.
std::string comment(int n) {
    static const char* words[] = {"processo",    "de",        "melhoria",    "resultado",
                                  "evidência",   "a",         "liderança",   "pratica",
                                  "sistemático", "com",       "indicadores", "e",
                                  "metas",       "definidas", "para"};
    std::string t;
    unsigned k = static_cast<unsigned>(n) * 7u + 3u;
    while (t.size() < 600) {
        k = k * 1103515245u + 12345u;
        if (!t.empty()) t += ' ';
        t += vorlap::fromUtf8(words[(k >> 16) % 15]);
    }
    return t;
}

// A comment row: one text editor across the row. Counts its layouts.
class Linha : public vorlap::TABFORMREGISTRO {
public:
    Linha(vorlap::TABFORM* page, const std::string& text, long* layouts) : layouts_(layouts) {
        Cria(page);
        editor = (new vorlap::TABFORMCAIXAEDICAOMEMO)->Cria(text, -2, this, false);
        editor->InfoTam(vorlap::TAM_ATEBORDA, 0, vorlap::TAM_PROPRIO, 0);
    }
    void AtzLarg(int width) override {
        ++*layouts_;
        TABFORMREGISTRO::AtzLarg(width);
    }
    vorlap::TABFORMCAIXAEDICAOMEMO* editor = nullptr;

private:
    long* layouts_;
};

struct Pagina {
    vorlap::CAIXADIALOGO* d = nullptr;
    vorlap::TABFORM* page = nullptr;
    long layouts = 0;
    std::vector<Linha*> rows;

    Pagina() {
        using namespace vorlap;
        d = (new CAIXADIALOGO)->Cria("Comentários", 0, 0, TAM_MINIMIZA, TAM_AUTO, 0, 0, 2);
        page = (new TABFORM)->Cria(100, 200, d);
        page->PosTam(0, 0, kWidth, kHeight);
    }
    void fill() {
        page->lEsvazia();
        rows.clear();
        for (int i = 0; i < kRows; ++i) {
            auto* r = new Linha(page, comment(i), &layouts);
            rows.push_back(r);
            page->AdicionaRegistro(r, false);
        }
        page->Atualiza();
    }
    ~Pagina() {
        page->Fim();
        delete d->oC3.data();
    }
};

QString allText() {
    QString s;
    for (int i = 0; i < kRows; ++i) {
        if (i) s += QLatin1Char('\n');
        s += vorlap::toQString(comment(i));
    }
    return s;
}

void layoutPlain(QPlainTextEdit& edit) {
    QTextDocument* doc = edit.document();
    auto* layout = doc->documentLayout();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        benchmark::DoNotOptimize(layout->blockBoundingRect(b).height());
}

// A measurer that has measured nothing yet.
void freshMeasurer(benchmark::State& state) {
    state.PauseTiming();
    vorlap::installTextMeasurer(std::make_shared<vorlap::QtTextMeasurer>());
    state.ResumeTiming();
}

void BM_TabFormLayout(benchmark::State& state) {
    ensureApp();
    const bool cold = state.range(0) != 0;
    Pagina p;
    for (auto _ : state) {
        if (cold) freshMeasurer(state);
        p.fill();
        p.page->completaLayout();
        benchmark::DoNotOptimize(p.page->nAltPag);
    }
}
BENCHMARK(BM_TabFormLayout)->Arg(1)->Arg(0)->ArgName("cold")->Unit(benchmark::kMillisecond);

void BM_TabFormFirstScreen(benchmark::State& state) {
    ensureApp();
    Pagina p;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        freshMeasurer(state);
        p.fill();
        p.page->oC3->render(&image);
    }
}
BENCHMARK(BM_TabFormFirstScreen)->Unit(benchmark::kMillisecond);

void BM_PlainTextEditFirstScreen(benchmark::State& state) {
    ensureApp();
    const QString text = allText();
    QPlainTextEdit edit;
    edit.resize(kWidth, kHeight);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        edit.setPlainText(text);
        edit.render(&image);
    }
}
BENCHMARK(BM_PlainTextEditFirstScreen)->Unit(benchmark::kMillisecond);

void BM_PlainTextEditLayout(benchmark::State& state) {
    ensureApp();
    const QString text = allText();
    QPlainTextEdit edit;
    edit.resize(kWidth, kHeight);
    for (auto _ : state) {
        edit.setPlainText(text);
        layoutPlain(edit);
    }
}
BENCHMARK(BM_PlainTextEditLayout)->Unit(benchmark::kMillisecond);

void BM_TabFormPaintScreen(benchmark::State& state) {
    ensureApp();
    Pagina p;
    p.fill();
    p.page->GaranteRegVisivel(kRows / 2);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state)
        p.page->oC3->render(&image);
}
BENCHMARK(BM_TabFormPaintScreen)->Unit(benchmark::kMicrosecond);

void BM_PlainTextEditPaintScreen(benchmark::State& state) {
    ensureApp();
    QPlainTextEdit edit;
    edit.resize(kWidth, kHeight);
    edit.setPlainText(allText());
    edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum() / 2);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state)
        edit.render(&image);
}
BENCHMARK(BM_PlainTextEditPaintScreen)->Unit(benchmark::kMicrosecond);

// One keystroke and its undo (a Backspace) in the middle of the middle row's text.
void BM_TabFormTypeChar(benchmark::State& state) {
    ensureApp();
    Pagina p;
    p.fill();
    Linha* row = p.rows[kRows / 2];
    p.page->lPassaFocoCampo(row->editor);
    const int middle = static_cast<int>(row->editor->cTexto().size()) / 2;
    row->editor->nPosCursor = row->editor->nPosIniSel = middle;
    p.layouts = 0;
    long strokes = 0;
    for (auto _ : state) {
        row->editor->TrataChrs("x");
        row->editor->TrataTecla(vorlap::vk::BACK, 0);
        strokes += 2;
    }
    state.counters["rows_laid_out_per_key"] =
        static_cast<double>(p.layouts) / static_cast<double>(strokes);
}
BENCHMARK(BM_TabFormTypeChar)->Unit(benchmark::kMicrosecond);

void BM_PlainTextEditTypeChar(benchmark::State& state) {
    ensureApp();
    QPlainTextEdit edit;
    edit.resize(kWidth, kHeight);
    edit.setPlainText(allText());
    layoutPlain(edit);
    QTextCursor c(edit.document()->findBlockByNumber(kRows / 2));
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, c.block().length() / 2);
    edit.setTextCursor(c);
    for (auto _ : state) {
        edit.insertPlainText(QStringLiteral("x"));
        edit.textCursor().deletePreviousChar();
    }
}
BENCHMARK(BM_PlainTextEditTypeChar)->Unit(benchmark::kMicrosecond);

} // namespace
