#include "math/lib/MTException.h"

namespace vontel::math {

MTException::MTException(QString name, QString reason)
    : name_(std::move(name)), reason_(std::move(reason)),
      what_((name_ + QStringLiteral(": ") + reason_).toStdString()) {}

void mtRaise(const QString& name, const QString& reason) {
    throw MTException(name, reason);
}

} // namespace vontel::math
