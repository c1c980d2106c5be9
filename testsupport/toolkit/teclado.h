#pragma once
// What a Brazilian keyboard delivers to a box: a key with its text, or a letter that a dead
// key composed, which reaches the program as an input-method commit and not as a key.

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QString>
#include <QTest>
#include <QWidget>

namespace vorlap::test {

struct Tecla {
    bool composta;
    const char* texto; // UTF-8
};

inline void digita(QWidget* box, const Tecla& t) {
    const QString s = QString::fromUtf8(t.texto);
    if (t.composta) {
        // Where the platform sends it: the object with the focus.
        QInputMethodEvent commit;
        commit.setCommitString(s);
        QApplication::sendEvent(QGuiApplication::focusObject(), &commit);
    } else {
        QTest::sendKeyEvent(QTest::KeyAction::Click, box, Qt::Key_unknown, s, Qt::NoModifier);
    }
}

} // namespace vorlap::test
