#pragma once
// An open evaluation (the comment tables' fixture: criteria CRITTST, examiner 12) with a
// record-form page in a hidden dialog on which comment rows are built; messages go to a sink
// whose answers the test sets.

#include "data/base/parmsistema.h"
#include "editors/regcomrex.h"
#include "editors/trocapfom.h"
#include "support/qtext.h"
#include "testsupport/data/comentarios_fixture.h"
#include "testsupport/toolkit/guifix.h"
#include "toolkit/tabform.h"
#include "toolkit/tabformbotoes.h"
#include "toolkit/tabformmemo.h"

#include <QTest>
#include <deque>

namespace vorlap::test {

// The widget services and the dialog holder of the toolkit's tests, without a test body.
struct Janelas : GuiTest {
    void TestBody() override {}
};

class LinhasTest : public ComentariosTest {
protected:
    void SetUp() override {
        ComentariosTest::SetUp();
        OPARMSIS = std::make_unique<PARMSISTEMA>();
        OPARMSIS->nClasseAval = 1;
        OPARMSIS->lUsaDestaque = true;
        editores::esquecePadroesOM();
        installMessageSink([this](const Mensagem& m) {
            messages_.push_back(m);
            if (answers.empty()) return 1;
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
        gui = std::make_unique<Janelas>();
        d = gui->dialog();
        page = (new TABFORM)->Cria(100, 200, d);
        page->PosTam(0, 0, 700, 500);
        area = rex().nAbre();
    }
    void TearDown() override {
        if (page && !page->lFinalizado) {
            // The test's rows may hold text that is not to be saved now.
            for (TABFORMREGISTRO* r : page->aoReg)
                if (auto* c = dynamic_cast<TABFORMREGCOMREX*>(r)) c->lPodeModif = false;
            page->Fim();
        }
        gui.reset();
        rex().lFecha(area);
        OPARMSIS.reset();
        editores::esquecePadroesOM();
        ComentariosTest::TearDown();
    }

    TABFORMREGCOMREX* row(long record = 0, const std::string& start = "1.1", int owner = kEx) {
        auto* r = (new TABFORMREGCOMREX)->Cria(page, &rex(), area, record, start, {}, owner);
        page->AdicionaRegistro(r);
        return r;
    }
    QWidget* w() const { return page->oC3.data(); }
    void key(int qtKey, const QString& text = {}) {
        QTest::sendKeyEvent(QTest::Press, w(), static_cast<Qt::Key>(qtKey), text, Qt::NoModifier);
    }
    // Types Windows-1252 text into the field, through the page's keyboard.
    void type(TABFORMCAMPO* field, const std::string& text1252) {
        ASSERT_TRUE(page->lPassaFocoCampo(field));
        for (char c : text1252) {
            if (c == '\r')
                key(Qt::Key_Return, "\r");
            else
                key(0, toQString(std::string(1, c)));
        }
    }
    long count() {
        dados::AreaPropria a(rex(), 1);
        long n = 0;
        for (a->goTop(); !a->eof(); a->skip())
            ++n;
        return n;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& m : messages_)
            out.push_back(m.texto);
        return out;
    }

    std::unique_ptr<Janelas> gui;
    CAIXADIALOGO* d = nullptr;
    TABFORM* page = nullptr;
    int area = 0;
    std::deque<int> answers;
};

} // namespace vorlap::test
