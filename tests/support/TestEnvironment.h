#pragma once

#include <QString>

namespace vontel::test {

// A throwaway home for the whole test process: settings, the log and any file a test writes
// land here, never in the user's real home. Set up by the test main before Qt starts.
QString testHome();

} // namespace vontel::test
