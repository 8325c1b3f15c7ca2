/*
 * Fills the lookup tables from LaTeX command names to ready-made atoms, and from alternative names
 * to the main ones. The symbols sit in constant arrays grouped by atom type, since the type is
 * what differs between groups, and makeSymbolTable() turns each group into atoms under the names
 * without their backslash. Insertion order matters: a later insert under the same name replaces
 * the earlier atom, except for binary operators, which give way to what is already there. Aliases
 * map to names instead of atoms, so they need a second lookup in the symbol table.
 */
#include "math/lib/MTMathSymbolTable.h"

#include "math/lib/MTMathAtomFactory.h"
#include "math/lib/MTMathAtoms.h"

namespace vontel::math {

namespace {

// The code point needs 32 bits, because some symbols lie above 0xFFFF, such as partial at 0x1D715.
struct SymbolEntry {
    const char* name;
    char32_t codePoint;
};

// The plain and "var" names follow the LaTeX letter shapes, not the Unicode names: epsilon is
// 0x03F5 and varepsilon 0x03B5, phi is 0x03D5 and varphi 0x03C6. Swapping them to match Unicode
// would change the letters shown.
constexpr SymbolEntry kVariables[] = {
    {"alpha", 0x03B1},
    {"beta", 0x03B2},
    {"gamma", 0x03B3},
    {"delta", 0x03B4},
    {"varepsilon", 0x03B5},
    {"zeta", 0x03B6},
    {"eta", 0x03B7},
    {"theta", 0x03B8},
    {"iota", 0x03B9},
    {"kappa", 0x03BA},
    {"lambda", 0x03BB},
    {"mu", 0x03BC},
    {"nu", 0x03BD},
    {"xi", 0x03BE},
    {"omicron", 0x03BF},
    {"pi", 0x03C0},
    {"rho", 0x03C1},
    {"varsigma", 0x03C2},
    {"sigma", 0x03C3},
    {"tau", 0x03C4},
    {"upsilon", 0x03C5},
    {"varphi", 0x03C6},
    {"chi", 0x03C7},
    {"psi", 0x03C8},
    {"omega", 0x03C9},
    {"vartheta", 0x03D1},
    {"phi", 0x03D5},
    {"varpi", 0x03D6},
    {"varkappa", 0x03F0},
    {"varrho", 0x03F1},
    {"epsilon", 0x03F5},
    {"Gamma", 0x0393},
    {"Delta", 0x0394},
    {"Theta", 0x0398},
    {"Lambda", 0x039B},
    {"Xi", 0x039E},
    {"Pi", 0x03A0},
    {"Sigma", 0x03A3},
    {"Upsilon", 0x03A5},
    {"Phi", 0x03A6},
    {"Psi", 0x03A8},
    {"Omega", 0x03A9},
};
// The opening brace is not listed here; makeSymbolTable() adds it as a literal, and does the same
// for the closing one.
constexpr SymbolEntry kOpens[] = {
    {"lceil", 0x2308},
    {"lfloor", 0x230A},
    {"langle", 0x27E8},
    {"lgroup", 0x27EE},
};
constexpr SymbolEntry kCloses[] = {
    {"rceil", 0x2309},
    {"rfloor", 0x230B},
    {"rangle", 0x27E9},
    {"rgroup", 0x27EF},
};
// Arrows and negated signs belong here as well, since TeX spaces them as relations. A negated sign
// has a code point of its own, for example neq at 0x2260, and is not composed from two atoms.
constexpr SymbolEntry kRelations[] = {
    {"leftarrow", 0x2190},
    {"uparrow", 0x2191},
    {"rightarrow", 0x2192},
    {"downarrow", 0x2193},
    {"leftrightarrow", 0x2194},
    {"updownarrow", 0x2195},
    {"nwarrow", 0x2196},
    {"nearrow", 0x2197},
    {"searrow", 0x2198},
    {"swarrow", 0x2199},
    {"mapsto", 0x21A6},
    {"Leftarrow", 0x21D0},
    {"Uparrow", 0x21D1},
    {"Rightarrow", 0x21D2},
    {"Downarrow", 0x21D3},
    {"Leftrightarrow", 0x21D4},
    {"Updownarrow", 0x21D5},
    {"longleftarrow", 0x27F5},
    {"longrightarrow", 0x27F6},
    {"longleftrightarrow", 0x27F7},
    {"Longleftarrow", 0x27F8},
    {"Longrightarrow", 0x27F9},
    {"Longleftrightarrow", 0x27FA},
    {"rightleftharpoons", 0x21CC},
    {"leftrightharpoons", 0x21CB},
    {"upharpoonleft", 0x21BF},
    {"upharpoonright", 0x21BE},
    {"downharpoonleft", 0x21C3},
    {"downharpoonright", 0x21C2},
    {"rightharpoonup", 0x21C0},
    {"leftharpoonup", 0x21BC},
    {"rightharpoondown", 0x21C1},
    {"leftharpoondown", 0x21BD},
    {"hookleftarrow", 0x21A9},
    {"hookrightarrow", 0x21AA},
    {"twoheadleftarrow", 0x219E},
    {"twoheadrightarrow", 0x21A0},
    {"rightarrowtail", 0x21A3},
    {"leftarrowtail", 0x21A2},
    {"leq", 0x2264},
    {"geq", 0x2265},
    {"neq", 0x2260},
    {"in", 0x2208},
    {"notin", 0x2209},
    {"ni", 0x220B},
    {"propto", 0x221D},
    {"mid", 0x2223},
    {"parallel", 0x2225},
    {"sim", 0x223C},
    {"simeq", 0x2243},
    {"cong", 0x2245},
    {"approx", 0x2248},
    {"asymp", 0x224D},
    {"doteq", 0x2250},
    {"equiv", 0x2261},
    {"gg", 0x226B},
    {"ll", 0x226A},
    {"prec", 0x227A},
    {"succ", 0x227B},
    {"preceq", 0x2AAF},
    {"succeq", 0x2AB0},
    {"preccurlyeq", 0x227C},
    {"succcurlyeq", 0x227D},
    {"curlyeqprec", 0x22DE},
    {"curlyeqsucc", 0x22DF},
    {"precsim", 0x227E},
    {"succsim", 0x227F},
    {"precapprox", 0x2AB7},
    {"succapprox", 0x2AB8},
    {"subset", 0x2282},
    {"supset", 0x2283},
    {"subseteq", 0x2286},
    {"supseteq", 0x2287},
    {"sqsubset", 0x228F},
    {"sqsupset", 0x2290},
    {"sqsubseteq", 0x2291},
    {"sqsupseteq", 0x2292},
    {"models", 0x22A7},
    {"perp", 0x27C2},
    {"nleq", 0x2270},
    {"ngeq", 0x2271},
    {"nless", 0x226E},
    {"ngtr", 0x226F},
    {"nsubseteq", 0x2288},
    {"nsupseteq", 0x2289},
    {"nmid", 0x2224},
    {"nparallel", 0x2226},
    {"nleftarrow", 0x219A},
    {"nrightarrow", 0x219B},
    {"nLeftarrow", 0x21CD},
    {"nRightarrow", 0x21CF},
    {"nleftrightarrow", 0x21AE},
    {"nLeftrightarrow", 0x21CE},
    {"nvdash", 0x22AC},
    {"nvDash", 0x22AD},
    {"nVdash", 0x22AE},
    {"nVDash", 0x22AF},
    {"ntriangleleft", 0x22EA},
    {"ntriangleright", 0x22EB},
    {"ntrianglelefteq", 0x22EC},
    {"ntrianglerighteq", 0x22ED},
    {"nsim", 0x2241},
    {"ncong", 0x2247},
    {"nequiv", 0x2262},
    {"nsubset", 0x2284},
    {"nsupset", 0x2285},
    {"nsucc", 0x2281},
    {"nprec", 0x2280},
    {"nsucceq", 0x22E1},
    {"npreceq", 0x22E0},
    {"nprecsim", 0x22E8},
    {"nsuccsim", 0x22E9},
    {"nprecapprox", 0x2AB9},
    {"nsuccapprox", 0x2ABA},
    {"precneq", 0x2AB1},
    {"succneq", 0x2AB2},
    {"precneqq", 0x2AB5},
    {"succneqq", 0x2AB6},
    {"precnsim", 0x22E6},
    {"succnsim", 0x22E7},
    {"vdash", 0x22A2},
    {"dashv", 0x22A3},
    {"Subset", 0x22D0},
    {"Supset", 0x22D1},
    {"backsim", 0x223D},
    {"backsimeq", 0x22CD},
    {"eqsim", 0x2242},
    {"Bumpeq", 0x224E},
    {"bumpeq", 0x224F},
    {"therefore", 0x2234},
    {"because", 0x2235},
    {"multimap", 0x22B8},
    {"vartriangleleft", 0x22B2},
    {"vartriangleright", 0x22B3},
    {"trianglelefteq", 0x22B4},
    {"trianglerighteq", 0x22B5},
    {"triangleq", 0x225C},
};
// Symbols without operator or relation spacing. The last three, imath, jmath and partial, lie
// outside the basic plane, so their nucleus is two UTF-16 units long; code that takes one unit per
// symbol would split them.
constexpr SymbolEntry kOrdinaries[] = {
    {"complement", 0x2201},
    {"Box", 0x25A1},
    {"Diamond", 0x25C7},
    {"lozenge", 0x25CA},
    {"blacklozenge", 0x29EB},
    {"diamondsuit", 0x2662},
    {"heartsuit", 0x2661},
    {"spadesuit", 0x2660},
    {"clubsuit", 0x2663},
    {"beth", 0x2136},
    {"gimel", 0x2137},
    {"daleth", 0x2138},
    {"triangledown", 0x25BD},
    {"blacktriangle", 0x25B2},
    {"blacktriangledown", 0x25BC},
    {"blacktriangleleft", 0x25C0},
    {"blacktriangleright", 0x25B6},
    {"backslash", 0x005C},
    {"degree", 0x00B0},
    {"neg", 0x00AC},
    {"angstrom", 0x00C5},
    {"vert", 0x007C},
    {"ldots", 0x2026},
    {"prime", 0x2032},
    {"hbar", 0x210F},
    {"Im", 0x2111},
    {"ell", 0x2113},
    {"wp", 0x2118},
    {"Re", 0x211C},
    {"mho", 0x2127},
    {"aleph", 0x2135},
    {"forall", 0x2200},
    {"exists", 0x2203},
    {"emptyset", 0x2205},
    {"nabla", 0x2207},
    {"infty", 0x221E},
    {"angle", 0x2220},
    {"top", 0x22A4},
    {"bot", 0x22A5},
    {"vdots", 0x22EE},
    {"cdots", 0x22EF},
    {"ddots", 0x22F1},
    {"triangle", 0x25B3},
    {"imath", 0x1D6A4},
    {"jmath", 0x1D6A5},
    {"partial", 0x1D715},
};
// The entries for times and div have no effect on the table: both names are already filled from
// the factory when this array is read. To change those two atoms, change the factory. Note also
// that triangleleft is an operator here, while vartriangleleft is a relation.
constexpr SymbolEntry kBinaryOperators[] = {
    {"times", 0x00D7},
    {"div", 0x00F7},
    {"pm", 0x00B1},
    {"dagger", 0x2020},
    {"ddagger", 0x2021},
    {"mp", 0x2213},
    {"setminus", 0x2216},
    {"ast", 0x2217},
    {"circ", 0x2218},
    {"bullet", 0x2219},
    {"wedge", 0x2227},
    {"vee", 0x2228},
    {"cap", 0x2229},
    {"cup", 0x222A},
    {"wr", 0x2240},
    {"uplus", 0x228E},
    {"sqcap", 0x2293},
    {"sqcup", 0x2294},
    {"oplus", 0x2295},
    {"ominus", 0x2296},
    {"otimes", 0x2297},
    {"oslash", 0x2298},
    {"odot", 0x2299},
    {"star", 0x22C6},
    {"cdot", 0x22C5},
    {"amalg", 0x2A3F},
    {"boxplus", 0x229E},
    {"boxminus", 0x229F},
    {"boxtimes", 0x22A0},
    {"boxdot", 0x22A1},
    {"circledast", 0x229B},
    {"circledcirc", 0x229A},
    {"circleddash", 0x229D},
    {"barwedge", 0x22BC},
    {"veebar", 0x22BB},
    {"triangleleft", 0x25C1},
    {"triangleright", 0x25B7},
};
// As punctuation, "\colon" is spaced differently from a colon used as a relation.
constexpr SymbolEntry kPunctuation[] = {
    {"colon", 0x003A},
    {"cdotp", 0x00B7},
};
// Inserted with the limits flag off, as TeX does for integrals, whose bounds go beside the sign by
// default.
constexpr SymbolEntry kOperatorSymbolsWithoutLimits[] = {
    {"int", 0x222B},
    {"oint", 0x222E},
    {"iint", 0x222C},
    {"iiint", 0x222D},
    {"iiiint", 0x2A0C},
    {"oiint", 0x222F},
    {"oiiint", 0x2230},
    {"varointclockwise", 0x2232},
    {"ointctrclockwise", 0x2233},
};
// Inserted with the limits flag on, so that bounds can go above and below the sign, as with a
// displayed sum.
constexpr SymbolEntry kOperatorSymbolsWithLimits[] = {
    {"prod", 0x220F},
    {"coprod", 0x2210},
    {"sum", 0x2211},
    {"bigwedge", 0x22C0},
    {"bigvee", 0x22C1},
    {"bigcap", 0x22C2},
    {"bigcup", 0x22C3},
    {"bigodot", 0x2A00},
    {"bigoplus", 0x2A01},
    {"bigotimes", 0x2A02},
    {"biguplus", 0x2A04},
    {"bigsqcup", 0x2A06},
};

// Ordinary characters that are their own one-character command names (\$, \ and so on),
// and \| for the double bar.
constexpr SymbolEntry kOneCharacterOrdinaries[] = {
    {"$", 0x0024}, {"&", 0x0026}, {"#", 0x0023}, {"%", 0x0025}, {"_", 0x005F}, {" ", 0x0020}, {"|", 0x2016},
};

// Operators whose nucleus is their own name.
constexpr const char* kNamedOperatorsWithoutLimits[] = {
    "log", "lg", "ln", "sin", "arcsin", "sinh", "cos", "arccos", "cosh", "tan", "arctan",
    "tanh", "cot", "coth", "sec", "csc", "arg", "ker", "dim", "hom", "exp", "deg",
};
// limsup and liminf are missing on purpose: their nucleus contains a space and so differs from the
// command name, which this array cannot express. They are inserted one by one.
constexpr const char* kNamedOperatorsWithLimits[] = {"lim", "max", "min", "sup", "inf", "det", "Pr", "gcd"};

struct SpaceEntry {
    const char* name;
    double mu;
};
// Amounts are in mu, of which 18 make one em, so quad is one em and qquad two. The negative value
// for "!" pulls its neighbours together.
constexpr SpaceEntry kSpaces[] = {{",", 3}, {">", 4}, {";", 5}, {"!", -3}, {"quad", 18}, {"qquad", 36}};

struct StyleEntry {
    const char* name;
    MTLineStyle style;
};
constexpr StyleEntry kStyles[] = {
    {"displaystyle", MTLineStyle::Display},
    {"textstyle", MTLineStyle::Text},
    {"scriptstyle", MTLineStyle::Script},
    {"scriptscriptstyle", MTLineStyle::ScriptScript},
};

// Both names are written without the backslash. The name must be a key of the symbol table, or the
// second lookup finds nothing.
struct AliasEntry {
    const char* alias;
    const char* name;
};
// Each alias leads straight to a symbol and none to another alias, so one step is enough: "ge"
// gives "geq", which the symbol table holds as 0x2265. Keep it that way when adding entries.
// "Vert" leads to "|", the double bar, and not to the single bar of "vert".
constexpr AliasEntry kAliases[] = {
    {"AA", "angstrom"},       {"Vert", "|"},
    {"dotsb", "cdots"},       {"dotsc", "ldots"},
    {"dotsi", "ldots"},       {"dotsm", "cdots"},
    {"ge", "geq"},            {"gets", "leftarrow"},
    {"iff", "Longleftrightarrow"}, {"impliedby", "Longleftarrow"},
    {"implies", "Longrightarrow"}, {"land", "wedge"},
    {"lbrace", "{"},          {"le", "leq"},
    {"lnot", "neg"},          {"lor", "vee"},
    {"ne", "neq"},            {"npreccurlyeq", "npreceq"},
    {"nsucccurlyeq", "nsucceq"}, {"precnapprox", "nprecapprox"},
    {"rbrace", "}"},          {"restriction", "upharpoonright"},
    {"square", "Box"},        {"succnapprox", "nsuccapprox"},
    {"to", "rightarrow"},     {"vartriangle", "triangle"},
};

// Goes through UCS-4 because a single QChar cannot hold every entry: 0x2211 becomes one unit, but
// 0x1D715 becomes the pair D835 DF15.
QString fromCodePoint(char32_t codePoint) {
    return QString::fromUcs4(&codePoint, 1);
}

// N is deduced from the array, so a group can grow without a count to maintain. An entry whose
// name is already in the table replaces the older atom.
template <std::size_t N>
void addAll(QHash<QString, MTMathAtomPtr>& table, const SymbolEntry (&entries)[N], MTMathAtomType type) {
    for (const auto& entry : entries)
        table.insert(QString::fromLatin1(entry.name), MTMathAtom::atomWithType(type, fromCodePoint(entry.codePoint)));
}

} // namespace

// Creates new atoms on every call. The table holds shared pointers, so copying the table does not
// copy the atoms: a change to one would show in every copy.
QHash<QString, MTMathAtomPtr> makeSymbolTable() {
    QHash<QString, MTMathAtomPtr> table;
    addAll(table, kVariables, MTMathAtomType::Variable);
    addAll(table, kOpens, MTMathAtomType::Open);
    table.insert(QStringLiteral("{"), MTMathAtom::atomWithType(MTMathAtomType::Open, QStringLiteral("{")));
    addAll(table, kCloses, MTMathAtomType::Close);
    table.insert(QStringLiteral("}"), MTMathAtom::atomWithType(MTMathAtomType::Close, QStringLiteral("}")));
    addAll(table, kRelations, MTMathAtomType::Relation);
    addAll(table, kOrdinaries, MTMathAtomType::Ordinary);
    addAll(table, kOneCharacterOrdinaries, MTMathAtomType::Ordinary);
    // These two must be in place before the loop below, which skips names it finds; placed after
    // it, they would replace the atoms made from the array.
    table.insert(QStringLiteral("times"), MTMathAtomFactory::times());
    table.insert(QStringLiteral("div"), MTMathAtomFactory::divide());
    for (const auto& entry : kBinaryOperators) {
        const auto name = QString::fromLatin1(entry.name);
        // For "times" the key exists and the factory's atom stays; for "pm" it does not, and an
        // atom is made from 0x00B1.
        if (!table.contains(name))
            table.insert(name,
                         MTMathAtom::atomWithType(MTMathAtomType::BinaryOperator, fromCodePoint(entry.codePoint)));
    }
    addAll(table, kPunctuation, MTMathAtomType::Punctuation);
    for (const char* name : kNamedOperatorsWithoutLimits)
        table.insert(QString::fromLatin1(name), MTMathAtomFactory::operatorWithName(QString::fromLatin1(name), false));
    // Here the key and the nucleus differ: "int" is the key and the sign 0x222B the nucleus. For
    // the named operators above, both are the same text.
    for (const auto& entry : kOperatorSymbolsWithoutLimits)
        table.insert(QString::fromLatin1(entry.name),
                     MTMathAtomFactory::operatorWithName(fromCodePoint(entry.codePoint), false));
    for (const char* name : kNamedOperatorsWithLimits)
        table.insert(QString::fromLatin1(name), MTMathAtomFactory::operatorWithName(QString::fromLatin1(name), true));
    // The key has no space but the displayed name does, so the two are given separately.
    table.insert(QStringLiteral("limsup"), MTMathAtomFactory::operatorWithName(QStringLiteral("lim sup"), true));
    table.insert(QStringLiteral("liminf"), MTMathAtomFactory::operatorWithName(QStringLiteral("lim inf"), true));
    for (const auto& entry : kOperatorSymbolsWithLimits)
        table.insert(QString::fromLatin1(entry.name),
                     MTMathAtomFactory::operatorWithName(fromCodePoint(entry.codePoint), true));
    // Spaces and styles share the table with the symbols, so one lookup by name covers them too.
    // Their value sits in the atom subclass and their nucleus is empty.
    for (const auto& entry : kSpaces)
        table.insert(QString::fromLatin1(entry.name), std::make_shared<MTMathSpace>(entry.mu));
    for (const auto& entry : kStyles)
        table.insert(QString::fromLatin1(entry.name), std::make_shared<MTMathStyle>(entry.style));
    return table;
}

// Keeps strings, not atoms, so an alias always follows whatever atom the symbol table holds under
// the main name.
QHash<QString, QString> makeAliasTable() {
    QHash<QString, QString> table;
    for (const auto& entry : kAliases)
        table.insert(QString::fromLatin1(entry.alias), QString::fromLatin1(entry.name));
    return table;
}

} // namespace vontel::math
