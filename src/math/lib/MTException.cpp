/*
 * Carries an engine failure as a name and a reason.
 */
#include "math/lib/MTException.h"

namespace vontel::math {

// m_what reads the members because the parameters are already moved from; it must stay declared
// after them.
MTException::MTException(QString name, QString reason)
    : m_name(std::move(name)), m_reason(std::move(reason)),
      m_what((m_name + QStringLiteral(": ") + m_reason).toStdString()) {}

void mtRaise(const QString& name, const QString& reason) {
    throw MTException(name, reason);
}

} // namespace vontel::math
