#pragma once
// The windows as the examiner meets them, for the tests that run without the message sink:
// message boxes, wait windows and progress dialogs are real windows. While it lives, every
// window that shows is recorded with its title and texts, and a timer answers each message box
// with its "Ok" button.

#include "toolkit/mensagens.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace vorlap::test {

class JanelasReais : public QObject {
public:
    struct Vista {
        QString titulo, texto;
    };
    std::vector<Vista> mostradas;     // every window shown, in order
    std::vector<QString> respondidas; // the texts of the message boxes answered

    JanelasReais() {
        antigo_ = installMessageSink({});
        qApp->installEventFilter(this);
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { responde(); });
        timer_.start();
    }
    ~JanelasReais() override {
        timer_.stop();
        qApp->removeEventFilter(this);
        installMessageSink(std::move(antigo_));
    }
    JanelasReais(const JanelasReais&) = delete;
    JanelasReais& operator=(const JanelasReais&) = delete;

    // How many windows showing the text have shown.
    int mostrou(const QString& text) const {
        int n = 0;
        for (const Vista& v : mostradas)
            if (v.texto.contains(text)) ++n;
        return n;
    }
    static QString textos(const QWidget* w) {
        QString out;
        for (const QLabel* l : w->findChildren<QLabel*>())
            out += l->text() + '\n';
        return out;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow()) mostradas.push_back({w->windowTitle(), textos(w)});
        }
        return false;
    }

private:
    void responde() {
        QWidget* m = QApplication::activeModalWidget();
        if (!m) return;
        for (QPushButton* b : m->findChildren<QPushButton*>())
            if (b->isVisible() && b->isEnabled() &&
                b->text().remove(QLatin1Char('&')).compare("Ok", Qt::CaseInsensitive) == 0) {
                respondidas.push_back(textos(m));
                b->click();
                return;
            }
    }

    MessageSink antigo_;
    QTimer timer_;
};

} // namespace vorlap::test
