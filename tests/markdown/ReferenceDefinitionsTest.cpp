// The reach of a paragraph's leading reference definitions against cmark-gfm's own reading: the
// lines they reach must be definitions, and the rest a paragraph that opens with none.
#include "markdown/parser/ReferenceDefinitions.h"

#include "markdown/parser/MarkdownNode.h"

#include "Differential.h"

#include <cmark-gfm.h>

#include <gtest/gtest.h>

#include <QList>
#include <QRegularExpression>

#include <random>

using namespace vontel::markdown;

namespace {

std::string html(const QByteArray& text) {
    const MarkdownNode document = MarkdownTree::parseAsIs(text, TreeMemory::arena, MarkdownTree::Punctuation::asWritten);
    cmark_mem* heap = cmark_get_default_mem_allocator();
    char* rendered = cmark_render_html_with_mem(document.raw(), CMARK_OPT_DEFAULT, nullptr, heap);
    // cmark-gfm keeps a title it read past a definition's end when it takes the definition
    // without it: the reach is the same either way.
    static const QRegularExpression title(QStringLiteral(" title=\"[^\"]*\""));
    std::string out = QString::fromUtf8(rendered).remove(title).toStdString();
    heap->free(rendered);
    return out;
}

// A paragraph's text cut where the definitions end, checked by cmark-gfm: its rest after a line
// that can be no definition, with the definitions moved after it, parses as the whole did with
// that line added. Definitions cut short leave one at the rest's start, which the added line
// turns into text; definitions taken too far leave text behind them, a paragraph of its own.
void expectReachAsCmarkReads(const QByteArray& content) {
    SCOPED_TRACE(content.toStdString());
    const qsizetype reach = ReferenceDefinitions::leading(content).definitions;
    ASSERT_TRUE(reach == 0 || content[reach - 1] == '\n' || reach == content.size()) << reach;
    const QByteArray definitions = content.left(reach);
    const QByteArray rest = content.mid(reach);
    std::string whole = html(content);
    if (whole.rfind("<p>", 0) != 0 && !rest.trimmed().isEmpty())
        return;  // no paragraph: the pieces made another block
    if (rest.trimmed().isEmpty()) {
        EXPECT_EQ(html(definitions), "") << "reach " << reach;
        return;
    }
    EXPECT_EQ(html("x\n" + rest + "\n\n" + definitions), "<p>x\n" + whole.substr(3)) << "reach " << reach;
}

}  // namespace

TEST(ReferenceDefinitionsTest, ReachAsFarAsCmarkReadsThem) {
    const char* const texts[] = {
        "[a]: /u\n",
        "[a]: /u 't'\nnext\n",
        "[a]: /u\n't'\nnext\n",
        "[a]: /u\n'ti\ntle'\nnext\n",
        "[a]:\n/u\n\"t\"\n[b]: <v w> (t)\nnext\n",
        "[a]: /u 't' x\nnext\n",
        "[a]: /u\n't' x\nnext\n",
        "[a]: /u\n'ti\n",
        "[it's]: /u\n[ ]: /v\n",
        "[a\nb]: /u\nnext\n",
        "[a]: <>\n[b]:\n",
        "[a]: /u(v(w))\n[b]: /u(v\n",
        "[a]: /u\\ 't'\n",
        "[a] : /u\n",
        "[a]:/u'x'\n",
        "[\\]]: /u\n[a\\]: /v\n",
        "[a]: /u\"t\"\n",
        "[a]: /u\n[b]: /v 'w\n'\nnext\n",
    };
    for (const char* text : texts)
        expectReachAsCmarkReads(QByteArray(text));
}

TEST(ReferenceDefinitionsTest, ReachAsFarAsCmarkReadsThemOnRandomText) {
    static const char* const kPieces[] = {
        "[a]", "[b", "]", ":", " ", "  ", "\t", "/u", "<u>", "<u", "(", ")", "'t'", "\"t\"", "(t)", "'", "\"",
        "\\", "\\'", "\\)", "x", "[a]:", "[]", "[ ]", "\\]", "\\[", "[a]: /u", " 't'", "\n", "\n", "\n", "\n[c]: ",
        "\u00e9", "\v", "\f",
    };
    std::mt19937 random(vontel::testing::differentialSeed(71));
    std::uniform_int_distribution<int> length(1, 30);
    std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
    for (int round = 0; round < vontel::testing::differentialRounds(5000); ++round) {
        QByteArray content;
        for (int i = length(random); i > 0; --i)
            content += kPieces[piece(random)];
        // A paragraph's text: each line ends in a line feed and opens with no space.
        QList<QByteArray> lines = content.split('\n');
        content.clear();
        for (QByteArray& line : lines) {
            while (!line.isEmpty() && (line[0] == ' ' || line[0] == '\t'))
                line.remove(0, 1);
            if (!line.isEmpty())
                content += line + '\n';
        }
        if (content.isEmpty() || content[0] != '[')
            content.prepend("[a]: /u\n");
        expectReachAsCmarkReads(content);
        if (HasFailure())
            break;
    }
}
