#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>

namespace vontel::platform {

// A switch the program puts into its own environment at start for a library in its own process
// (GTK's accessibility bridge reads NO_AT_BRIDGE) is a choice for this process alone: the processes
// the program starts (its accessibility reader, the browser a link opens) get the environment as it
// was given, without the switch. The environment itself is never changed again once threads run.

// Sets the variable in the program's environment and keeps it from the processes the program starts,
// which get the value the program was given, if any. Before any thread is started; main thread.
void setForThisProcessOnly(const QByteArray& name, const QByteArray& value);

// Whether a variable has been set for this process only.
bool environmentHeldBack();

// The environment of a process the program starts, as "NAME=value" entries.
QList<QByteArray> childEnvironment();
QProcessEnvironment childProcessEnvironment();

} // namespace vontel::platform
