#include "PasteConfirmation.h"

namespace vontel {

bool PasteConfirmation::arrived(const QString& before, const QString& after, const QString& pasted) {
    if (pasted.isEmpty())
        return true;
    return after.count(pasted) > before.count(pasted);
}

} // namespace vontel
