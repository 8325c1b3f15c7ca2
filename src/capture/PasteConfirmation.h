#pragma once

#include <QString>

namespace vontel {

// Whether a paste into a terminal arrived, as the text it shows through accessibility tells: the pasted
// text shows there once more than it did before the paste key. Where the text scrolled away meanwhile,
// the paste is not taken for arrived: the user is told, and the result stays on the clipboard.
class PasteConfirmation {
public:
    static bool arrived(const QString& before, const QString& after, const QString& pasted);
};

} // namespace vontel
