#pragma once
// The program's application object: a QApplication whose event delivery is the last safety net
// of the fatal-error handler (an exception that reaches it never unwinds through Qt), and whose
// Qt dialogs speak Portuguese.

#include <QApplication>
#include <string>

namespace vorlap {

class AplicativoVorlane : public QApplication {
public:
    AplicativoVorlane(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The entry point's whole start-up, steps of MAIN: answers the program's exit status. The first
// and second command-line words are read from the arguments left after QApplication took its own.
int MAIN(int argc, char** argv);

// MAIN's start-up from the two command-line words to the open main window, without the safety
// nets of the fatal-error handler and without the message loop, on the given program folder
// (the running program's folder when empty). False, after its message and with what it took
// given back, when the program must not start.
bool INICIAPROGRAMA(const std::string& firstWord, const std::string& secondWord,
                    const std::string& programFolder = {});
// Gives back what start-up took, once the message loop has ended.
void ENCERRAPROGRAMA();

} // namespace vorlap
