// Math list → LaTeX: the list-level serialiser behind the atoms' own writers.
#include "math/lib/MTLatexWriter.h"
#include "math/lib/MTMathListBuilder.h"

#include "math/lib/MTException.h"
#include "math/lib/MTMathAtomFactory.h"
#include "math/lib/MTMathList.h"

namespace vontel::math {

namespace latex {

// Writes neighbouring atoms of the same font style into one group, so two atoms of one style
// followed by a plain c become \name{ab}c. Scripts are written by recursion, and a null list gives
// an empty string.
QString fromList(const MTMathListPtr& list) {
    if (!list)
        return {};
    QString str;
    MTFontStyle currentStyle = 0;
    // Harmless when no group is open, so it can be called twice in a row. Resetting the style
    // makes the next styled atom open a group of its own: a with a superscript 2, then b in the
    // same style, gives \name{a}^{2}\name{b}.
    const auto closeStyle = [&] {
        if (currentStyle != 0)
            str += u'}';
        currentStyle = 0;
    };
    for (const MTMathAtomPtr& atom : list->atoms()) {
        if (atom->fontStyle() != currentStyle) {
            closeStyle();
            if (atom->fontStyle() != 0)
                str += QStringLiteral("\\%1{").arg(MTMathAtomFactory::fontNameForStyle(atom->fontStyle()));
            currentStyle = atom->fontStyle();
        }
        atom->appendLaTeXToString(str);
        // Scripts written inside the group would take its style when read back.
        if (atom->superScript() || atom->subScript())
            closeStyle();
        if (atom->superScript())
            str += QStringLiteral("^{%1}").arg(fromList(atom->superScript()));
        if (atom->subScript())
            str += QStringLiteral("_{%1}").arg(fromList(atom->subScript()));
    }
    // Closes a group that was still open after the last atom.
    closeStyle();
    return str;
}

// Returns the delimiter as it is written after \left or \right, or an empty string for a null
// boundary or one without a name.
QString fromDelimiter(const MTMathAtomPtr& boundary) {
    if (!boundary)
        return {};
    const QString name = MTMathAtomFactory::delimiterNameForBoundaryAtom(*boundary);
    if (name.isEmpty())
        return {};
    static const QStringList kPlainNames = {
        QStringLiteral("("), QStringLiteral(")"), QStringLiteral("["), QStringLiteral("]"), QStringLiteral("<"),
        QStringLiteral(">"), QStringLiteral("|"), QStringLiteral("."), QStringLiteral("/"),
    };
    if (kPlainNames.contains(name))
        return name;
    // Needs its own case, since the general rule below would write a backslash and both bars.
    if (name == u"||")
        return QStringLiteral("\\|");
    return QStringLiteral("\\") + name;
}

} // namespace latex

QString MTMathListBuilder::mathListToString(const MTMathListPtr& list) {
    try {
        return latex::fromList(list);
    } catch (const std::exception&) {
        return {};
    }
}

QString MTMathListBuilder::delimToString(const MTMathAtomPtr& boundary) {
    return latex::fromDelimiter(boundary);
}

// Maps a space's width to its command name, stored without the backslash. Lookups need the exact
// width: 18 finds quad, but 17.5 finds nothing.
const std::map<double, QString>& MTMathListBuilder::spaceToCommands() {
    static const std::map<double, QString> table = {
        {3, QStringLiteral(",")},     {4, QStringLiteral(">")},     {5, QStringLiteral(";")},
        {-3, QStringLiteral("!")},    {18, QStringLiteral("quad")}, {36, QStringLiteral("qquad")},
    };
    return table;
}

const std::map<MTLineStyle, QString>& MTMathListBuilder::styleToCommands() {
    static const std::map<MTLineStyle, QString> table = {
        {MTLineStyle::Display, QStringLiteral("displaystyle")},
        {MTLineStyle::Text, QStringLiteral("textstyle")},
        {MTLineStyle::Script, QStringLiteral("scriptstyle")},
        {MTLineStyle::ScriptScript, QStringLiteral("scriptscriptstyle")},
    };
    return table;
}

} // namespace vontel::math
