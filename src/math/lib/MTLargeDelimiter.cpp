/*
 * Builds fixed-size delimiters and writes them as a size word, a class letter and the delimiter.
 * Both constructors refuse a type outside the four delimiter classes. The writer checks the class
 * again, because setType can change it after construction.
 */
#include "math/lib/MTLargeDelimiter.h"

#include "math/lib/MTException.h"
#include "math/lib/MTLatexWriter.h"

namespace vontel::math {

namespace {

bool isDelimiterClass(MTMathAtomType type) {
    return type == MTMathAtomType::Ordinary || type == MTMathAtomType::Open || type == MTMathAtomType::Close
           || type == MTMathAtomType::Relation;
}

} // namespace

// The base atom is built first and the checks run in the body, so a size of 0 or 5 throws and no
// object results.
MTLargeDelimiter::MTLargeDelimiter(const QString& nucleus, MTMathAtomType mathClass, quint64 size)
    : MTMathAtom(mathClass, nucleus), m_delimiterSize(size) {
    mtAssert(isDelimiterClass(mathClass),
             QStringLiteral("Large delimiter math class must be Ordinary, Open, Close, or Relation"));
    mtAssert(size >= kMinSize && size <= kMaxSize, QStringLiteral("Large delimiter size must be in the range 1…4"));
}

// Takes any of the four classes, not a single fixed type, and starts at the smallest size.
MTLargeDelimiter::MTLargeDelimiter(MTMathAtomType type, const QString& value)
    : MTMathAtom(type, value), m_delimiterSize(kMinSize) {
    if (!isDelimiterClass(type))
        mtRaise(kMTInvalidMethodException,
                invalidInitReason("MTLargeDelimiter", "initWithDelimiterNucleus:mathClass:size:"));
}

void MTLargeDelimiter::appendLaTeXToString(QString& str) const {
    static const char* const kSizeWords[] = {"big", "Big", "bigg", "Bigg"};
    QString suffix;
    switch (m_type) {
    case MTMathAtomType::Ordinary: break;
    case MTMathAtomType::Open: suffix = QStringLiteral("l"); break;
    case MTMathAtomType::Close: suffix = QStringLiteral("r"); break;
    case MTMathAtomType::Relation: suffix = QStringLiteral("m"); break;
    default:
        mtAssert(false, [&] {
            return QStringLiteral("Unsupported large delimiter class %1").arg(static_cast<quint64>(m_type));
        });
    }
    // Clamping keeps the index within 0 to 3. Size 2 with type Open and delimiter "(" gives
    // \Bigl(.
    const QString sizeWord = QLatin1String(kSizeWords[qBound(kMinSize, m_delimiterSize, kMaxSize) - 1]);
    // fromDelimiter expects a boundary atom, but this atom's type is its math class, so a
    // temporary one carries the nucleus.
    const QString delimiter = latex::fromDelimiter(std::make_shared<MTMathAtom>(MTMathAtomType::Boundary, m_nucleus));
    str += QStringLiteral("\\%1%2%3").arg(sizeWord, suffix, delimiter);
    // A command-named delimiter would run into a following letter (\bigl\lceil x).
    if (delimiter.startsWith(u'\\') && delimiter.size() > 1 && delimiter.back().isLetter())
        str += u' ';
}

} // namespace vontel::math
