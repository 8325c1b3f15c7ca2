/*
 * Reads HOME afresh on each call, so it follows later changes.
 */
#include "TestEnvironment.h"

#include <QByteArray>

namespace vontel::test {

QString testHome() { return QString::fromLocal8Bit(qgetenv("HOME")); }

} // namespace vontel::test
