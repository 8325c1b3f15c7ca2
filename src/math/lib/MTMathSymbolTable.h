#pragma once

#include "math/lib/MTMathAtom.h"

#include <QHash>

namespace vontel::math {

// The fixed vocabulary of symbol commands and their aliases, as fresh tables.
QHash<QString, MTMathAtomPtr> makeSymbolTable();
QHash<QString, QString> makeAliasTable();

} // namespace vontel::math
