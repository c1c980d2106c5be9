/*
 * Builds on the comments fixture. SetUp adds the visit tables for examiner kEx, fresh system
 * parameters, a message sink fed from the `answers` queue, visit services and form entries that
 * record their calls instead of acting, and a watchdog timer. Some windows run their own event
 * loop, so quandoAberta schedules work to run once such a window is up. TearDown closes the
 * windows and lets their close actions run before it removes the services, form entries and
 * parameters those actions may use, then hands over to the base teardown.
 */
#pragma once
// An open evaluation (criteria CRITTST, examiner 12) with the site-visit tables, the system
// parameters the visit and team windows word their texts with, and helpers to write
// team-report comments and their verification points, find the windows' buttons and answer
// the questions through the message sink.

#include "data/base/configdbf.h"
#include "data/base/parmsistema.h"
#include "data/navegador/swbrowser.h"
#include "data/visita/ponver.h"
#include "editors/visita.h"
#include "scoring/entradasform.h"
#include "support/qtext.h"
#include "testsupport/data/comentarios_fixture.h"
#include "testsupport/data/pontosfixture.h"
#include "toolkit/janela.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>

namespace vorlap::test {

class VisitaTest : public ComentariosTest {
protected:
    void SetUp() override {
        ComentariosTest::SetUp();
        criaTabelasVisita(base(), folder(), kEx);
        OPARMSIS = std::make_unique<PARMSISTEMA>();
        // "RA" is the word the visit windows append to their titles and tooltips, as in "Edição
        // dos PVs de um comentário RA".
        OPARMSIS->cIniRA = "RA";
        OPARMSIS->cNomeEX = "Examinador";
        installMessageSink([this](const Mensagem& m) {
            messages_.push_back(m);
            // Once the queue is used up, every question gets button 1.
            if (answers.empty()) return 1;
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
        // Preparations and beeps are recorded by the number passed to them; the middle service is
        // left empty.
        instalaServicosVisita({[this](int wanted) { preparos.push_back(wanted); },
                               {},
                               [this](int kind) { bipes.push_back(kind); }});
        EntradasFormularios f;
        for (const char* name : {"FORM9", "FORM9R", "FORMAVAL", "FORMAVEX"}) {
            const std::string n = name;
            f.outros[n] = [this, n](const std::optional<std::string>& items,
                                    std::optional<int> examiner) {
                // Each call is logged as "name/items/examiner", with "-" for an absent part, so a
                // form opened by items with no examiner gives "FORM9/-/-".
                forms.push_back(n + "/" + items.value_or("-") + "/" +
                                (examiner ? std::to_string(*examiner) : "-"));
            };
        }
        installFormEntries(std::move(f));
        // A test that fails inside a window must not hang.
        vigia_ = new QTimer;
        vigia_->setSingleShot(true);
        // The timer fires only while an event loop runs, and the modal windows provide one;
        // closing every visible top-level window ends such a loop after 30 seconds.
        QObject::connect(vigia_, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible()) w->close();
        });
        vigia_->start(30000);
        // Messages raised during set-up are dropped, so each test sees only its own.
        messages_.clear();
    }
    void TearDown() override {
        // Deleted first so that it cannot fire during teardown.
        delete vigia_;
        answers.clear();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->close();
        // Lets the closing windows run their close actions while the services and tables are still
        // in place.
        QApplication::processEvents();
        instalaServicosVisita({});
        installFormEntries({});
        OPARMSIS.reset();
        ComentariosTest::TearDown();
    }
    PONVERDBF& pv() { return pontosDe(base()); }

    // A team-report comment of examiner 12; its key.
    std::string comentario(const std::string& item, const std::string& topic, int sign,
                           const std::string& text, int req = 1) {
        const int area = ra().nAbre();
        std::string code, group;
        long rec = 0;
        int field = 0;
        bool written = false;
        EXPECT_TRUE(ra().lValidaGrava(code, group, "", "", com(item, topic, sign, text, req), false,
                                      area, rec, field, true, true, false, written));
        ra().lFecha(area);
        // The key is kEx in five characters followed by the code that the write filled in, which
        // is the form the visit windows search by.
        return dados::cStrN(kEx, 5) + code;
    }
    // A verification point of the comment; its record.
    long ponto(const std::string& key, const std::string& place = "SEDE") {
        const int area = pv().nAbre();
        GRUPOPV g;
        // Reads the PV group of the comment so that a new point is written into it, then sets the
        // point's text and its first detail.
        EXPECT_TRUE(pv().lLeGrupoPV(true, area, false, key, {}, {}, {}, "", g));
        g.cTexto = "Verificar o procedimento de compras.";
        g.aDet[0] = DETPV{place, "GERENTE", "Ana", " ", ""};
        EXPECT_TRUE(pv().lGravaGrupoPV(area, g));
        // Taken before the area closes, while the record just written is still the current one.
        const long record = table::area(area)->recNo();
        pv().lFecha(area);
        return record;
    }
    int situacao(long record) {
        dados::AreaPropria a(pv(), 0);
        a->goTo(record);
        return static_cast<int>(dados::nCampo(*a, "SIT"));
    }

    // Runs once the modal window is up (the browser may run the event loop while it is built).
    static void quandoAberta(std::function<void()> fn) {
        // Retries every 10 ms until both a modal widget and the PV/OV browser exist, because the
        // opening call made after this only returns once the window has closed.
        QTimer::singleShot(10, [fn] {
            if (QApplication::activeModalWidget() && oBrowserPVsOVs())
                fn();
            else
                quandoAberta(fn);
        });
    }
    static QPushButton* botao(JANELA* w, const std::string& caption) {
        // Searches only the children of the window's oC3 and returns nullptr when no caption
        // matches.
        for (auto* b : w->oC3->findChildren<QPushButton*>())
            if (fromQString(b->text()) == caption) return b;
        return nullptr;
    }
    static void clica(JANELA* w, const std::string& caption) {
        QPushButton* b = botao(w, caption);
        ASSERT_NE(b, nullptr) << caption;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    std::string titulo(JANELA* w) const { return w ? w->cTexto() : std::string(); }
    void protege(bool on) { base().oCtrl->NovoValor("ProtegeIniExSeNec", on); }
    bool protegido() { return base().oCtrl->uValor("ProtegeIniExSeNec", false).logical(); }

    std::deque<int> answers;
    std::vector<int> preparos;
    std::vector<int> bipes;
    std::vector<std::string> forms;
    QTimer* vigia_ = nullptr;
};

} // namespace vorlap::test
