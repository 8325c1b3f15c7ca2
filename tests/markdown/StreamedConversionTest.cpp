// A streamed answer converted snapshot after snapshot, its settled blocks kept: every snapshot's
// blocks must be exactly those of a parse of its whole text, whatever the answer holds.
#include "markdown/block/StreamedConversion.h"

#include "markdown/block/BlockConversion.h"
#include "markdown/parser/MarkdownNode.h"

#include "Differential.h"
#include "HostileMarkdown.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>

#include <random>

using namespace vontel::markdown;

namespace {

LatexMatchingSet allRules() {
    return LatexMatchingSet(kAllLatexMatchings.begin(), kAllLatexMatchings.end());
}

// The oracle: the whole text through the reading thread's pipeline, as every snapshot once was.
RenderableDocument whole(const LaTexPreProcessor& preprocessor, const QString& text) {
    return RenderableDocument{BlockConversion::convert(
        MarkdownTree::parseWithinCellBudget(preprocessor.processWithinCellBudget(text, allRules())),
        MarkdownRenderConfig::defaultConfig())};
}

QString corpus(const char* name) {
    QFile file(QStringLiteral(VONTEL_MARKDOWN_CORPUS_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The prefixes a stream shows in steps of `step` UTF-8 bytes, never splitting a character.
std::vector<QString> snapshots(const QString& text, qsizetype step) {
    const QByteArray bytes = text.toUtf8();
    std::vector<QString> out;
    for (qsizetype end = step;; end += step) {
        qsizetype cut = std::min(end, bytes.size());
        while (cut < bytes.size() && (uchar(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        out.push_back(QString::fromUtf8(bytes.left(cut)));
        if (cut >= bytes.size())
            break;
    }
    return out;
}

std::string outline(const RenderableDocument& document) {
    std::string out;
    for (const MarkdownRenderable& block : document.renderables)
        out += std::to_string(block.value().index()) + ":" + block.id().toStdString() + " ";
    return out;
}

std::string firstDifference(const RenderableDocument& got, const RenderableDocument& wanted) {
    if (got.renderables.size() != wanted.renderables.size())
        return std::to_string(got.renderables.size()) + " blocks instead of " + std::to_string(wanted.renderables.size()) +
               ": " + outline(got) + "instead of " + outline(wanted);
    for (size_t i = 0; i < got.renderables.size(); ++i) {
        if (!(got.renderables[i] == wanted.renderables[i]))
            return "block " + std::to_string(i) + " (" + got.renderables[i].id().toStdString() + ")";
    }
    return {};
}

// Whether the conversion is told that each snapshot only grew the one before, as the panel tells
// it, or left to find out.
enum class Told { nothing, growth };

// Streams the snapshots through one conversion; returns how many blocks it kept at the end, and
// sets `processedLate` to the mean of the text it processed again over the later half.
size_t expectEveryStepWhole(const std::vector<QString>& steps, Told told = Told::growth,
                            qsizetype* processedLate = nullptr) {
    qsizetype processed = 0;
    const LaTexPreProcessorImpl preprocessor;
    StreamedConversion conversion(preprocessor, MarkdownRenderConfig::defaultConfig());
    RenderableDocument previous;
    for (size_t i = 0; i < steps.size(); ++i) {
        const qsizetype unchanged = told == Told::growth && i > 0 ? steps[i - 1].size() : 0;
        RenderableDocument got = conversion.convert(steps[i], unchanged);
        const RenderableDocument wanted = whole(preprocessor, steps[i]);
        if (!(got == wanted)) {
            ADD_FAILURE() << "snapshot " << i << " of " << steps.size() << ", " << steps[i].size()
                          << " characters: " << firstDifference(got, wanted) << "\n"
                          << steps[i].right(400).toStdString();
            return 0;
        }
        // The views take the blocks it calls kept as those they show, without a look at them.
        const size_t kept = conversion.keptBlocks();
        const auto differs = [&](size_t at) {
            return at >= previous.renderables.size() || at >= got.renderables.size() ||
                   !(previous.renderables[at] == got.renderables[at]);
        };
        for (size_t at = 0; at < kept; ++at) {
            if (differs(at)) {
                ADD_FAILURE() << "snapshot " << i << " of " << steps.size() << " calls " << kept
                              << " blocks kept, but block " << at << " changed\n"
                              << steps[i].right(400).toStdString();
                return 0;
            }
        }
        previous = std::move(got);
        if (i >= steps.size() / 2)
            processed += conversion.processedLength();
    }
    if (processedLate != nullptr)
        *processedLate = processed / qsizetype(steps.size() - steps.size() / 2);
    return conversion.keptBlocks();
}

const char* const kAnswers[] = {"answer_1k.md", "answer_4k.md", "answer_16k.md", "answer_32k.md", "answer_64k.md"};

}  // namespace

// The answers the benchmark streams, in its 48-byte steps: and most of each is kept, not parsed again.
TEST(StreamedConversionTest, EverySnapshotOfAnAnswerIsItsWholeParse) {
    for (const char* name : kAnswers) {
        SCOPED_TRACE(name);
        const QString answer = corpus(name);
        ASSERT_FALSE(answer.isEmpty());
        const size_t kept = expectEveryStepWhole(snapshots(answer, 48));
        if (answer.size() > 4000) {
            EXPECT_GT(kept, whole(LaTexPreProcessorImpl(), answer).renderables.size() / 2);
        }
    }
}

class StreamedHostileAnswerTest : public ::testing::TestWithParam<vontel::testing::HostileClass> {};

TEST_P(StreamedHostileAnswerTest, EverySnapshotIsItsWholeParse) {
    // Sixty-four snapshots: a hostile class is mostly one block, parsed whole each time, and the
    // deepest take long under the sanitizers.
    const QString text = GetParam().make(16 * 1024).text;
    expectEveryStepWhole(snapshots(text, std::max<qsizetype>(48, text.toUtf8().size() / 64)));
}

INSTANTIATE_TEST_SUITE_P(Classes, StreamedHostileAnswerTest, ::testing::ValuesIn(vontel::testing::hostileClasses()),
                         [](const auto& info) { return std::string(info.param.name); });

// Blocks that go on past a blank line or change what came before them, each streamed a
// character at a time.
TEST(StreamedConversionTest, EverySnapshotOfBlocksThatGoOnIsItsWholeParse) {
    const char* const texts[] = {
        "- a\n\n- b\n\n  c\n\nd\n\n1. e\n\n2. f\n\ng",
        "- a\n\n      code in the item\n\nb\n",
        "a\n\n```\nopen\n\n\nfence\n```\n\nb\n",
        "a\n\n$$\nx\n\ny\n$$\n\nb\n\n\\[\nz\n\n\\]\n\nc",
        "a $$\n\nb\n$$\n\nc\n\n$$ d\n\n$$\n",
        "a\n\n<div>\n\nhtml\n\n</div>\n\n<!--\n\ncomment\n\n-->\n\nb\n",
        "a\n\nTitle\n===\n\nb\n---\n\nc\n",
        "| a | b |\n|---|---|\n| c | d |\n\ne\n\n| f |\n|-|\n| g |\n",
        "> a\n\n> b\nlazy\n\nc\n",
        "a \\(x\n\ny\\) \\(z\\)\n\nb `c\n\nd` e\n",
        "see [a] and [b][]\n\ntext\n\n[a]: /u 't'\n\nmore [a]\n\n[b]:\n/v\n",
        "    code\n\n    more\n\nb\n\n\tc\n",
        "a\n\n[x\ny]: /u\n\n[x y]\n",
        "a\n\n> [q]: /u\n\n[q]\n",
        "a\r\n\r\nb\r\r\nc\r\n\r\n- d\r\n\r\n- e\r\n",
        // Tails the code scan is unsure of, after kept blocks, with formulas in and out of code.
        "a\n\nb\n\n- [ ] \n\n<div>\n\n    $$x$$\n\n```\n\\[y\\]\n```\n\n- [x] \n\n$$\nz\n$$\n\n\tcode $$\n\nc\n",
        "a\n\n> \tb $$\n\n    $$\n\nc\n\n- [ ] \\(d\n\ne\\)\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        for (const Told told : {Told::growth, Told::nothing})
            expectEveryStepWhole(snapshots(QString::fromUtf8(text), 1), told);
    }
}

// A block whose links or quotes would cost cmark-gfm too long, after other blocks or behind code:
// whether it is held to its budget depends on its own text alone, and code is where cmark-gfm
// has it, so a snapshot's tail is limited as its whole text is.
TEST(StreamedConversionTest, EverySnapshotOfABlockOverItsBudgetIsItsWholeParse) {
    const QString brackets = QStringLiteral("![").repeated(140) + QStringLiteral("[]()").repeated(140);
    const QString quotes = QStringLiteral("q ") + QString(180, QLatin1Char('\'')) + QStringLiteral(" q");
    QString paragraphs;
    for (int i = 0; i < 40; ++i)
        paragraphs += QStringLiteral("Paragraph %1 says what the answer is about, at some length.\n\n").arg(i);
    const QString texts[] = {
        paragraphs + brackets + QStringLiteral("\n\nafter [a](/u)\n"),
        paragraphs.left(paragraphs.size() / 4) + quotes + QStringLiteral("\n\n\"after\" it's\n"),
        quotes + QStringLiteral("\n\n") + paragraphs,
        QStringLiteral("> ```\n> x\n\n") + brackets + QStringLiteral("\n"),
        QStringLiteral("- ```\n  x\n\n") + brackets + QStringLiteral("\n"),
        QStringLiteral("```\n```js\n") + brackets + QStringLiteral("\n```\n\n") + brackets + QStringLiteral("\n"),
        QStringLiteral("- ```\n  x\n```\n") + brackets + QStringLiteral("\n\n") + brackets + QStringLiteral("\n"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(80).toStdString());
        expectEveryStepWhole(snapshots(text, 7));
    }
}

namespace {

// Answers that are mostly one long block, or whose definitions come first or hide in code.
struct LongBlockAnswer {
    const char* name;
    QString text;
};

std::vector<LongBlockAnswer> longBlockAnswers(int count) {
    QString list = QStringLiteral("Steps:\n\n");
    QString ordered = QStringLiteral("Steps:\n\n");
    QString code = QStringLiteral("Code:\n\n```python\n");
    QString quote = QStringLiteral("Quoted:\n\n");
    QString table = QStringLiteral("Figures:\n\n| Name | Kind | Size | Note |\n|:---|:---:|---:|---|\n");
    QString defined = QStringLiteral("[docs]: https://example.org/docs \"Docs\"\n[Ref 2]: /two\n\n");
    QString inCode = QStringLiteral("Config:\n\n```toml\n[tool]: value\n[tool]\nkey = 1\n```\n\n");
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        list += QStringLiteral("- item ") + n + QStringLiteral(" with **bold** and `code` it's \"so\"\n");
        if (i % 7 == 3)
            list += QStringLiteral("  - nested ") + n + QStringLiteral("\n\n    more of it\n");
        if (i % 11 == 5)
            list += QStringLiteral("lazy line ") + n + QStringLiteral("\n");
        ordered += n + QStringLiteral(". step ") + n + (i % 5 == 0 ? QStringLiteral("\n\n") : QStringLiteral("\n"));
        code += QStringLiteral("    total += values[") + n + QStringLiteral("] * 2  # it's \"") + n +
                QStringLiteral("\"\n") + (i % 9 == 0 ? QStringLiteral("\n") : QString());
        quote += QStringLiteral("> paragraph ") + n + QStringLiteral(" goes *on*\n") +
                 (i % 4 == 0 ? QStringLiteral("lazy ") + n + QStringLiteral("\n") : QString()) +
                 (i % 6 == 0 ? QStringLiteral(">> nested ") + n + QStringLiteral("\n") : QString()) +
                 (i % 3 == 0 ? QStringLiteral(">\n") : QString());
        table += QStringLiteral("| row ") + n + QStringLiteral(" | **b** | ") + QString::number(i * 37) +
                 QStringLiteral(" | `c` it's |\n");
        defined += QStringLiteral("See [docs] and [ref  2][] for part ") + n + QStringLiteral(".\n\n");
        inCode += QStringLiteral("Use [tool] here, part ") + n + QStringLiteral(".\n\n");
    }
    return {{"list", list + QStringLiteral("\nafter\n")},
            {"ordered list", ordered},
            {"code block", code + QStringLiteral("```\n\nafter\n")},
            {"quote", quote + QStringLiteral("\nafter\n")},
            {"table", table + QStringLiteral("\nafter\n")},
            {"definitions first", defined},
            {"a definition inside code", inCode}};
}

}  // namespace

// One long block streamed: every snapshot is its whole parse, and what a later line can no longer
// change of it is kept, so the snapshots late in the stream process little of it again.
TEST(StreamedConversionTest, EverySnapshotOfALongBlockIsItsWholeParseAndLittleIsReadAgain) {
    for (const LongBlockAnswer& answer : longBlockAnswers(400)) {
        SCOPED_TRACE(answer.name);
        qsizetype processed = 0;
        expectEveryStepWhole(snapshots(answer.text, 48), Told::growth, &processed);
        EXPECT_LT(processed, 4 * 1024) << "of " << answer.text.size();
    }
    // Short ones a character at a time, told and not told of the growth.
    for (const LongBlockAnswer& answer : longBlockAnswers(24)) {
        SCOPED_TRACE(answer.name);
        for (const Told told : {Told::growth, Told::nothing})
            expectEveryStepWhole(snapshots(answer.text, 1), told);
    }
}

namespace {

// Random answers of the pieces that decide where blocks end and what the passes before the
// parse rewrite: formulas, code, lists, quotes, tables, definitions, HTML.
QString randomAnswer(std::mt19937& random) {
    static const char* const kPieces[] = {
        "word ", "it's ", "\"q\" ", "**b** ", "*e* ", "`c` ", "``", "\n", "\n\n", "\n\n", "- ", "1. ", "> ", "# ",
        "  ", "    ", "\t", "|", "\n|-|-|\n", "| a | b |\n", "$$", "$$\n", "\n$$\nx\n$$\n", "\\[", "\\]", "\\(x\\)",
        "\\(", "\\)", "```", "\n```\n", "~~~\n", "<div>", "</div>", "<!--", "-->", "\n---\n", "\n===\n",
        "[a]", "[a]: /u\n", "\n[b]: /v 't'\n", "[b]", "\r\n", "\r", "&quot;", "\\", "x\u00e9\u4e2d ",
    };
    std::uniform_int_distribution<int> length(10, 120);
    std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
    QString out;
    for (int i = length(random); i > 0; --i)
        out += QString::fromUtf8(kPieces[piece(random)]);
    return out;
}

}  // namespace

TEST(StreamedConversionTest, EverySnapshotOfARandomAnswerIsItsWholeParse) {
    std::mt19937 random(vontel::testing::differentialSeed(76));
    std::uniform_int_distribution<qsizetype> step(1, 24);
    for (int round = 0; round < vontel::testing::differentialRounds(400); ++round) {
        const QString text = randomAnswer(random);
        SCOPED_TRACE(text.toStdString());
        expectEveryStepWhole(snapshots(text, step(random)), round % 2 == 0 ? Told::growth : Told::nothing);
        if (::testing::Test::HasFailure())
            return;
    }
}

namespace {

// A long block of random lines: list items, quote lines, table rows or code, with the pieces
// that may end it, reach back into it or be read apart from it.
QString randomLongBlock(std::mt19937& random) {
    static const char* const kOpeners[] = {"- ", "1. ", "* ", "> ", "| ", "", "  "};
    static const char* const kPieces[] = {
        "word ", "it's ", "\"q\" ", "**b** ", "*e* ", "`c` ", "``", "[a]", "[a]: /u", "[b]", "![i](/x) ",
        "[l](/y) ", "$$", "\\(x\\)", "\\[", "```", "~~~", "<div>", "| x |", "|-|", "---", "===", "- - -",
        "> ", ">> ", "- [ ] ", "2. ", "\t", "    ", "&quot;", "\\", "x\u00e9\u4e2d ",
    };
    static const char* const kEnds[] = {"\n", "\n", "\n", "\n", "\n\n", "\r\n", "\n>\n"};
    std::uniform_int_distribution<size_t> opener(0, std::size(kOpeners) - 1);
    std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<size_t> end(0, std::size(kEnds) - 1);
    std::uniform_int_distribution<int> lines(150, 400);
    std::uniform_int_distribution<int> pieces(0, 6);
    std::uniform_int_distribution<int> rare(0, 40);
    const int kind = std::uniform_int_distribution<int>(0, 3)(random);
    QString out = QStringLiteral("Text.\n\n");
    if (kind == 2)
        out += QStringLiteral("| h | i | j |\n|---|:-:|--:|\n");
    if (kind == 3)
        out += QStringLiteral("```js\n");
    const QString lead = QString::fromUtf8(kind == 0 ? "- " : kind == 1 ? "> " : kind == 2 ? "| " : "");
    for (int line = lines(random); line > 0; --line) {
        // Mostly the block's own lines; now and then anything.
        out += rare(random) == 0 ? QString::fromUtf8(kOpeners[opener(random)]) : lead;
        for (int i = pieces(random); i > 0; --i)
            out += rare(random) < 3 ? QString::fromUtf8(kPieces[piece(random)]) : QStringLiteral("word ");
        out += rare(random) == 0 ? QString::fromUtf8(kEnds[end(random)]) : QStringLiteral("\n");
    }
    return out;
}

}  // namespace

TEST(StreamedConversionTest, EverySnapshotOfARandomLongBlockIsItsWholeParse) {
    std::mt19937 random(vontel::testing::differentialSeed(86));
    std::uniform_int_distribution<qsizetype> step(8, 96);
    for (int round = 0; round < vontel::testing::differentialRounds(24); ++round) {
        const QString text = randomLongBlock(random);
        SCOPED_TRACE(text.toStdString());
        expectEveryStepWhole(snapshots(text, step(random)), round % 2 == 0 ? Told::growth : Told::nothing);
        if (::testing::Test::HasFailure())
            return;
    }
}

// A stream that starts over (another answer in the same reading) is converted afresh.
TEST(StreamedConversionTest, ATextThatIsNoContinuationStartsAfresh) {
    const LaTexPreProcessorImpl preprocessor;
    StreamedConversion conversion(preprocessor, MarkdownRenderConfig::defaultConfig());
    const QString first = QStringLiteral("one\n\ntwo\n\nthree\n\nfour");
    const QString second = QStringLiteral("one\n\nTWO\n\nthree");
    for (const QString& text : {first, second, first.left(5), QString()}) {
        EXPECT_EQ(conversion.convert(text), whole(preprocessor, text)) << text.toStdString();
    }
}

// A text told to keep only part of the one before (a replacement, or growth after a replacement
// the reader skipped) is compared where the kept blocks reach past that part, even where it
// happens to start with the old text.
TEST(StreamedConversionTest, ATextToldToKeepLessThanTheKeptBlocksIsItsWholeParse) {
    const QString answer = QStringLiteral("one\n\n- two\n\n> three\n\n    four\n\nfive $x$\n\nsix\n\nseven");
    QString changed = answer;
    changed[changed.indexOf(u"three")] = u'T';
    struct Step {
        QString text;
        qsizetype told;
    };
    struct Case {
        const char* name;
        std::vector<Step> after;
    };
    const Case cases[] = {
        {"a replacement that starts with the old text, told nothing",
         {{answer + QStringLiteral("\n\neight\n\nnine"), 0}}},
        {"a replacement changed inside the kept blocks, told its true common prefix",
         {{changed + QStringLiteral("\n\neight"), changed.indexOf(u"Three")}}},
        {"a replacement of the same length", {{changed, 0}, {answer, 0}}},
        {"cut back, then grown again past the cut", {{answer.left(12), 12}, {answer + QStringLiteral(" x"), 12}}},
        {"emptied, then another answer",
         {{QString(), 0}, {changed, 0}, {changed + QStringLiteral("\n\nz"), changed.size()}}},
    };
    const LaTexPreProcessorImpl preprocessor;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamedConversion conversion(preprocessor, MarkdownRenderConfig::defaultConfig());
        const std::vector<QString> steps = snapshots(answer, 3);
        for (size_t i = 0; i < steps.size(); ++i)
            conversion.convert(steps[i], i > 0 ? steps[i - 1].size() : 0);
        ASSERT_GT(conversion.keptBlocks(), 2u) << "the old answer's blocks are kept before it is replaced";
        for (const Step& step : c.after) {
            const RenderableDocument got = conversion.convert(step.text, step.told);
            EXPECT_EQ(got, whole(preprocessor, step.text))
                << step.text.toStdString() << "\n" << firstDifference(got, whole(preprocessor, step.text));
        }
    }
}
