#pragma once
// Fixture of the widget tests: fixed services, and a hidden dialog to hold controls that is
// destroyed with everything in it at the end of the test.

#include "testsupport/toolkit/fakes.h"
#include "toolkit/janela.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace vorlap::test {

struct GuiTest : ::testing::Test {
    FixedServices services;
    std::vector<QPointer<QWidget>> forms;

    GuiTest() { JANELAAPLICATIVO::aoFimPrincipal() = nullptr; }
    ~GuiTest() override {
        for (auto& f : forms)
            delete f.data();
        QApplication::processEvents();
    }

    // A fixed dialog, not opened, that the test owns. Without a title: its size comes from
    // its controls alone (a title widens a window to show it whole).
    CAIXADIALOGO* dialog(int kind = 1, JANELA* owner = nullptr, BlocoFim mayClose = {}) {
        auto* d = (new CAIXADIALOGO)
                      ->Cria("", POS_CENTRO, POS_CENTRO, TAM_MINIMIZA, TAM_AUTO, 0, 0, kind, 2, 2,
                             8, 8, owner, {}, std::move(mayClose));
        forms.emplace_back(d->oC3.data());
        return d;
    }
};

} // namespace vorlap::test
