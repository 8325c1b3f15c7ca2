#include "markdown/block/BlockConversion.h"
#include "markdown/models/MarkdownRenderConfig.h"
#include "markdown/parser/MarkdownNode.h"
#include "markdown/parser/MarkdownParser.h"
#include "markdown/parser/ParseArena.h"

#include "HostileMarkdown.h"

#include <gtest/gtest.h>

#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

using namespace vontel::markdown;

namespace {

void fill(void* block, std::size_t bytes, unsigned char seed) {
    auto* data = static_cast<unsigned char*>(block);
    for (std::size_t i = 0; i < bytes; ++i)
        data[i] = static_cast<unsigned char>(seed + i);
}

bool holds(const void* block, std::size_t bytes, unsigned char seed) {
    const auto* data = static_cast<const unsigned char*>(block);
    for (std::size_t i = 0; i < bytes; ++i) {
        if (data[i] != static_cast<unsigned char>(seed + i))
            return false;
    }
    return true;
}

bool isZero(const void* block, std::size_t bytes) {
    const auto* data = static_cast<const unsigned char*>(block);
    for (std::size_t i = 0; i < bytes; ++i) {
        if (data[i] != 0)
            return false;
    }
    return true;
}

}  // namespace

// Blocks move between the arena and the heap as they grow and shrink, in a parse and after it;
// their contents must come along and each must be freed where it came from.
TEST(ParseArenaTest, BlocksKeepTheirContentsAsTheyChangeSize) {
    struct Case {
        const char* name;
        std::size_t from;
        std::size_t to;
        bool inParse;
    };
    constexpr std::size_t large = ParseArena::kLargestBlock * 3;
    const Case cases[] = {
        {"small to larger small", 24, 200, true},
        {"small to the same room", 20, 30, true},
        {"small to large", 100, large, true},
        {"large to larger", large, 2 * large, true},
        {"large to small", large, 40, true},
        {"small shrinks", 500, 8, true},
        {"empty to small", 0, 64, true},
        {"small to larger after the parse", 24, 200, false},
        {"small to large after the parse", 100, large, false},
        {"large to small after the parse", large, 40, false},
        {"a delimiter grows", sizeof(delimiter), 200, true},
        {"a delimiter outlives its parse", sizeof(delimiter), 200, false},
    };
    cmark_mem* const mem = ParseArena::allocator();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParseArena arena;
        void* block = nullptr;
        {
            const ParseArena::Scope scope(arena);
            // A neighbour on each side shows writes past the block.
            void* before = mem->calloc(1, 32);
            block = mem->calloc(1, c.from);
            void* after = mem->calloc(1, 32);
            ASSERT_TRUE(isZero(block, c.from));
            fill(block, c.from, 7);
            fill(before, 32, 1);
            fill(after, 32, 2);
            if (c.inParse) {
                block = mem->realloc(block, c.to);
                EXPECT_TRUE(holds(block, std::min(c.from, c.to), 7));
                fill(block, c.to, 9);
            }
            EXPECT_TRUE(holds(before, 32, 1));
            EXPECT_TRUE(holds(after, 32, 2));
        }
        if (!c.inParse) {
            block = mem->realloc(block, c.to);
            EXPECT_TRUE(holds(block, std::min(c.from, c.to), 7));
            fill(block, c.to, 9);
        }
        EXPECT_TRUE(holds(block, c.to, 9));
        mem->free(block);
    }
}

TEST(ParseArenaTest, ABlockFreedInTheParseIsTakenAgainZeroed) {
    ParseArena arena;
    const ParseArena::Scope scope(arena);
    cmark_mem* const mem = ParseArena::allocator();
    void* first = mem->calloc(1, 100);
    fill(first, 100, 3);
    mem->free(first);
    void* second = mem->calloc(4, 25);
    EXPECT_EQ(second, first);
    EXPECT_TRUE(isZero(second, 100));
    // Another size class is not handed the freed block.
    mem->free(second);
    EXPECT_NE(mem->calloc(1, 300), first);
}

// A node changed after the parse gets heap memory for its new text and frees the arena's.
TEST(ParseArenaTest, NodesEditedAfterTheParseAreFreedWithTheirTree) {
    const std::string longText(5000, 'x');
    {
        const MarkdownNode document = MarkdownTree::parse(QStringLiteral("a *b* c\n\n- one\n- two\n"));
        cmark_node* text = cmark_node_first_child(cmark_node_first_child(document.raw()));
        ASSERT_EQ(cmark_node_get_type(text), CMARK_NODE_TEXT);
        ASSERT_EQ(cmark_node_set_literal(text, longText.c_str()), 1);
        ASSERT_EQ(cmark_node_set_literal(text, "short"), 1);
        const MarkdownNode added = document.makeText(QString::fromStdString(longText));
        ASSERT_TRUE(document.firstChild().replaceChildren(0, 1, {added}));
        EXPECT_EQ(document.firstChild().plainText(), QString::fromStdString(longText) + QStringLiteral("b c"));
    }
}

// The heap blocks a parse takes are listed in its arena, which frees them without a walk over
// the tree; a block moved by the heap as it grows, or freed before the arena, must leave the
// list whole.
TEST(ParseArenaTest, TheArenaFreesTheHeapBlocksOfItsScope) {
    struct Case {
        const char* name;
        std::vector<std::size_t> sizes;
        // Grown (and so moved) or freed before the arena goes, by index.
        std::vector<std::size_t> grown;
        std::vector<std::size_t> freed;
    };
    constexpr std::size_t large = ParseArena::kLargestBlock * 4;
    const Case cases[] = {
        {"none freed", {large, large, large}, {}, {}},
        {"the newest grown", {large, large, large}, {2}, {}},
        {"the oldest grown", {large, large, large}, {0}, {}},
        {"the only one grown", {large}, {0}, {}},
        {"one in the middle freed", {large, large, large}, {}, {1}},
        {"all freed", {large, large}, {}, {0, 1}},
        {"grown, then freed", {large, large, large}, {1}, {1}},
        {"small blocks grown into the heap", {64, 200, 64}, {0, 1}, {1}},
    };
    cmark_mem* const mem = ParseArena::allocator();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<void*> blocks;
        {
            ParseArena arena;
            const ParseArena::Scope scope(arena);
            for (std::size_t size : c.sizes) {
                blocks.push_back(mem->calloc(1, size));
                fill(blocks.back(), size, 5);
            }
            for (std::size_t index : c.grown) {
                // Large enough that the heap cannot grow it in place behind its neighbours.
                blocks[index] = mem->realloc(blocks[index], 64 * large);
                EXPECT_TRUE(holds(blocks[index], c.sizes[index], 5));
            }
            for (std::size_t index : c.freed)
                mem->free(blocks[index]);
        }
        // Outside any scope the same allocator still serves the heap alone.
        void* loose = mem->calloc(1, large);
        mem->free(loose);
    }
}

// Where the nodes live changes nothing that is shown: texts whose trees fit the arena, and texts
// with a node every few bytes whose trees fill it and take the rest from the heap, parsed again
// and again so that trees reuse the chunks of those before them.
TEST(ParseArenaTest, ConversionIsTheSameWithTheTreeInTheArenaOrTheHeap) {
    std::vector<std::pair<std::string, QString>> texts = {
        {"realistic", QStringLiteral("# Title\n\nSome *emphasis*, `code` and [a link](https://example.com).\n\n"
                                     "- one\n- two\n  1. nested\n\n> quoted\n\n| a | b |\n|---|---|\n| 1 | 2 |\n")
                          .repeated(40)},
        {"backslash escapes", QStringLiteral("\\!\\#\\*\\_ ").repeated(8000)},
        {"open brackets", QStringLiteral("[[[[ ").repeated(8000)},
    };
    for (const vontel::testing::HostileClass& hostileClass : vontel::testing::hostileClasses())
        texts.emplace_back(hostileClass.name, hostileClass.make(16 * 1024).text);
    const MarkdownRenderConfig& config = MarkdownRenderConfig::defaultConfig();
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name);
        const auto onHeap = BlockConversion::convert(MarkdownTree::parse(text, TreeMemory::heap), config);
        for (int round = 0; round < 2; ++round)
            EXPECT_TRUE(BlockConversion::convert(MarkdownTree::parse(text), config) == onHeap);
    }
}

#if !defined(__SANITIZE_ADDRESS__)
long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Streaming parses the answer again and again. Memory that one parse frees must serve the next
// without being faulted in again, also when a hostile text's trees take megabytes: handed back
// to the system and taken again, it cost more than the parse itself. The heap's background
// thread gives back some of what a parse freed moments before now and then, the more often the
// longer parses take (under load), so of a few parses again one at least faults in no fresh
// memory; where the heap gives memory back as a rule, each of them faults in hundreds of pages.
// (The sanitizer's own heap holds freed memory back on purpose.)
TEST(ParseArenaTest, AParseAgainFaultsInNoFreshMemory) {
    constexpr long kFewPages = 64;
    constexpr std::size_t kAgain = 5;
    constexpr qsizetype kSize = 64 * 1024;
    const QString realistic = QStringLiteral("# Title\n\nSome *emphasis*, `code`, \\(x^2\\) and [a link](https://example.com).\n\n"
                                             "- one\n- two\n  1. nested\n\n> quoted\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n");
    std::vector<std::pair<std::string, QString>> texts = {
        {"realistic", realistic.repeated(kSize / realistic.size())},
        {"open brackets", QStringLiteral("[[[[ ").repeated(kSize / 5)},
    };
    for (const char* name : {"deep_quotes", "quote_runs", "quotes_after_less_than", "many_blocks", "quotes_and_emphasis",
                              "strike_through_quotes", "unmatched_delimiters"}) {
        for (const vontel::testing::HostileClass& hostileClass : vontel::testing::hostileClasses()) {
            if (std::strcmp(hostileClass.name, name) == 0)
                texts.emplace_back(name, hostileClass.make(kSize).text);
        }
    }
    const MarkdownParserImpl parser;
    const MarkdownRenderConfig& config = MarkdownRenderConfig::defaultConfig();
    const auto pass = [&](const QString& text) {
        return BlockConversion::convert(parser.parseNow(text, MarkdownParser::defaultOption()).document, config).size();
    };
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name);
        EXPECT_GT(pass(text), 0u);
        std::vector<long> faults;
        for (std::size_t again = 0; again < kAgain; ++again) {
            const long before = minorFaults();
            pass(text);
            faults.push_back(minorFaults() - before);
        }
        EXPECT_LE(*std::min_element(faults.begin(), faults.end()), kFewPages) << ::testing::PrintToString(faults);
    }
}

#endif

// The inline parser's delimiters die at the end of their paragraph, and the next paragraph's take
// their blocks again: a tree of many paragraphs of emphasis characters, each one a delimiter,
// holds no more than one paragraph's delimiters beyond the same characters escaped.
TEST(ParseArenaTest, ATreeHoldsAtMostOneParagraphOfDelimiters) {
    struct Chunks {
        std::size_t held;  // while the tree lives
        std::size_t most;  // at once in the parse
    };
    const auto chunksOf = [](const QString& paragraph) {
        const std::size_t before = ParseArena::chunksHeld();
        ParseArena::resetMostChunksHeld();
        const MarkdownNode tree = MarkdownTree::parse((paragraph + QStringLiteral("\n\n")).repeated(32));
        return Chunks{ParseArena::chunksHeld() - before, ParseArena::mostChunksHeld() - before};
    };
    // 512 delimiters, under 64 KB of blocks: one chunk.
    const Chunks delimiters = chunksOf(QStringLiteral("a* ").repeated(512));
    const Chunks escaped = chunksOf(QStringLiteral("a\\* ").repeated(512));
    EXPECT_GT(escaped.held, 8u);
    EXPECT_LE(delimiters.held, escaped.held + 2);
    EXPECT_LE(delimiters.most, delimiters.held + 1);
}

#if defined(__SANITIZE_ADDRESS__)
// The arena keeps the memory of blocks freed in a parse and the unused rest of its chunks, so the
// sanitizer's own bookkeeping of the heap does not see a read into them; the arena poisons it.
// The chunks of a tree that is gone are the heap's again.
TEST(ParseArenaDeathTest, TheSanitizerReportsReadsIntoFreeBytes) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    auto read = [](const void* byte) {
        const volatile char value = *static_cast<const volatile char*>(byte);
        static_cast<void>(value);
    };
    EXPECT_DEATH(
        {
            cmark_node* paragraph = nullptr;
            {
                const MarkdownNode document = MarkdownTree::parse(QStringLiteral("a *b* c\n\n- one\n"));
                paragraph = cmark_node_first_child(document.raw());
            }
            read(paragraph);
        },
        "heap-use-after-free");
    cmark_mem* const mem = ParseArena::allocator();
    EXPECT_DEATH(
        {
            ParseArena arena;
            const ParseArena::Scope scope(arena);
            void* block = mem->calloc(1, 48);
            mem->free(block);
            read(static_cast<char*>(block) + 40);
        },
        "use-after-poison");
    EXPECT_DEATH(
        {
            ParseArena arena;
            const ParseArena::Scope scope(arena);
            auto* block = static_cast<char*>(mem->calloc(1, 48));
            read(block + 48);
        },
        "use-after-poison");
}

// A tree goes without a walk over its nodes while its arena holds all their memory. A block
// taken from the heap, in the parse or by an edit after it, must still go with the tree: read
// after it, the sanitizer reports it freed (not leaked, nor freed twice).
TEST(ParseArenaDeathTest, HeapBlocksOfATreeGoWithIt) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    const std::string longText(3 * ParseArena::kLargestBlock, 'x');
    const QString longString = QString::fromStdString(longText);
    const auto firstText = [](const MarkdownNode& document) {
        return cmark_node_first_child(cmark_node_first_child(document.raw()));
    };
    struct Case {
        const char* name;
        // Makes a tree and returns a block of it, once the tree is gone.
        std::function<const char*()> blockOfAGoneTree;
    };
    const Case cases[] = {
        {"a long code block of the parse",
         [&] {
             const MarkdownNode document = MarkdownTree::parse(QStringLiteral("```\n") + longString + QStringLiteral("\n```\n"));
             return cmark_node_get_literal(cmark_node_first_child(document.raw()));
         }},
        {"a literal set after the parse",
         [&] {
             const MarkdownNode document = MarkdownTree::parse(QStringLiteral("a *b* c\n"));
             cmark_node_set_literal(firstText(document), longText.c_str());
             return cmark_node_get_literal(firstText(document));
         }},
        {"a literal set in the tree's arena",
         [&] {
             const MarkdownNode document = MarkdownTree::parse(QStringLiteral("a *b* c\n"));
             document.editInArena([&] { cmark_node_set_literal(firstText(document), longText.c_str()); });
             return cmark_node_get_literal(firstText(document));
         }},
        {"a node made after the parse, left loose",
         [&] {
             const MarkdownNode document = MarkdownTree::parse(QStringLiteral("a *b* c\n"));
             return cmark_node_get_literal(document.makeText(longString).raw());
         }},
        {"a node made after the parse, put in the tree",
         [&] {
             const MarkdownNode document = MarkdownTree::parse(QStringLiteral("a *b* c\n"));
             const MarkdownNode added = document.makeText(longString);
             EXPECT_TRUE(document.firstChild().replaceChildren(0, 1, {added}));
             return cmark_node_get_literal(added.raw());
         }},
        {"children taken from a tree in the heap",
         [&] {
             MarkdownNode document = MarkdownTree::parse(QStringLiteral("a *b* c\n"));
             const MarkdownNode donor = MarkdownTree::parse(longString, TreeMemory::heap);
             MarkdownNode paragraph = document.firstChild();
             paragraph.takeChildrenOf(donor.firstChild());
             return cmark_node_get_literal(paragraph.firstChild().raw());
         }},
        {"children taken from a tree edited after the parse",
         [&] {
             const MarkdownNode donor = MarkdownTree::parse(QStringLiteral("a *b* c\n"));
             cmark_node_set_literal(firstText(donor), longText.c_str());
             MarkdownNode document = MarkdownTree::parse(QStringLiteral("d *e* f\n"));
             MarkdownNode paragraph = document.firstChild();
             paragraph.takeChildrenOf(donor.firstChild());
             return cmark_node_get_literal(paragraph.firstChild().raw());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                const volatile char byte = c.blockOfAGoneTree()[longText.size() / 2];
                static_cast<void>(byte);
            },
            "heap-use-after-free");
    }
}

#endif
