// vontel_leak_gate PROGRAM [ARGUMENTS…]: runs a program that starts Qt WebEngine under the leak
// gate (see LeakGate.h); its exit status is the gate's.
#include "LeakGate.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: vontel_leak_gate PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const QString program = arguments.takeFirst();
    return vontel::sanitizers::runLeakGated(program, arguments, QProcessEnvironment::systemEnvironment(),
                                            {QStringLiteral(VONTEL_SOURCE_ROOT), QStringLiteral(VONTEL_BUILD_ROOT),
                                             QStringLiteral(VONTEL_LSAN_SUPPRESSIONS)});
}
