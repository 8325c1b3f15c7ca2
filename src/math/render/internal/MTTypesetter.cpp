/*
 * Turns a list of math atoms into a row of positioned displays, walking the atoms from left to
 * right with a pen. The list is first preprocessed, which restyles, retypes and fuses atoms in
 * place; createDisplayAtoms then handles each atom by its type. Plain characters gather in a
 * pending line, while other constructions become displays of their own, so the pending line has to
 * be closed before the pen moves or the style changes. Scripts and other nested lists go back
 * through the static functions to a fresh typesetter. m_font keeps the base size, and m_styleFont
 * follows the current style.
 */
#include "math/render/internal/MTTypesetter.h"

#include "math/lib/MTException.h"
#include "math/render/MTPlatformExtensions.h"
#include "math/render/internal/MTStyleConversion.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace vontel::math {

namespace {

// Space kinds between atom classes: 0 none, 1 thin, 2 thin except in scripts, 3 medium except in
// scripts, 4 thick except in scripts, −1 a pair that cannot occur after finalizing.
constexpr int kInvalidSpace = -1;
// The row is the left atom and the column the right one, and the order matters: Punct then Ord is
// 2, but Ord then Punct is 0. There are nine rows but eight columns because a radical has an entry
// only as the left atom.
constexpr int kInterElementSpaces[9][8] = {
    // Ord Op  Bin Rel Open Close Punct Frac/Inner
    {0, 1, 3, 4, 0, 0, 0, 2},                                                    // Ord
    {1, 1, kInvalidSpace, 4, 0, 0, 0, 2},                                        // Op
    {3, 3, kInvalidSpace, kInvalidSpace, 3, kInvalidSpace, kInvalidSpace, 3},    // Bin
    {4, 4, kInvalidSpace, 0, 4, 0, 0, 4},                                        // Rel
    {0, 0, kInvalidSpace, 0, 0, 0, 0, 0},                                        // Open
    {0, 1, 3, 4, 0, 0, 0, 2},                                                    // Close
    {2, 2, kInvalidSpace, 2, 2, 2, 2, 2},                                        // Punct
    {2, 1, 3, 4, 2, 0, 2, 2},                                                    // Frac/Inner
    {3, 2, 3, 4, 0, 0, 0, 2},                                                    // Radical (left only)
};

// Gives the row index when row is true and the column index otherwise. A type without a class of
// its own raises, so atoms such as accents and tables must be retyped before they can serve as a
// neighbour.
std::size_t spaceIndexForType(MTMathAtomType type, bool row) {
    switch (type) {
    case MTMathAtomType::Ordinary:
    case MTMathAtomType::Placeholder:
    case MTMathAtomType::Text:
    case MTMathAtomType::Color:
    case MTMathAtomType::Colorbox:
        return 0;
    case MTMathAtomType::LargeOperator: return 1;
    case MTMathAtomType::BinaryOperator: return 2;
    case MTMathAtomType::Relation: return 3;
    case MTMathAtomType::Open: return 4;
    case MTMathAtomType::Close: return 5;
    case MTMathAtomType::Punctuation: return 6;
    case MTMathAtomType::Fraction:
    case MTMathAtomType::Inner:
        return 7;
    case MTMathAtomType::Radical:
        // Index 8 would lie past the last of the eight columns, so callers pass Ordinary for a
        // radical on the right.
        mtAssert(row, "Interelement space undefined for radical on the right. Treat radical as ordinary.");
        return 8;
    default:
        break;
    }
    mtRaise(kMTAssertionException, QStringLiteral("Interelement space undefined for type %1").arg(quint64(type)));
}

// The atom as its class; null for an atom made as a plain MTMathAtom of that type.
template <typename T>
T* as(const MTMathAtomPtr& atom) {
    return dynamic_cast<T*>(atom.get());
}

// A large delimiter carries an ordinary atom type such as Open, so the class, not the type, tells
// it from a plain character.
bool isLargeDelimiter(const MTMathAtomPtr& atom) {
    return dynamic_cast<const MTLargeDelimiter*>(atom.get()) != nullptr;
}

} // namespace

MTMathListDisplayPtr MTTypesetter::createLineForMathList(const MTMathListPtr& list, const MTFontPtr& font,
                                                         MTLineStyle style) noexcept {
    if (!font) {
        mtLogOnce(QStringLiteral("Math typesetting skipped: no math font"));
        return nullptr;
    }
    // The function is noexcept, so an exception that is neither an MTException nor a
    // std::exception would end the program instead of giving null.
    try {
        return createLineForFinalizedCopy(list, font, style);
    } catch (const MTException& e) {
        mtLogOnce(QStringLiteral("Math typesetting failed: %1: %2").arg(e.name(), e.reason()));
    } catch (const std::exception& e) {
        mtLogOnce(QStringLiteral("Math typesetting failed: %1").arg(QString::fromUtf8(e.what())));
    }
    return nullptr;
}

MTMathListDisplayPtr MTTypesetter::createLineForFinalizedCopy(const MTMathListPtr& list, const MTFontPtr& font,
                                                              MTLineStyle style) {
    // A null list is typeset as an empty one, so it gives a display without atoms rather than
    // null.
    return createLineForMathList(list ? list->finalized() : MTMathList::make(), font, style, false);
}

MTMathListDisplayPtr MTTypesetter::createLineForMathList(const MTMathListPtr& list, const MTFontPtr& font,
                                                         MTLineStyle style, bool cramped) {
    return createLineForMathList(list, font, style, cramped, false);
}

// With spaced set, the row is spaced as if it stood between an opening and a closing delimiter.
// The font is required here and its absence raises, whereas a null list counts as empty.
MTMathListDisplayPtr MTTypesetter::createLineForMathList(const MTMathListPtr& list, const MTFontPtr& font,
                                                         MTLineStyle style, bool cramped, bool spaced) {
    mtAssert(font != nullptr, "Invalid parameter not satisfying: font");
    // One arm is an object and the other a temporary, so the reference binds to a temporary copy
    // of the list, which lives until the function returns.
    const MTMathList& source = list ? *list : MTMathList();
    const std::vector<MTMathAtomPtr> preprocessed = preprocessMathList(source);
    MTTypesetter typesetter(font, style, cramped, spaced);
    typesetter.createDisplayAtoms(preprocessed);
    // The range runs from 0 to the end of the last source atom: one at location 4 with length 2
    // gives location 0, length 6. An empty list keeps length 0.
    MTRange range{0, 0};
    if (!source.atoms().empty()) {
        const MTRange last = source.atoms().back()->indexRange();
        range = MTRange{0, last.location + last.length};
    }
    return std::make_shared<MTMathListDisplay>(std::move(typesetter.m_displayAtoms), range);
}

// Changes the atoms themselves, not copies. Afterwards no Number, Variable or UnaryOperator is
// left, which createDisplayAtoms relies on, and neighbouring Ordinary atoms are joined so that
// they form one run.
std::vector<MTMathAtomPtr> MTTypesetter::preprocessMathList(const MTMathList& list) {
    std::vector<MTMathAtomPtr> result;
    result.reserve(list.atoms().size());
    MTMathAtomPtr lastPlaced;
    for (const MTMathAtomPtr& atom : list.atoms()) {
        switch (atom->type()) {
        case MTMathAtomType::Number:
        case MTMathAtomType::Variable:
            // The nucleus is converted while the type still says Number or Variable. Once the atom
            // is Ordinary, another pass over the same list leaves its characters alone.
            atom->setNucleus(mtConvertToStyle(atom->nucleus(), atom->fontStyle()));
            atom->setType(MTMathAtomType::Ordinary);
            break;
        case MTMathAtomType::UnaryOperator:
            atom->setType(MTMathAtomType::Ordinary);
            break;
        default:
            break;
        }
        // The left atom must have no scripts, because they belong right after its last character
        // and fused text would come between. Large delimiters stay apart since they are built as
        // sized glyphs, not as characters of a line.
        if (atom->type() == MTMathAtomType::Ordinary && lastPlaced &&
            lastPlaced->type() == MTMathAtomType::Ordinary && !lastPlaced->superScript() &&
            !lastPlaced->subScript() && !isLargeDelimiter(lastPlaced) && !isLargeDelimiter(atom)) {
            // lastPlaced stays the same, so a run of three or more atoms collects in its first
            // one.
            lastPlaced->fuse(atom);
            continue;
        }
        result.push_back(atom);
        lastPlaced = atom;
    }
    return result;
}

// Display and Text use the full size. With a script scale of 0.7, a 20 point font gives 14 points
// in Script style.
double MTTypesetter::getStyleSize(MTLineStyle style, const MTFont& font) {
    const double size = font.fontSize();
    switch (style) {
    case MTLineStyle::ScriptScript: return size * font.mathTable().scriptScriptScaleDown();
    case MTLineStyle::Script: return size * font.mathTable().scriptScaleDown();
    default: return size;
    }
}

QColor MTTypesetter::placeholderColor() {
    return QColor(Qt::blue);
}

MTTypesetter::MTTypesetter(MTFontPtr font, MTLineStyle style, bool cramped, bool spaced)
    : m_font(std::move(font)), m_cramped(cramped), m_spaced(spaced) {
    setStyle(style);
}

// The size is always worked out from m_font, not from the current m_styleFont, so going from
// Script to ScriptScript and back does not compound the scaling.
void MTTypesetter::setStyle(MTLineStyle style) {
    m_style = style;
    // Fonts are immutable: one of the right size is shared rather than copied (every nested list
    // makes a typesetter and sets its style).
    const double size = getStyleSize(style, *m_font);
    // m_styleFont is null on the first call, from the constructor. The exact comparison is enough
    // here, as a mismatch only costs another font lookup or copy.
    if (m_styleFont && m_styleFont->fontSize() == size)
        return;
    m_styleFont = size == m_font->fontSize() ? m_font : m_font->copyFontWithSize(size);
}

double MTTypesetter::getSpacingInMu(int spaceKind, MTLineStyle style) {
    // Relies on Script and the smaller style coming after Display and Text in the enum. Kind 4
    // thus gives 5 mu in Text and 0 in Script, while kind 1 gives 3 mu in either.
    const bool inScripts = style >= MTLineStyle::Script;
    switch (spaceKind) {
    case 1: return 3;
    case 2: return inScripts ? 0 : 3;
    case 3: return inScripts ? 0 : 4;
    case 4: return inScripts ? 0 : 5;
    default: return 0;
    }
}

double MTTypesetter::getInterElementSpace(MTMathAtomType left, MTMathAtomType right) const {
    const int kind = kInterElementSpaces[spaceIndexForType(left, true)][spaceIndexForType(right, false)];
    if (kind == kInvalidSpace) {
        // A pair finalizing rules out; never worth failing a whole formula over.
        mtLogOnce(QStringLiteral("Invalid space between %1 and %2").arg(quint64(left)).arg(quint64(right)));
        return 0;
    }
    // An Ordinary followed by a Relation has kind 4, so 5 mu in Display style; with a mu unit of
    // 1.2 points that is 6 points. The unit comes from the style font, so the space shrinks with
    // the characters.
    const double mu = getSpacingInMu(kind, m_style);
    return mu >= 1 ? mu * m_styleFont->mathTable().muUnit() : 0;
}

// The first atom of a list gets no space unless the row is spaced, in which case an Open atom is
// assumed before it.
void MTTypesetter::addInterElementSpace(const MTMathAtomPtr& previous, MTMathAtomType currentType) {
    double space = 0;
    if (previous)
        space = getInterElementSpace(previous->type(), currentType);
    else if (m_spaced)
        space = getInterElementSpace(MTMathAtomType::Open, currentType);
    m_currentPosition.rx() += space;
}

void MTTypesetter::addDisplay(const MTDisplayPtr& display) {
    m_displayAtoms.push_back(display);
    m_currentPosition.rx() += display->width();
}

// The pen still stands at the start of the run here, and the line takes that position before
// addDisplay moves the pen past it. The line is returned so that scripts can be attached to it.
std::shared_ptr<MTCTLineDisplay> MTTypesetter::addDisplayLine() {
    auto line = std::make_shared<MTCTLineDisplay>(std::move(m_currentLine), m_currentPosition, m_currentLineIndexRange,
                                                  m_styleFont, std::move(m_currentAtoms));
    addDisplay(line);
    // The text and atoms were moved from, which leaves their contents unspecified.
    // closePendingLine tests for an empty line, so they are reset explicitly.
    m_currentLine = MTLineText();
    m_currentAtoms.clear();
    m_currentLineIndexRange = kMTNoRange;
    return line;
}

// Has to run before anything else moves the pen, since the pending characters take their position
// from it only when the line is closed.
void MTTypesetter::closePendingLine() {
    if (!m_currentLine.isEmpty())
        addDisplayLine();
}

// Cases that leave the switch with break share the tail of the loop, which adds the display,
// places scripts and records the atom as previous. Cases that continue have done this themselves
// or, like Space and Style, must not count as a neighbour: a Relation after an Ordinary and a
// Space still gets its normal spacing on top.
void MTTypesetter::createDisplayAtoms(const std::vector<MTMathAtomPtr>& preprocessed) {
    MTMathAtomPtr previous;
    // Zero means that no atom has been placed yet, which the trailing space after the loop checks.
    MTMathAtomType lastType{0};
    for (const MTMathAtomPtr& atom : preprocessed) {
        const MTMathAtomType type = atom->type();
        MTDisplayPtr display;
        bool placeScripts = true;
        switch (type) {
        case MTMathAtomType::Number:
        case MTMathAtomType::Variable:
        case MTMathAtomType::UnaryOperator:
            mtRaise(kMTAssertionException,
                    "These types should never show here as they are removed by preprocessing.");
        case MTMathAtomType::Boundary:
            mtRaise(kMTAssertionException, "A boundary atom should never be inside a mathlist.");

        case MTMathAtomType::Space:
            closePendingLine();
            if (const auto* space = as<MTMathSpace>(atom))
                m_currentPosition.rx() += space->space() * m_styleFont->mathTable().muUnit();
            continue;
        case MTMathAtomType::Style:
            // The line is closed before the style changes because it takes m_styleFont when
            // closed; otherwise the earlier characters would be drawn at the new size.
            closePendingLine();
            if (const auto* style = as<MTMathStyle>(atom))
                setStyle(style->style());
            continue;

        case MTMathAtomType::Color:
        case MTMathAtomType::Colorbox: {
            closePendingLine();
            addInterElementSpace(previous, type);
            QString colorString;
            MTMathListPtr inner;
            if (const auto* color = dynamic_cast<const MTMathColor*>(atom.get())) {
                colorString = color->colorString;
                inner = color->innerList;
            } else if (const auto* box = dynamic_cast<const MTMathColorbox*>(atom.get())) {
                colorString = box->colorString;
                inner = box->innerList;
            }
            // The nested typesetter receives m_font and scales it for m_style itself. Passing
            // m_styleFont would apply the script scale twice.
            auto line = createLineForFinalizedCopy(orEmptyList(inner), m_font, m_style);
            if (type == MTMathAtomType::Color)
                line->setLocalTextColor(colorFromHexString(colorString));
            else
                line->setLocalBackgroundColor(colorFromHexString(colorString));
            line->setPosition(m_currentPosition);
            display = line;
            placeScripts = false;
            break;
        }

        case MTMathAtomType::Radical: {
            closePendingLine();
            // On its right-hand side of the pair a radical counts as Ordinary, but its type is
            // left unchanged, so the next atom is spaced by the Radical row.
            addInterElementSpace(previous, MTMathAtomType::Ordinary);
            const auto* radical = as<MTRadical>(atom);
            if (!radical)
                break;
            auto radicalDisplay = makeRadical(orEmptyList(radical->radicand), atom->indexRange());
            // The degree is attached before the shared tail reads the display's width, so whatever
            // width it adds also moves the pen.
            if (radical->degree) {
                auto degree = createLineForFinalizedCopy(radical->degree, m_font, MTLineStyle::ScriptScript);
                radicalDisplay->setDegree(degree, m_styleFont->mathTable());
            }
            display = radicalDisplay;
            break;
        }
        case MTMathAtomType::Fraction:
            closePendingLine();
            addInterElementSpace(previous, type);
            if (auto* fraction = as<MTFraction>(atom))
                display = makeFraction(*fraction);
            break;
        case MTMathAtomType::LargeOperator: {
            closePendingLine();
            addInterElementSpace(previous, type);
            // The maker places the operator and its scripts or limits and moves the pen itself.
            if (auto op = std::dynamic_pointer_cast<MTLargeOperator>(atom))
                m_displayAtoms.push_back(makeLargeOp(op));
            // Skips the shared tail, which would advance the pen and place the scripts a second
            // time. Scripts that the maker adds to m_displayAtoms come before the operator, since
            // the maker runs before its result is pushed.
            previous = atom;
            lastType = atom->type();
            continue;
        }
        case MTMathAtomType::Inner:
            closePendingLine();
            addInterElementSpace(previous, type);
            if (auto* inner = as<MTInner>(atom))
                display = makeInner(*inner, atom->indexRange().location);
            if (display)
                display->setPosition(m_currentPosition);
            break;
        case MTMathAtomType::Underline:
        case MTMathAtomType::Overline:
        case MTMathAtomType::Accent:
            closePendingLine();
            addInterElementSpace(previous, MTMathAtomType::Ordinary);
            // The next atom looks up its space from this atom's type, and the spacing table has no
            // row for lines or accents, so the atom is retyped in place.
            atom->setType(MTMathAtomType::Ordinary);
            if (auto* underline = as<MTUnderLine>(atom))
                display = makeUnderline(*underline);
            else if (auto* overline = as<MTOverLine>(atom))
                display = makeOverline(*overline);
            else if (auto* accent = as<MTAccent>(atom))
                display = makeAccent(*accent);
            break;
        case MTMathAtomType::Stack: {
            closePendingLine();
            auto* stack = as<MTMathStack>(atom);
            if (!stack)
                break;
            // The stack's displayClass decides the space on both sides: here as the right atom,
            // and through the new type as the left atom of the next pair.
            addInterElementSpace(previous, stack->displayClass);
            atom->setType(stack->displayClass);
            display = makeStack(*stack);
            break;
        }
        case MTMathAtomType::Text: {
            closePendingLine();
            addInterElementSpace(previous, type);
            const auto* text = as<MTTextAtom>(atom);
            const MTTextStyle textStyle = text ? text->textStyle : MTTextStyle::Plain;
            auto textDisplay = std::make_shared<MTTextDisplay>(
                atom->nucleus(), textStyle, MTFontManager::textFontForStyle(textStyle, m_styleFont->fontSize()),
                atom->indexRange());
            textDisplay->setPosition(m_currentPosition);
            display = textDisplay;
            break;
        }
        case MTMathAtomType::Table:
            closePendingLine();
            // A table is spaced as Inner on both sides, which is why the type changes too; its own
            // type would raise in the lookup for the next atom.
            addInterElementSpace(previous, MTMathAtomType::Inner);
            atom->setType(MTMathAtomType::Inner);
            if (auto* table = as<MTMathTable>(atom))
                display = makeTable(*table);
            placeScripts = false;
            break;

        case MTMathAtomType::Ordinary:
        case MTMathAtomType::BinaryOperator:
        case MTMathAtomType::Relation:
        case MTMathAtomType::Open:
        case MTMathAtomType::Close:
        case MTMathAtomType::Punctuation:
        case MTMathAtomType::Placeholder:
            // The pending line stays open here, so neighbouring characters of different classes
            // share one line. Their scripts are handled in addOrdinaryCharacters, hence the
            // continue.
            if (!isLargeDelimiter(atom)) {
                addOrdinaryCharacters(atom, previous);
                previous = atom;
                lastType = atom->type();
                continue;
            }
            closePendingLine();
            addInterElementSpace(previous, type);
            display = makeLargeDelimiter(*as<MTLargeDelimiter>(atom));
            if (display)
                display->setPosition(m_currentPosition);
            break;
        default:
            // A type outside the tables: no display, but it still counts as the previous atom.
            break;
        }

        if (display) {
            // The pen must already be at the right edge of the display when makeScripts runs,
            // because scripts start at the pen.
            addDisplay(display);
            if (placeScripts && (atom->subScript() || atom->superScript()))
                makeScripts(*atom, display, atom->indexRange().location, 0);
        }
        previous = atom;
        lastType = atom->type();
    }
    closePendingLine();
    // The trailing space widens the last display instead of moving the pen, as the finished list
    // is built from the displays and does not receive the pen. In the Close column only the Punct
    // row is above zero, so a final comma adds 3 mu outside scripts.
    if (m_spaced && lastType != MTMathAtomType{0} && !m_displayAtoms.empty()) {
        const MTDisplayPtr& last = m_displayAtoms.back();
        last->setWidth(last->width() + getInterElementSpace(lastType, MTMathAtomType::Close));
    }
}

// Appends the atom's characters to the pending line, and closes that line at once if the atom has
// scripts.
void MTTypesetter::addOrdinaryCharacters(const MTMathAtomPtr& atom, const MTMathAtomPtr& previous) {
    if (previous) {
        const double space = getInterElementSpace(previous->type(), atom->type());
        // Before the first character of a run the pen itself can move. Later it has to stay at the
        // start of the run, so the space becomes kerning after the last character already in the
        // line.
        if (m_currentLine.isEmpty())
            m_currentPosition.rx() += space;
        else if (space > 0)
            m_currentLine.characters.back().kern = double(float(space));
    }
    if (atom->type() == MTMathAtomType::Placeholder)
        m_currentLine.append(atom->nucleus(), placeholderColor());
    else
        m_currentLine.append(atom->nucleus());

    // A location of kMTNotFound marks a fresh line. After that only the length grows, which
    // presumes consecutive atoms: location 3, length 1 followed by an atom of length 2 gives
    // location 3, length 3.
    if (m_currentLineIndexRange.location == kMTNotFound)
        m_currentLineIndexRange = atom->indexRange();
    else
        m_currentLineIndexRange.length += atom->indexRange().length;
    // For a fused atom the line records the atoms it was made from rather than the merged one.
    if (!atom->fusedAtoms().empty())
        m_currentAtoms.insert(m_currentAtoms.end(), atom->fusedAtoms().begin(), atom->fusedAtoms().end());
    else
        m_currentAtoms.push_back(atom);

    // The run ends here so that the scripts sit directly after this atom; following characters
    // start a new line beyond them.
    if (atom->subScript() || atom->superScript()) {
        const auto line = addDisplayLine();
        double delta = 0;
        if (!atom->nucleus().isEmpty()) {
            const MTGlyph glyph = findGlyphForCharacterAtIndex(atom->nucleus().size() - 1, atom->nucleus());
            delta = m_styleFont->mathTable().getItalicCorrection(glyph);
        }
        // The italic correction clears the slant of the last glyph. With the pen at 10 and a
        // correction of 2, a lone superscript starts at 12 because the pen moves. With both
        // scripts the pen stays, and makeScripts puts the superscript at 12 and the subscript at
        // 10.
        if (delta > 0 && !atom->subScript())
            m_currentPosition.rx() += delta;
        const MTRange range = atom->indexRange();
        // Scripts belong to the last character of a fused run: location 3 with length 2 gives
        // index 4.
        makeScripts(*atom, line, range.location + range.length - 1, delta);
    }
}

MTGlyph MTTypesetter::findGlyphForCharacterAtIndex(qsizetype index, const QString& string) const {
    if (index < 0 || index >= string.size())
        return 0;
    // The start of the composed character sequence holding the index. A string's start, and an ASCII
    // character after another but a line feed, always start one: most nuclei need no boundary search.
    qsizetype start = index;
    const auto ascii = [&](qsizetype i) { return string.at(i).unicode() < 0x80; };
    // A line feed is excluded because carriage return and line feed together form a single
    // grapheme.
    const bool plain = index == 0 || (ascii(index) && ascii(index - 1) && string.at(index).unicode() != u'\n');
    if (!plain) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
        finder.setPosition(index);
        if (!finder.isAtBoundary())
            finder.toPreviousBoundary();
        // Guards against a finder position of −1, Qt's sign that there is no boundary.
        start = std::max<qsizetype>(0, finder.position());
    }
    // Only the first code point of the sequence selects the glyph; combining marks after it are
    // ignored. An index on the low half of a surrogate pair has been moved back to the high half,
    // so D835 DC65 is read as U+1D465.
    char32_t codePoint = string.at(start).unicode();
    if (string.at(start).isHighSurrogate() && start + 1 < string.size() && string.at(start + 1).isLowSurrogate())
        codePoint = QChar::surrogateToUcs4(string.at(start), string.at(start + 1));
    return m_styleFont->glyphForCharacter(codePoint);
}

// Each nesting level goes one size down until ScriptScript, which then repeats.
MTLineStyle MTTypesetter::scriptStyle() const {
    switch (m_style) {
    case MTLineStyle::Display:
    case MTLineStyle::Text:
        return MTLineStyle::Script;
    default:
        return MTLineStyle::ScriptScript;
    }
}

double MTTypesetter::superScriptShiftUp() const {
    const MTFontMathTable& table = m_styleFont->mathTable();
    return m_cramped ? table.superscriptShiftUpCramped() : table.superscriptShiftUp();
}

// Expects the pen at the right edge of the nucleus, adds the scripts and moves the pen past them.
// Both shifts are distances from the baseline, up for the superscript and down for the subscript,
// hence the minus sign in the subscript's position. delta is used only when both scripts are
// present.
void MTTypesetter::makeScripts(const MTMathAtom& atom, const MTDisplayPtr& display, quint64 index, double delta) {
    mtAssert(atom.subScript() || atom.superScript(), "Atleast one of superscript or subscript should have been present.");
    display->setHasScript(true);
    const MTFontMathTable& table = m_styleFont->mathTable();
    double superScriptShift = 0;
    double subscriptShift = 0;
    // Only a run of characters keeps its scripts at the font's own shifts; anything boxed drops them
    // from its top and bottom, a named operator too (TeX sets log or sin as a box, so the subscript
    // of \log_2 clears the descender of g).
    const bool characters = dynamic_cast<const MTCTLineDisplay*>(display.get()) != nullptr &&
                            atom.type() != MTMathAtomType::LargeOperator;
    if (!characters) {
        // The baseline drops are taken at the script's size, while the limits below use the
        // nucleus's size. The results are only starting values that the max calls can raise.
        const MTFontPtr scriptFont = m_font->copyFontWithSize(getStyleSize(scriptStyle(), *m_font));
        const MTFontMathTable& scriptTable = scriptFont->mathTable();
        superScriptShift = display->ascent() - scriptTable.superscriptBaselineDropMax();
        subscriptShift = display->descent() + scriptTable.subscriptBaselineDropMin();
    }
    const double x = m_currentPosition.x();

    if (!atom.superScript()) {
        auto subscript = createLineForMathList(atom.subScript(), m_font, scriptStyle(), subscriptCramped());
        subscript->setType(MTLinePosition::Subscript);
        subscript->setIndex(index);
        // The last term keeps the subscript's top from rising above subscriptTopMax. With a
        // starting shift of 2, a font shift of 3, an ascent of 8 and a top limit of 4, the shift
        // becomes 4.
        subscriptShift = std::max({subscriptShift, table.subscriptShiftDown(),
                                   subscript->ascent() - table.subscriptTopMax()});
        subscript->setPosition(QPointF(x, -subscriptShift));
        m_displayAtoms.push_back(subscript);
        m_currentPosition.rx() += subscript->width() + table.spaceAfterScript();
        return;
    }

    auto superScript = createLineForMathList(atom.superScript(), m_font, scriptStyle(), superScriptCramped());
    superScript->setType(MTLinePosition::Superscript);
    superScript->setIndex(index);
    // The last term keeps the superscript's bottom at least superscriptBottomMin above the
    // baseline: a descent of 3 and a minimum of 3 require a shift of 6.
    superScriptShift = std::max({superScriptShift, superScriptShiftUp(),
                                 superScript->descent() + table.superscriptBottomMin()});

    if (!atom.subScript()) {
        superScript->setPosition(QPointF(x, superScriptShift));
        m_displayAtoms.push_back(superScript);
        m_currentPosition.rx() += superScript->width() + table.spaceAfterScript();
        return;
    }

    auto subscript = createLineForMathList(atom.subScript(), m_font, scriptStyle(), subscriptCramped());
    subscript->setType(MTLinePosition::Subscript);
    subscript->setIndex(index);
    subscriptShift = std::max(subscriptShift, table.subscriptShiftDown());
    // The gap is the distance from the superscript's bottom to the subscript's top. Shifts of 6
    // and 3 with a superscript descent of 1 and a subscript ascent of 7 give 5 + (−4) = 1; with a
    // minimum of 4, the subscript moves down by 3 to a shift of 6.
    const double gap = (superScriptShift - superScript->descent()) + (subscriptShift - subscript->ascent());
    if (gap < table.subSuperscriptGapMin()) {
        subscriptShift += table.subSuperscriptGapMin() - gap;
        // If the superscript's bottom is below its limit, both scripts move up by the same amount,
        // which keeps the gap. Continuing with a limit of 7, bottom is 7 − 5 = 2, so the shifts
        // become 8 and 4 and the gap is still 4.
        const double bottom = table.superscriptBottomMaxWithSubscript() - (superScriptShift - superScript->descent());
        if (bottom > 0) {
            superScriptShift += bottom;
            subscriptShift -= bottom;
        }
    }
    superScript->setPosition(QPointF(x + delta, superScriptShift));
    m_displayAtoms.push_back(superScript);
    subscript->setPosition(QPointF(x, -subscriptShift));
    m_displayAtoms.push_back(subscript);
    // The pen clears the wider script, counting the superscript's offset: widths of 5 and 6 with a
    // delta of 2 advance it by 7 plus the space after scripts.
    m_currentPosition.rx() +=
        std::max(superScript->width() + delta, subscript->width()) + table.spaceAfterScript();
}

} // namespace vontel::math
