#pragma once
// Helpers of the widget tests that drive the standard dialogs: the open dialog of an
// identifier, the controls of a kind inside a container, a button by caption, and steps run
// inside a modal dialog's loop.

#include "toolkit/controle.h"
#include "toolkit/controles.h"
#include "toolkit/janela.h"

#include <QApplication>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vorlap::test {

// The open standard dialog of the identifier, or null.
inline CAIXADIALOGOVORLANE* aberto(const std::string& id) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<FormaC3*>(w))
            if (auto* d = dynamic_cast<CAIXADIALOGOVORLANE*>(f->janela());
                d && d->cIdent == id && !d->lFinalizado)
                return d;
    return nullptr;
}

template <class T>
void todos(CONTINENTE* c, std::vector<T*>& out) {
    for (CONTROLE* child : c->aoFilho) {
        if (auto* t = dynamic_cast<T*>(child)) out.push_back(t);
        if (auto* cc = dynamic_cast<CONTINENTE*>(child)) todos(cc, out);
    }
}

template <class T>
std::vector<T*> todos(CONTINENTE* c) {
    std::vector<T*> out;
    todos(c, out);
    return out;
}

inline BOTAO* botao(CONTINENTE* c, const std::string& caption) {
    for (BOTAO* b : todos<BOTAO>(c))
        if (b->cTexto() == caption) return b;
    return nullptr;
}

// Runs the steps inside the modal loop of the dialog that `open` shows; a dialog left open is
// closed after a while so that a failure cannot hang the test. Both timers end with the call:
// neither fires in a later test, whose loops run long after this call's locals are gone.
inline void noDialogo(const std::string& id, const std::function<void(CAIXADIALOGOVORLANE*)>& steps,
                      const std::function<void()>& open) {
    bool ran = false;
    QTimer first, guard;
    first.setSingleShot(true);
    guard.setSingleShot(true);
    QObject::connect(&first, &QTimer::timeout, [&] {
        ran = true;
        if (CAIXADIALOGOVORLANE* d = aberto(id)) {
            steps(d);
        } else {
            ADD_FAILURE() << id << " is not open";
        }
    });
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (CAIXADIALOGOVORLANE* d = aberto(id)) {
            ADD_FAILURE() << id << " was left open";
            d->Fim();
        }
    });
    first.start(0);
    guard.start(5000);
    open();
    EXPECT_TRUE(ran);
    EXPECT_EQ(aberto(id), nullptr);
}

} // namespace vorlap::test
