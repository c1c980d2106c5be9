#pragma once
// A program a test starts through Qt (a tool whose output it reads, a desktop session): a
// QProcess tied to the test program as the children of spawn are (testsupport.h), so that it
// never outlives the test program, however that ends.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace vorlap::test {

class ChildProcess : public QProcess {
public:
    ChildProcess();

    // Runs a program to its end within `msecs`, its output and errors on this program's own:
    // its exit code; -2 when it did not start, -1 when it crashed or did not end in time (then
    // killed).
    static int execute(const QString& program, const QStringList& arguments, int msecs = 60000);
};

} // namespace vorlap::test
