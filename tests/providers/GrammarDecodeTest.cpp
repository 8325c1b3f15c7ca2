/*
 * Checks how a model's reply text becomes a CorrectionResult. The decoder first removes blanks and
 * a code fence around the reply, then parses the JSON object, forgiving optional fields but
 * insisting on a string corrected_text. A reply it cannot use gives invalidResponse and one log
 * line. The fixture points the global log at a temporary file so that tests can count those lines.
 */
#include "providers/GrammarPrompt.h"

#include "core/VontelLog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace vontel::providers;
using vontel::CorrectionResult;
using vontel::VontelLog;

namespace {

class GrammarDecodeTest : public ::testing::Test {
protected:
    // The redirection is global to the process, so it is made before each test, with that test's
    // own directory. The directory is checked first, since its path is used for the log.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        VontelLog::redirectForTesting(dir.filePath("log"));
    }
    QString log() const {
        QFile f(dir.filePath("log"));
        // A log that was never written may have no file, and then reads as empty text. The tests
        // that expect silence rely on this.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir dir;
};

// Spans three lines, so it also shows that line feeds inside the object do no harm. The one-line
// fence case has to replace them first.
const QString kAnswer = R"({"corrected_text": "This is fine.", "has_corrections": true,
 "corrections": [{"original": "These", "corrected": "This", "pattern": "Demonstrative", "explanation": "解释"}],
 "translation": "这很好。", "tip": "小技巧"})";

} // namespace

TEST_F(GrammarDecodeTest, WrappedAnswersDecodeLikeTheBareObject) {
    const auto bare = GrammarPrompt::decode(kAnswer);
    ASSERT_TRUE(bare.ok());
    EXPECT_EQ(bare.value().correctedText, "This is fine.");
    ASSERT_EQ(bare.value().corrections.size(), 1);
    EXPECT_EQ(bare.value().tip, "小技巧");
    const std::vector<std::pair<const char*, QString>> wrapped{
        {"json fence", "```json\n" + kAnswer + "\n```"},
        {"unlabelled fence", "```\n" + kAnswer + "\n```"},
        {"fence with blanks around", "\n\n  ```json\n" + kAnswer + "\n```  \n"},
        {"blank lines", "\n\n" + kAnswer + "\n\t\n"},
        {"fence without closing", "```json\n" + kAnswer},
    };
    for (const auto& [name, reply] : wrapped) {
        SCOPED_TRACE(name);
        const auto result = GrammarPrompt::decode(reply);
        ASSERT_TRUE(result.ok());
        // Compares the whole result, so a wrapper may not cost any field, not just the ones
        // checked above.
        EXPECT_EQ(result.value(), bare.value());
    }
    // Removing a wrapper is normal handling and must leave no trace in the log.
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(GrammarDecodeTest, LenientFields) {
    // Of the three entries only the first survives: 5 is not an object, and the last lacks its
    // corrected text. The numeric tip is dropped too, without failing the reply.
    const auto result = GrammarPrompt::decode(
        R"({"corrected_text": "x", "corrections": [{"original": "a", "corrected": "b"}, 5, {"original": "c"}], "tip": 3})");
    ASSERT_TRUE(result.ok());
    const CorrectionResult& r = result.value();
    EXPECT_TRUE(r.hasCorrections); // absent: true
    ASSERT_EQ(r.corrections.size(), 1);
    EXPECT_EQ(r.corrections[0].original, "a");
    // Missing labels are filled with some text, so a correction does not show an empty one.
    EXPECT_FALSE(r.corrections[0].pattern.isEmpty());
    EXPECT_FALSE(r.corrections[0].explanation.isEmpty());
    EXPECT_EQ(r.tip, std::nullopt);
    EXPECT_EQ(r.translation, std::nullopt);
}

TEST_F(GrammarDecodeTest, BadShapesFailAsInvalidResponseWithALogLine) {
    // The array holds a good answer but is refused, because the top level must be an object. The
    // one-line fence fails because its opening is removed only up to a line feed, and there is
    // none. The truncated case stops after 40 characters, inside the key has_corrections.
    const std::vector<std::pair<const char*, QString>> cases{
        {"prose", "Here is your result: all good"},
        {"empty", ""},
        {"array", "[" + kAnswer + "]"},
        {"no corrected_text", R"({"has_corrections": false, "corrections": []})"},
        {"corrected_text not a string", R"({"corrected_text": 42})"},
        {"one-line fence keeps its opening", "```" + QString(kAnswer).replace('\n', ' ') + "```"},
        {"truncated", kAnswer.left(40)},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        // The check for exactly one line feed needs an empty log in each round, so the redirection
        // is repeated here.
        VontelLog::redirectForTesting(dir.filePath("log"));
        const auto result = GrammarPrompt::decode(reply);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), LLMError::invalidResponse());
        const QString text = log();
        EXPECT_TRUE(text.contains("] ERROR: JSON decode failed: ")) << text.toStdString();
        EXPECT_EQ(text.count('\n'), 1);
    }
}

TEST(StripCodeFence, OnlyAFenceOpeningTheWholeReplyIsRemoved) {
    // The line feed before a closing fence stays, as in the second row. An opening without a line
    // feed is kept: the one-line row loses just its closing, and a lone opening line comes back
    // unchanged.
    const std::vector<std::tuple<const char*, QString, QString>> cases{
        {"no fence", "  {\"a\": 1}\n", "{\"a\": 1}"},
        {"fence with tag", "```json\n{}\n```", "{}\n"},
        {"fence, no closing", "```\n{}", "{}"},
        {"one line", "```{}```", "```{}"},
        {"fence in the middle", "text\n```\ncode\n```\nmore", "text\n```\ncode\n```\nmore"},
        {"only the opening line", "```json", "```json"},
    };
    for (const auto& [name, input, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(GrammarPrompt::stripCodeFence(input), expected);
    }
}
