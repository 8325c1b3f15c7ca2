#include "MathParserFuzzHarness.h"

#include "../MathListDump.h"

#include "math/lib/MTMathAtoms.h"
#include "math/lib/MTMathListBuilder.h"

#include <cstring>

namespace vontel::math::fuzz {

namespace {

QString decode(const QByteArray& data) {
    if (data.startsWith("\xFE\xFF")) {
        QString units;
        for (qsizetype i = 2; i + 1 < data.size(); i += 2)
            units += QChar(static_cast<char16_t>(static_cast<unsigned char>(data[i])
                                                 | (static_cast<unsigned char>(data[i + 1]) << 8)));
        return units;
    }
    return QString::fromUtf8(data);
}

// A table without environment reads to the end of the input, so it can only be written
// back where a list may run to the end: at the top and inside \left ... \right. The parser
// also opens one for a row break in a one-character argument (x^\\ y) or in the denominator
// of an in-list fraction; such lists have no LaTeX form that parses back.
bool hasUnwritableImplicitTable(const MTMathListPtr& list, bool writable) {
    for (const auto& atom : list->atoms()) {
        const auto* table = dynamic_cast<const MTMathTable*>(atom.get());
        if (table && table->environment.isEmpty() && !writable)
            return true;
        const bool inner = dynamic_cast<const MTInner*>(atom.get()) != nullptr;
        for (const auto& child : testing::childLists(*atom))
            if (hasUnwritableImplicitTable(child, inner && child != atom->superScript() && child != atom->subScript()))
                return true;
    }
    return false;
}

} // namespace

ParserRun exerciseParser(const QByteArray& data) {
    ParserRun run;
    MTParseError error;
    const MTMathListPtr list = MTMathListBuilder::buildFromString(decode(data), &error);
    if (!list)
        return run;
    run.parsed = true;
    list->finalized();
    list->copy()->stringValue();
    run.writable = !hasUnwritableImplicitTable(list, true);
    run.latex = MTMathListBuilder::mathListToString(list);
    MTParseError reparseError;
    const MTMathListPtr again = MTMathListBuilder::buildFromString(run.latex, &reparseError);
    run.reparsed = again != nullptr;
    if (again)
        again->finalized();
    else {
        run.reparseError = reparseError.localizedDescription;
        run.reparseTooDeep = reparseError.code == MTParseErrorCode::NestingTooDeep;
    }
    return run;
}

} // namespace vontel::math::fuzz
