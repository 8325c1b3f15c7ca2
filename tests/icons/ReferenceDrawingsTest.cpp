// The drawings the catalogue must reproduce exactly: the application's icons command by command, and
// every command list the reference document quotes. The committed extract is always checked; when the
// reference document itself sits beside the repository, the extract is also checked against it.
#include "IconTestSupport.h"

#include "icons/VaskIcon.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <map>
#include <set>

using namespace vontel::icons;
using namespace vontel::icons::test;

namespace {

// One layer as a table row. The extract and the document are both parsed into this form, which
// lets the two be sorted and compared directly.
struct LayerRow {
    QString icon; // raw value
    QString weight;
    int index = 0;
    QString kind; // stroke, fill or fill+stroke
    QString path;

    // Returns a tuple of references into this row, so it is meant for immediate comparison and
    // must not outlive the row. Rows sort by icon, then weight, then index.
    auto key() const { return std::tie(icon, weight, index, kind, path); }
    bool operator<(const LayerRow& o) const { return key() < o.key(); }
    bool operator==(const LayerRow& o) const { return key() == o.key(); }
};

// One path shared by one or more layers, each named in refs.
struct Shape {
    QStringList refs; // "icon weight index"
    QString path;
};

// The committed extract in parsed form. Only the quoted shapes are compared with the document's
// quotations; the derived ones are checked against the catalogue alone.
struct Reference {
    QStringList cases;
    std::vector<LayerRow> layers;
    std::vector<Shape> quoted;
    std::vector<Shape> derived;
};

// Kebab-case form of a case name, by the naming rule (capitals and digit runs after a letter take a hyphen).
QString kebab(const QString& caseName) {
    QString out;
    for (int i = 0; i < caseName.size(); ++i) {
        const QChar c = caseName[i];
        // For example arrowUpRight2 gives arrow-up-right-2. A digit after another digit takes no
        // hyphen, so a name ending in 12 ends in -12 and not -1-2.
        if (c.isUpper())
            out += QLatin1Char('-') + c.toLower();
        else if (c.isDigit() && i > 0 && caseName[i - 1].isLetter())
            out += QLatin1Char('-') + c;
        else
            out += c;
    }
    return out;
}

// A file that cannot be opened and an empty file both give an empty string, and the callers treat
// the two alike.
QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

Reference parseReference(const QString& text) {
    Reference out;
    // The line "layer pin fill 0 fill+stroke: M 4 4; L 8 4" yields pin, fill, 0, fill+stroke and
    // the path. A line that fits none of the forms below is skipped without a message, so the
    // tests compare the number of layer rows and quoted shapes with fixed totals.
    static const QRegularExpression layerLine(QStringLiteral(R"(^layer (\S+) (\S+) (\d+) (\S+): (.+)$)"));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("cases "))) {
            out.cases = line.mid(6).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        } else if (const auto m = layerLine.match(line); m.hasMatch()) {
            out.layers.push_back({m.captured(1), m.captured(2), m.captured(3).toInt(), m.captured(4), m.captured(5)});
        } else if (line.startsWith(QLatin1String("quoted ")) || line.startsWith(QLatin1String("derived "))) {
            // The references lie between the first space and the first colon. In "quoted pin fill
            // 0, info fill 1: M 4 4" these are at 6 and 30, so 23 characters are taken and split
            // at the comma.
            const int colon = line.indexOf(QLatin1Char(':'));
            const int space = line.indexOf(QLatin1Char(' '));
            Shape shape;
            for (const QString& ref : line.mid(space + 1, colon - space - 1).split(QLatin1Char(',')))
                shape.refs << ref.trimmed();
            shape.path = line.mid(colon + 1).trimmed();
            (line.startsWith(QLatin1Char('q')) ? out.quoted : out.derived).push_back(shape);
        }
    }
    return out;
}

// What the reference document itself gives: the declared case list, the full layer tables of the
// application's icons (a heading "*`caseName`.*" followed by rows "| weight | index | drawn as | path |")
// and every command list it quotes in double quotes.
struct Document {
    QStringList cases;
    std::vector<LayerRow> layers;
    std::set<QString> quoted;
};

// Makes three separate passes over the text: the sentence listing the cases, the layer tables line
// by line, and the quoted paths. Whatever does not match is left out, so a change in the
// document's wording shows up as a difference in ExtractMatchesTheReferenceDocument.
Document parseDocument(const QString& text) {
    Document out;
    // The lazy match ends at the first full stop followed by a line break, which keeps later names
    // in backticks out of the case list.
    static const QRegularExpression casesSentence(
        QStringLiteral(R"(in alphabetical order of their case names: (.*?)\.\n)"));
    static const QRegularExpression caseName(QStringLiteral("`(\\w+)`"));
    if (const auto m = casesSentence.match(text); m.hasMatch())
        for (auto it = caseName.globalMatch(m.captured(1)); it.hasNext();)
            out.cases << it.next().captured(1);

    static const QRegularExpression heading(QStringLiteral(R"(^\*`(\w+)`\.\*)"));
    static const QRegularExpression row(
        QStringLiteral(R"(^\| (outline|fill|duotone) \| (\d+) \| (stroke|fill|fill and stroke) \| (M [^|]*?) \|$)"));
    // Holds the latest heading's icon while its rows are read, because the rows themselves do not
    // name the icon.
    QString icon;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Headings use case names, so they pass through kebab() to match the extract's raw values.
        // The document's "fill and stroke" is rewritten as fill+stroke for the same reason.
        if (const auto m = heading.match(line); m.hasMatch())
            icon = kebab(m.captured(1));
        else if (const auto r = row.match(line); r.hasMatch())
            out.layers.push_back({icon, r.captured(1), r.captured(2).toInt(),
                                  r.captured(3) == QLatin1String("fill and stroke") ? QStringLiteral("fill+stroke")
                                                                                    : r.captured(3),
                                  r.captured(4)});
    }

    // A quotation counts as a path only if it starts with "M ". The set merges paths that the
    // document quotes more than once.
    static const QRegularExpression quoted(QStringLiteral("\"(M [^\"]*)\""));
    for (auto it = quoted.globalMatch(text); it.hasNext();)
        out.quoted.insert(it.next().captured(1));
    return out;
}

// Reads the extract afresh for each test. A missing file is reported here, and the caller then
// goes on with an empty Reference.
Reference committedReference() {
    const QString text = readFile(QStringLiteral(VONTEL_ICON_REFERENCE_DRAWINGS));
    EXPECT_FALSE(text.isEmpty()) << "missing " << VONTEL_ICON_REFERENCE_DRAWINGS;
    return parseReference(text);
}

// Gives a layer's flags in the words of the extract. The combined case must come first, or a layer
// with both flags would read as fill.
QString kindName(const VaskIconLayer& layer) {
    if (layer.filled && layer.stroked)
        return QStringLiteral("fill+stroke");
    return layer.filled ? QStringLiteral("fill") : QStringLiteral("stroke");
}

// Compares the catalogue's layer with a command list, command by command and coordinate by coordinate.
void expectLayer(const LayerRef& ref, const QString& expectedPath) {
    SCOPED_TRACE(describe(ref).toStdString());
    const auto expected = parseNotation(expectedPath);
    ASSERT_TRUE(expected.has_value()) << "unreadable reference path " << expectedPath.toStdString();
    const auto actual = layerPath(ref);
    ASSERT_TRUE(actual.has_value()) << "the catalogue has no such layer";
    const auto& a = actual->commands();
    const auto& e = expected->commands();
    // Stops at the end of the shorter list so that neither is read out of bounds; a difference in
    // length is reported after the loop. ASSERT leaves at the first mismatch, since the later
    // commands would add only noise.
    for (std::size_t i = 0; i < std::min(a.size(), e.size()); ++i)
        ASSERT_EQ(a[i], e[i]) << "first difference at command " << i << "\n  catalogue: "
                              << actual->toNotation().toStdString() << "\n  reference: " << expectedPath.toStdString();
    EXPECT_EQ(a.size(), e.size()) << actual->toNotation().toStdString();
    // Comparing the text as well ties the reference to the spelling toNotation() uses, even where
    // the numbers are equal.
    EXPECT_EQ(actual->toNotation(), expectedPath);
}

TEST(ReferenceDrawings, CasesAreDeclaredInTheReferenceOrder) {
    const Reference ref = committedReference();
    // Must hold before the loop, which indexes the parsed cases by catalogue position.
    ASSERT_EQ(ref.cases.size(), static_cast<qsizetype>(kVaskIconCount));
    for (std::size_t i = 0; i < kVaskIconCount; ++i) {
        SCOPED_TRACE(ref.cases[static_cast<qsizetype>(i)].toStdString());
        EXPECT_EQ(rawValue(kAllVaskIcons[i]), kebab(ref.cases[static_cast<qsizetype>(i)]));
    }
}

TEST(ReferenceDrawings, ApplicationIconsAreCopiedExactly) {
    const Reference ref = committedReference();
    // Guards against layer lines that parseReference() skipped: a row that no longer parses would
    // otherwise just go unchecked.
    ASSERT_EQ(ref.layers.size(), 31u);
    // Rows seen per icon and weight, compared with the catalogue's layer counts at the end.
    std::map<std::pair<QString, QString>, int> counts;
    for (const LayerRow& row : ref.layers) {
        const auto layerRef = parseLayerRef(QStringLiteral("%1 %2 %3").arg(row.icon, row.weight).arg(row.index));
        ASSERT_TRUE(layerRef.has_value()) << row.icon.toStdString();
        expectLayer(*layerRef, row.path);
        const auto list = layers(layerRef->icon, layerRef->weight);
        const VaskIconLayer& layer = (*list)[static_cast<std::size_t>(row.index)];
        EXPECT_EQ(kindName(layer), row.kind) << describe(*layerRef).toStdString();
        // The extract has no column for these attributes, so a layer listed there must have them
        // at their plain values.
        EXPECT_FALSE(layer.evenOdd || layer.fillRGB || layer.gradient || layer.opacity != 1);
        ++counts[{row.icon, row.weight}];
    }
    // The tables give every layer of these icons: the catalogue has no more.
    for (const auto& [key, count] : counts) {
        const auto icon = vaskIconFromRawValue(key.first);
        EXPECT_EQ(layers(*icon, *vaskIconWeightFromRawValue(key.second))->size(), static_cast<std::size_t>(count))
            << key.first.toStdString();
    }
    EXPECT_EQ(counts.size(), 11u); // ten icons, pin in two weights
}

TEST(ReferenceDrawings, QuotedAndDerivedShapesAreCopiedExactly) {
    const Reference ref = committedReference();
    // A fixed total, so that a quoted line lost in parsing fails the test.
    EXPECT_EQ(ref.quoted.size(), 25u);
    for (const auto* shapes : {&ref.quoted, &ref.derived}) {
        for (const Shape& shape : *shapes) {
            for (const QString& name : shape.refs) {
                const auto layerRef = parseLayerRef(name);
                ASSERT_TRUE(layerRef.has_value()) << name.toStdString();
                expectLayer(*layerRef, shape.path);
            }
        }
    }
}

TEST(ReferenceDrawings, ExtractMatchesTheReferenceDocument) {
    // The drawings' source document is not part of the repository; point this variable at it to check the extract.
    const QString path = qEnvironmentVariable("VONTEL_ICON_REFERENCE_DOCUMENT");
    // An unset variable or an unreadable document skips the test instead of failing it, as the
    // document is optional.
    if (path.isEmpty())
        GTEST_SKIP() << "VONTEL_ICON_REFERENCE_DOCUMENT is not set; the committed extract was checked instead";
    const QString text = readFile(path);
    if (text.isEmpty())
        GTEST_SKIP() << "reference document not found at " << path.toStdString()
                     << "; the committed extract was checked instead";

    const Document doc = parseDocument(text);
    const Reference ref = committedReference();
    EXPECT_EQ(doc.cases, ref.cases);

    // Sorted copies make the comparison independent of the order in which the two sources list
    // their rows, while duplicates still count.
    std::vector<LayerRow> docRows = doc.layers;
    std::vector<LayerRow> refRows = ref.layers;
    std::sort(docRows.begin(), docRows.end());
    std::sort(refRows.begin(), refRows.end());
    EXPECT_EQ(docRows.size(), refRows.size());
    EXPECT_TRUE(docRows == refRows) << "the extract's layer rows differ from the document's tables";

    // Both sides become sets of paths, because the extract also names the layers that use a path
    // and the document's quotations do not.
    std::set<QString> refQuoted;
    for (const Shape& shape : ref.quoted)
        refQuoted.insert(shape.path);
    // Checked in both directions, so a path missing on either side is named in the output.
    for (const QString& q : doc.quoted)
        EXPECT_TRUE(refQuoted.count(q)) << "quoted in the document but not in the extract: " << q.toStdString();
    for (const QString& q : refQuoted)
        EXPECT_TRUE(doc.quoted.count(q)) << "in the extract but not quoted in the document: " << q.toStdString();
}

} // namespace
