/*
 * Turns parsed math into a single line of text that can be compared, and gathers the lists nested
 * directly inside an atom. dump and dumpAtom call each other down through the nested lists, so the
 * input must be a tree without cycles. childLists goes down one level only and leaves further
 * descent to its caller. Both sides find the kind of an atom through a chain of dynamic_cast
 * tests, so a new kind that holds lists needs a branch in each chain.
 */
#include "MathListDump.h"

#include "math/lib/MTMathAtoms.h"

#include <QStringList>

namespace vontel::math::testing {

namespace {

// The default format keeps six significant digits, so 0.699999988 prints as 0.7 and smaller
// differences do not show in a dump.
QString number(double value) {
    return QString::number(value);
}

// The prefix keeps the kinds apart even when their contents would print alike; a missing
// construction prints as none.
QString construction(const MTMathStackConstructionPtr& c) {
    if (!c)
        return QStringLiteral("none");
    // There is no default branch, so compilers can warn when a new kind is not handled; the empty
    // return below is reached only by a value outside those listed.
    switch (c->kind()) {
    case MTMathStackConstruction::Kind::ExtensibleGlyph: return QStringLiteral("glyph:") + c->glyph();
    case MTMathStackConstruction::Kind::MathList: return QStringLiteral("list:") + dump(c->list());
    case MTMathStackConstruction::Kind::Rule: return QStringLiteral("rule:") + number(c->ruleThickness());
    }
    return {};
}

} // namespace

// Fields come in a fixed order: type number, quoted nucleus, font if set, what the subclass adds,
// then scripts. Text comparisons depend on this order, so changing it changes every expected dump.
QString dumpAtom(const MTMathAtom& atom) {
    QStringList fields;
    fields << QString::number(static_cast<quint64>(atom.type())) << QStringLiteral("'%1'").arg(atom.nucleus());
    if (atom.fontStyle() != 0)
        fields << QStringLiteral("font=%1").arg(atom.fontStyle());
    // The first matching cast wins, and a cast to a base class also matches its subclasses. A kind
    // derived from another in this chain must therefore be tested before its base.
    if (const auto* f = dynamic_cast<const MTFraction*>(&atom)) {
        // The delimiters go into one arg() call together: with chained calls, a percent sign and
        // digit inside the first would be taken for a placeholder by the second.
        fields << QStringLiteral("rule=%1").arg(f->hasRule())
               << QStringLiteral("delims=%1,%2").arg(f->leftDelimiter, f->rightDelimiter)
               << QStringLiteral("style=%1 cont=%2 align=%3")
                      .arg(QString::number(f->styleOverride), QString::number(f->isContinuedFraction),
                           QString::number(f->numeratorAlignment))
               << QStringLiteral("num=") + dump(f->numerator) << QStringLiteral("den=") + dump(f->denominator);
    } else if (const auto* r = dynamic_cast<const MTRadical*>(&atom)) {
        fields << QStringLiteral("deg=") + dump(r->degree) << QStringLiteral("rad=") + dump(r->radicand);
    } else if (const auto* op = dynamic_cast<const MTLargeOperator*>(&atom)) {
        fields << QStringLiteral("limits=%1").arg(op->limits);
    } else if (const auto* inner = dynamic_cast<const MTInner*>(&atom)) {
        // Boundaries are single atoms rather than lists, hence dumpAtom, with none for a side that
        // is not set.
        fields << QStringLiteral("left=")
                      + (inner->leftBoundary() ? dumpAtom(*inner->leftBoundary()) : QStringLiteral("none"))
               << QStringLiteral("right=")
                      + (inner->rightBoundary() ? dumpAtom(*inner->rightBoundary()) : QStringLiteral("none"))
               << QStringLiteral("inner=") + dump(inner->innerList);
    } else if (const auto* table = dynamic_cast<const MTMathTable*>(&atom)) {
        QStringList aligns;
        for (auto a : table->alignments)
            aligns << QString::number(static_cast<quint64>(a));
        fields << QStringLiteral("env=") + table->environment << QStringLiteral("aligns=") + aligns.join(u',')
               << QStringLiteral("spacing=%1,%2")
                      .arg(number(table->interColumnSpacing), number(table->interRowAdditionalSpacing));
        QStringList rows;
        // Written as in LaTeX source: cells are joined by an ampersand and rows by two
        // backslashes, so a table of two rows and two columns has one ampersand per row and one
        // row separator.
        for (const auto& row : table->cells) {
            QStringList cells;
            for (const auto& cell : row)
                cells << dump(cell);
            rows << cells.join(u'&');
        }
        fields << QStringLiteral("cells=") + rows.join(QStringLiteral("\\\\"));
    } else if (const auto* stack = dynamic_cast<const MTMathStack*>(&atom)) {
        fields << QStringLiteral("class=%1").arg(static_cast<quint64>(stack->displayClass))
               << QStringLiteral("over=") + construction(stack->over)
               << QStringLiteral("under=") + construction(stack->under)
               << QStringLiteral("base=") + dump(stack->innerList);
    } else if (const auto* text = dynamic_cast<const MTTextAtom*>(&atom)) {
        fields << QStringLiteral("textstyle=%1").arg(static_cast<quint64>(text->textStyle));
    } else if (const auto* delimiter = dynamic_cast<const MTLargeDelimiter*>(&atom)) {
        fields << QStringLiteral("size=%1").arg(delimiter->delimiterSize());
    } else if (const auto* space = dynamic_cast<const MTMathSpace*>(&atom)) {
        fields << QStringLiteral("space=") + number(space->space());
    } else if (const auto* style = dynamic_cast<const MTMathStyle*>(&atom)) {
        fields << QStringLiteral("linestyle=%1").arg(static_cast<quint32>(style->style()));
    } else if (const auto* color = dynamic_cast<const MTMathColor*>(&atom)) {
        fields << QStringLiteral("color=") + color->colorString << QStringLiteral("inner=") + dump(color->innerList);
    } else if (const auto* box = dynamic_cast<const MTMathColorbox*>(&atom)) {
        fields << QStringLiteral("colorbox=") + box->colorString << QStringLiteral("inner=") + dump(box->innerList);
    } else if (const auto* accent = dynamic_cast<const MTAccent*>(&atom)) {
        // Accents, overlines and underlines all print the same field; the type number at the front
        // tells them apart.
        fields << QStringLiteral("inner=") + dump(accent->innerList);
    } else if (const auto* over = dynamic_cast<const MTOverLine*>(&atom)) {
        fields << QStringLiteral("inner=") + dump(over->innerList);
    } else if (const auto* under = dynamic_cast<const MTUnderLine*>(&atom)) {
        fields << QStringLiteral("inner=") + dump(under->innerList);
    }
    // Outside the chain because scripts can hang on any kind of atom. Unlike a fraction's parts,
    // which print as nil when null, a missing script leaves no field at all.
    if (atom.superScript())
        fields << QStringLiteral("sup=") + dump(atom.superScript());
    if (atom.subScript())
        fields << QStringLiteral("sub=") + dump(atom.subScript());
    return QStringLiteral("<%1>").arg(fields.join(u' '));
}

// A null list prints as nil and an empty one as a pair of brackets, so a dump shows the difference
// between the two.
QString dump(const MTMathListPtr& list) {
    if (!list)
        return QStringLiteral("nil");
    QString str = QStringLiteral("[");
    for (const auto& atom : list->atoms())
        str += dumpAtom(*atom);
    return str + u']';
}

// Scripts come first, superscript before subscript, then the lists of the atom's own kind. Null
// entries may be collected on the way, as they are all removed at the end.
std::vector<MTMathListPtr> childLists(const MTMathAtom& atom) {
    std::vector<MTMathListPtr> lists{atom.superScript(), atom.subScript()};
    if (const auto* f = dynamic_cast<const MTFraction*>(&atom)) {
        lists.insert(lists.end(), {f->numerator, f->denominator});
    } else if (const auto* r = dynamic_cast<const MTRadical*>(&atom)) {
        lists.insert(lists.end(), {r->degree, r->radicand});
    } else if (const auto* inner = dynamic_cast<const MTInner*>(&atom)) {
        // Only the inner list is returned; the boundaries are atoms, so a caller that needs them
        // must ask the atom itself.
        lists.push_back(inner->innerList);
    } else if (const auto* table = dynamic_cast<const MTMathTable*>(&atom)) {
        for (const auto& row : table->cells)
            lists.insert(lists.end(), row.begin(), row.end());
    } else if (const auto* stack = dynamic_cast<const MTMathStack*>(&atom)) {
        lists.push_back(stack->innerList);
        // A construction counts only when it is built from a list; glyphs and rules have none to
        // give.
        for (const auto& c : {stack->over, stack->under})
            if (c && c->kind() == MTMathStackConstruction::Kind::MathList)
                lists.push_back(c->list());
    } else if (const auto* color = dynamic_cast<const MTMathColor*>(&atom)) {
        lists.push_back(color->innerList);
    } else if (const auto* box = dynamic_cast<const MTMathColorbox*>(&atom)) {
        lists.push_back(box->innerList);
    } else if (const auto* accent = dynamic_cast<const MTAccent*>(&atom)) {
        lists.push_back(accent->innerList);
    } else if (const auto* over = dynamic_cast<const MTOverLine*>(&atom)) {
        lists.push_back(over->innerList);
    } else if (const auto* under = dynamic_cast<const MTUnderLine*>(&atom)) {
        lists.push_back(under->innerList);
    }
    // Callers can dereference every entry. In return, the position no longer tells the role: with
    // no superscript, the subscript moves to the front.
    std::erase(lists, nullptr);
    return lists;
}

} // namespace vontel::math::testing
