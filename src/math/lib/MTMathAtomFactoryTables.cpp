// The fixed vocabulary besides the symbols: aliases, accents, delimiters, styles and the
// stacking commands.
#include "math/lib/MTMathAtomFactory.h"

#include "math/lib/MTMathSymbolTable.h"

namespace vontel::math {

namespace {

// Takes a whole code point, which fromUcs4 would turn into a surrogate pair above U+FFFF; the
// values used below lie under that limit and give strings of length one.
QString character(char32_t codePoint) {
    return QString::fromUcs4(&codePoint, 1);
}

} // namespace

// C++ guards the initialization of a function-local static, so two threads that arrive together on
// the first call still share one finished table.
const QHash<QString, QString>& MTMathAtomFactory::aliases() {
    static const QHash<QString, QString> table = makeAliasTable();
    return table;
}

const QHash<QString, QString>& MTMathAtomFactory::accents() {
    // Keys are command names without the backslash, values are single combining marks. hat and
    // widehat share U+0302, and tilde and widetilde share U+0303, so a mark alone does not tell
    // which name it came from, and inverting this table has to settle on one of the two.
    static const QHash<QString, QString> table = {
        {QStringLiteral("grave"), character(0x0300)},     {QStringLiteral("acute"), character(0x0301)},
        {QStringLiteral("hat"), character(0x0302)},       {QStringLiteral("tilde"), character(0x0303)},
        {QStringLiteral("bar"), character(0x0304)},       {QStringLiteral("breve"), character(0x0306)},
        {QStringLiteral("dot"), character(0x0307)},       {QStringLiteral("ddot"), character(0x0308)},
        {QStringLiteral("check"), character(0x030C)},     {QStringLiteral("vec"), character(0x20D7)},
        {QStringLiteral("widehat"), character(0x0302)},   {QStringLiteral("widetilde"), character(0x0303)},
    };
    return table;
}

const QHash<QString, QString>& MTMathAtomFactory::delimiters() {
    // Several names lead to one glyph: < and langle both give U+27E8, | and vert give U+007C, ||
    // and Vert give U+2016. Going from glyph back to name therefore needs a choice. The ASCII <
    // and > stand for angle brackets here, not for the relation signs.
    static const QHash<QString, QString> table = {
        {QStringLiteral("("), character(0x0028)},        {QStringLiteral(")"), character(0x0029)},
        {QStringLiteral("["), character(0x005B)},        {QStringLiteral("]"), character(0x005D)},
        {QStringLiteral("{"), character(0x007B)},        {QStringLiteral("}"), character(0x007D)},
        {QStringLiteral("<"), character(0x27E8)},        {QStringLiteral(">"), character(0x27E9)},
        {QStringLiteral("/"), character(0x002F)},        {QStringLiteral("|"), character(0x007C)},
        {QStringLiteral("||"), character(0x2016)},       {QStringLiteral("\\"), character(0x005C)},
        {QStringLiteral("."), QStringLiteral("")},       {QStringLiteral("langle"), character(0x27E8)},
        {QStringLiteral("rangle"), character(0x27E9)},   {QStringLiteral("lbrace"), character(0x007B)},
        {QStringLiteral("rbrace"), character(0x007D)},   {QStringLiteral("lceil"), character(0x2308)},
        {QStringLiteral("rceil"), character(0x2309)},    {QStringLiteral("lfloor"), character(0x230A)},
        {QStringLiteral("rfloor"), character(0x230B)},   {QStringLiteral("lgroup"), character(0x27EE)},
        {QStringLiteral("rgroup"), character(0x27EF)},   {QStringLiteral("vert"), character(0x007C)},
        {QStringLiteral("Vert"), character(0x2016)},     {QStringLiteral("backslash"), character(0x005C)},
        {QStringLiteral("uparrow"), character(0x2191)},  {QStringLiteral("downarrow"), character(0x2193)},
        {QStringLiteral("updownarrow"), character(0x2195)}, {QStringLiteral("Uparrow"), character(0x21D1)},
        {QStringLiteral("Downarrow"), character(0x21D3)}, {QStringLiteral("Updownarrow"), character(0x21D5)},
    };
    return table;
}

const QHash<QString, MTFontStyle>& MTMathAtomFactory::fontStyles() {
    // Short and long names share a style value, as bf and mathbf both give 2. Because 0 belongs to
    // mathnormal and QHash::value also yields 0 for a missing key, a lookup must test for presence
    // to tell an unknown name from that style.
    static const QHash<QString, MTFontStyle> table = {
        {QStringLiteral("mathnormal"), 0}, {QStringLiteral("rm"), 1},     {QStringLiteral("mathrm"), 1},
        {QStringLiteral("bf"), 2},         {QStringLiteral("mathbf"), 2}, {QStringLiteral("cal"), 3},
        {QStringLiteral("mathcal"), 3},    {QStringLiteral("mathtt"), 4}, {QStringLiteral("mit"), 5},
        {QStringLiteral("mathit"), 5},     {QStringLiteral("mathsf"), 6}, {QStringLiteral("frak"), 7},
        {QStringLiteral("mathfrak"), 7},   {QStringLiteral("mathbb"), 8}, {QStringLiteral("bm"), 9},
        {QStringLiteral("mathbfit"), 9},
    };
    return table;
}

const QHash<QString, MTTextStyle>& MTMathAtomFactory::textStyles() {
    // text and textrm share Plain, so a style does not lead back to a unique command name.
    static const QHash<QString, MTTextStyle> table = {
        {QStringLiteral("text"), MTTextStyle::Plain},       {QStringLiteral("textrm"), MTTextStyle::Plain},
        {QStringLiteral("textbf"), MTTextStyle::Bold},      {QStringLiteral("textit"), MTTextStyle::Italic},
        {QStringLiteral("textsf"), MTTextStyle::SansSerif}, {QStringLiteral("texttt"), MTTextStyle::Typewriter},
    };
    return table;
}

namespace {

// In the order the reverse table is walked: of overset and underset, which share a key,
// the later one keeps it.
std::vector<std::pair<QString, MTMathStackCommandSpecPtr>> orderedStackCommands() {
    using C = MTMathStackConstruction;
    const auto glyph = [](char32_t codePoint) { return C::extensibleWithGlyph(character(codePoint)); };
    const auto spec = [](MTMathStackConstructionPtr over, MTMathStackConstructionPtr under, MTMathAtomType cls,
                         std::vector<quint64> roles, bool inherits) {
        return std::make_shared<const MTMathStackCommandSpec>(std::move(over), std::move(under), cls,
                                                              std::move(roles), inherits);
    };
    constexpr auto ord = MTMathAtomType::Ordinary;
    // In the reverse key only the constructions and the display class count. stackrel and stackbin
    // have no glyphs either, but stay apart through Relation and BinaryOperator; the roles and the
    // inherit flag cannot separate two rows.
    return {
        {QStringLiteral("overrightarrow"), spec(glyph(0x2192), nullptr, ord, {0}, false)},
        {QStringLiteral("overleftarrow"), spec(glyph(0x2190), nullptr, ord, {0}, false)},
        {QStringLiteral("overleftrightarrow"), spec(glyph(0x2194), nullptr, ord, {0}, false)},
        {QStringLiteral("underrightarrow"), spec(nullptr, glyph(0x2192), ord, {0}, false)},
        {QStringLiteral("underleftarrow"), spec(nullptr, glyph(0x2190), ord, {0}, false)},
        {QStringLiteral("underleftrightarrow"), spec(nullptr, glyph(0x2194), ord, {0}, false)},
        {QStringLiteral("overbrace"), spec(glyph(0x23DE), nullptr, ord, {0}, false)},
        {QStringLiteral("underbrace"), spec(nullptr, glyph(0x23DF), ord, {0}, false)},
        {QStringLiteral("overset"), spec(nullptr, nullptr, ord, {1, 0}, true)},
        {QStringLiteral("underset"), spec(nullptr, nullptr, ord, {2, 0}, true)},
        {QStringLiteral("stackrel"), spec(nullptr, nullptr, MTMathAtomType::Relation, {1, 0}, false)},
        {QStringLiteral("stackbin"), spec(nullptr, nullptr, MTMathAtomType::BinaryOperator, {1, 0}, false)},
    };
}

} // namespace

const QHash<QString, MTMathStackCommandSpecPtr>& MTMathAtomFactory::stackCommands() {
    static const QHash<QString, MTMathStackCommandSpecPtr> table = [] {
        QHash<QString, MTMathStackCommandSpecPtr> commands;
        for (auto& [name, spec] : orderedStackCommands())
            commands.insert(name, spec);
        return commands;
    }();
    return table;
}

const QHash<QString, QString>& MTMathAtomFactory::stackCommandReverseTable() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> reverse;
        // Walks the vector and not stackCommands(), because QHash gives no fixed iteration order
        // and the winner of a shared key would be left to chance.
        for (auto& [name, spec] : orderedStackCommands()) {
            // This initializes the forward table from within the initializer of the reverse one,
            // which works as long as stackCommands() does not call back here.
            const auto& stored = stackCommands().value(name);
            // QHash::insert replaces the value of an existing key: overset is stored first, then
            // underset arrives with the same null constructions and Ordinary class and takes the
            // entry over. A new row without glyphs and with a class already used that way would
            // displace the earlier name too.
            reverse.insert(stackCommandKey(stored->overConstruction(), stored->underConstruction(),
                                           stored->displayClass()),
                           name);
        }
        return reverse;
    }();
    return table;
}

} // namespace vontel::math
