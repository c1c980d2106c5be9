#pragma once
// Fixture of the record-form page tests: a page in a hidden dialog with the fixed measurer
// (7-pixel characters, 13-pixel lines), and stub rows and fields.

#include "support/qtext.h"
#include "support/text1252.h"
#include "testsupport/toolkit/guifix.h"
#include "toolkit/tabform.h"
#include "toolkit/tabformmemo.h"

#include <QTest>
#include <string>
#include <vector>

namespace vorlap::test {

// A leaf of fixed size that records the hooks it receives, also after it ended.
class Espia : public TABFORMCAMPO {
public:
    Espia(TABFORMPORTACAMPOS* container, int w, int h, std::vector<std::string>* log = nullptr,
          std::string name = {})
        : w_(w), h_(h), log_(log), name_(std::move(name)) {
        InfoDefault(container, w);
    }
    void CalcLargMin() override {
        nLargMin = w_;
        nLarg = std::max(nLarg, nLargMin);
        nAlt = h_;
    }
    void TrataPressEsq(int x, int y, int) override { note("press", x, y); }
    void TrataSoltaEsq(int x, int y, int) override { note("release", x, y); }
    void TrataEntraMouse(int x, int y, int) override { note("enter", x, y); }
    void TrataMoveMouse(int x, int y, int) override { note("move", x, y); }
    void TrataSaiMouse() override { note("leave", 0, 0); }
    void TrataTecla(int key, int) override { note("key", key, 0); }
    void TrataChrs(const std::string& t) override { chars += t; }
    void Fim() override {
        ended = true;
        TABFORMCAMPO::Fim();
    }
    void note(const std::string& what, int x, int y) {
        if (ended) ++hooksAfterEnd;
        lastX = x;
        lastY = y;
        if (log_) log_->push_back(name_ + ":" + what);
    }
    bool ended = false;
    int hooksAfterEnd = 0;
    int lastX = 0, lastY = 0;
    std::string chars;

private:
    int w_, h_;
    std::vector<std::string>* log_;
    std::string name_;
};

// A row whose save answers as told; it counts its saves and may move the focus to one of its
// own fields when it refuses.
class Linha : public TABFORMREGISTRO {
public:
    explicit Linha(TABFORM* page) { Cria(page); }
    bool lValidaGrava() override {
        ++saves;
        if (!accept && focusOnRefusal) oTabForm->lPassaFocoCampo(focusOnRefusal);
        return accept;
    }
    void Fim() override {
        ended = true;
        TABFORMREGISTRO::Fim();
    }
    void AtzLarg(int width) override {
        ++layouts;
        TABFORMREGISTRO::AtzLarg(width);
    }
    bool accept = true;
    int saves = 0;
    int layouts = 0;
    bool ended = false;
    TABFORMCAMPO* focusOnRefusal = nullptr;
};

struct PageTest : GuiTest {
    CAIXADIALOGO* d = nullptr;
    TABFORM* page = nullptr;

    PageTest() {
        d = dialog();
        page = (new TABFORM)->Cria(100, 200, d);
        page->PosTam(0, 0, 300, 200);
    }
    ~PageTest() override {
        if (!page->lFinalizado) {
            for (TABFORMREGISTRO* r : page->aoReg)
                if (auto* l = dynamic_cast<Linha*>(r)) l->accept = true;
            page->Fim();
        }
    }

    // A row holding one spy field of w x h at its top-left.
    Linha* rowWithSpy(int w, int h, Espia** spy = nullptr, std::vector<std::string>* log = nullptr,
                      const std::string& name = {}) {
        auto* row = new Linha(page);
        auto* s = new Espia(row, w, h, log, name);
        if (spy) *spy = s;
        return row;
    }

    // A row holding one text editor stretched to the row's width.
    Linha* rowWithEditor(const std::string& text, TABFORMCAIXAEDICAOMEMO** editor) {
        auto* row = new Linha(page);
        auto* e = (new TABFORMCAIXAEDICAOMEMO)->Cria(text, 2, row, false);
        e->InfoTam(TAM_ATEBORDA, 0, TAM_PROPRIO, 0);
        *editor = e;
        return row;
    }

    QWidget* w() const { return page->oC3.data(); }

    void key(int qtKey, const QString& text = {}, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::sendKeyEvent(QTest::Press, w(), static_cast<Qt::Key>(qtKey), text, m);
    }
    void type(const std::string& text1252) {
        for (char c : text1252)
            key(0, toQString(std::string(1, c)));
    }
};

} // namespace vorlap::test
