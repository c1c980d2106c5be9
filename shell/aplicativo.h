#pragma once
// The program's application object: a QApplication whose event delivery is the last safety net
// of the fatal-error handler (an exception that reaches it never unwinds through Qt).

#include <QApplication>

namespace vorlap {

class AplicativoVorlane : public QApplication {
public:
    AplicativoVorlane(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

// The entry point's whole start-up, steps of MAIN: answers the program's exit status. The first
// and second command-line words are read from the arguments left after QApplication took its own.
int MAIN(int argc, char** argv);

} // namespace vorlap
