#pragma once

#include <QByteArray>
#include <QString>

namespace vontel::math::fuzz {

struct ParserRun {
    bool parsed = false;
    // False for the few parsed lists that have no LaTeX form (see the harness).
    bool writable = true;
    // The written-back LaTeX of a parsed input, and whether it parsed again.
    QString latex;
    bool reparsed = false;
    QString reparseError;
    // The writer braces every argument (\over becomes \frac{..}{..}), so the written form may
    // nest up to twice as deep as the input and meet the nesting limit: that is no fault.
    bool reparseTooDeep = false;

    bool soundRoundTrip() const { return !parsed || !writable || reparsed || reparseTooDeep; }
};

// One fuzz input through the parser and, when it parses, through finalizing, copying, the LaTeX
// writer and a second parse. Bytes are UTF-8; a leading FE FF marks raw UTF-16 units
// (little-endian), so lone surrogates can be reached too.
ParserRun exerciseParser(const QByteArray& data);

} // namespace vontel::math::fuzz
