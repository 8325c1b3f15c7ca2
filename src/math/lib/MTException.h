#pragma once

#include <QString>

#include <exception>
#include <string>
#include <type_traits>

namespace vontel::math {

// Breaches of the model's rules and failed internal checks. They never leave the engine:
// the parser and the serialiser catch them at their public entry points.
class MTException : public std::exception {
public:
    MTException(QString name, QString reason);

    const QString& name() const { return m_name; }
    const QString& reason() const { return m_reason; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_name;
    QString m_reason;
    std::string m_what;
};

inline const QString kMTInvalidMethodException = QStringLiteral("InvalidMethod");
inline const QString kMTErrorException = QStringLiteral("Error");
inline const QString kMTAssertionException = QStringLiteral("AssertionFailure");

[[noreturn]] void mtRaise(const QString& name, const QString& reason);

// An assertion failure of the engine: always checked, always thrown. The message may be a
// callable, so that formatting costs nothing while the condition holds.
template <typename Message>
inline void mtAssert(bool condition, Message&& message) {
    if (condition)
        return;
    if constexpr (std::is_invocable_v<Message>)
        mtRaise(kMTAssertionException, message());
    else
        mtRaise(kMTAssertionException, QString(message));
}

} // namespace vontel::math
