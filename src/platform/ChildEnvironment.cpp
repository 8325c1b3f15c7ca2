/*
 * Keeps a record of variables changed for this process alone and uses it to rebuild the original
 * environment for children. setForThisProcessOnly() notes the earlier value, and
 * childEnvironment() puts it back while copying environ.
 */
#include "platform/ChildEnvironment.h"

#include <optional>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vontel::platform {

namespace {

struct HeldBack {
    QByteArray name;
    // What the program was given, handed on instead.
    std::optional<QByteArray> given;
};

// Written before any thread starts, read afterwards.
std::vector<HeldBack>& heldBack() {
    static std::vector<HeldBack> variables;
    return variables;
}

} // namespace

void setForThisProcessOnly(const QByteArray& name, const QByteArray& value) {
    std::optional<QByteArray> given;
    // qgetenv() returns an empty array for an unset variable too, so presence is checked
    // separately.
    if (qEnvironmentVariableIsSet(name.constData()))
        given = qgetenv(name.constData());
    // Already set to this value, so children may inherit it as it is.
    if (given == value)
        return;
    qputenv(name.constData(), value);
    heldBack().push_back(HeldBack{name, given});
}

bool environmentHeldBack() { return !heldBack().empty(); }

QList<QByteArray> childEnvironment() {
    QList<QByteArray> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        const QByteArray text(*entry);
        const QByteArray name = text.left(text.indexOf('='));
        bool kept = true;
        for (const HeldBack& variable : heldBack()) {
            if (variable.name == name) {
                kept = false;
                // With X=1 set here, a child gets X=0 if that was given, and no X at all if it was
                // unset.
                if (variable.given)
                    entries.append(name + '=' + *variable.given);
            }
        }
        if (kept)
            entries.append(text);
    }
    return entries;
}

QProcessEnvironment childProcessEnvironment() {
    QProcessEnvironment environment;
    for (const QByteArray& entry : childEnvironment()) {
        // Splits at the first equals sign, so A=b=c becomes A with the value b=c; entries without
        // a name are skipped.
        const qsizetype equals = entry.indexOf('=');
        if (equals > 0)
            environment.insert(QString::fromLocal8Bit(entry.left(equals)), QString::fromLocal8Bit(entry.mid(equals + 1)));
    }
    return environment;
}

} // namespace vontel::platform
