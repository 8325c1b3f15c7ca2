#pragma once

namespace vontel {

// Why a Replace's paste happened or not; every outcome but pasted leaves the text on the clipboard only.
enum class PasteOutcome { pasted, windowUnreachable, noLongerSelected, nothingToPaste, interrupted };

} // namespace vontel
