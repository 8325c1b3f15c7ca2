// libFuzzer entry: arbitrary input must neither crash nor hang the parser, and whatever
// parses must be written back as LaTeX that parses again.
#include "MathParserFuzzHarness.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto run = vontel::math::fuzz::exerciseParser(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!run.soundRoundTrip()) {
        std::fprintf(stderr, "written-back LaTeX does not parse: %s\n  error: %s\n", qPrintable(run.latex),
                     qPrintable(run.reparseError));
        std::abort();
    }
    return 0;
}
