/*
 * Pins down the text and schema sent to the model for a grammar check. The system prompt is a
 * fixed base plus an optional section for the scene; the user prompt has a short first-pass form
 * and a longer follow-up form, chosen by whether notes or a previous result are present. A
 * previous result is embedded as JSON with a stable layout. Most checks compare exact wording or
 * line positions, so an edit to a prompt has to be matched here.
 */
#include "providers/GrammarPrompt.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace vontel::providers;
using vontel::Correction;
using vontel::CorrectionResult;
using vontel::WritingScene;

namespace {

GrammarCheckRequest request(WritingScene scene = WritingScene::neutral) {
    GrammarCheckRequest r;
    // The line feed and the trailing blank are deliberate: they show that the user's text reaches
    // the prompt without being trimmed or joined.
    r.originalText = "These is best era.\nSecond line ";
    r.scene = scene;
    return r;
}

// The translation is left unset, so that a test can check that an absent optional is not written
// out.
CorrectionResult sampleResult() {
    CorrectionResult result;
    result.correctedText = "This is the best era.";
    result.hasCorrections = true;
    result.corrections = {Correction{"These", "This", "Demonstrative pronoun", "指示代词"}};
    result.tip = "小技巧";
    return result;
}

} // namespace

TEST(GrammarPromptSystem, NeutralIsTheBaseTextAlone) {
    const QString text = GrammarPrompt::system(request());
    const QStringList lines = text.split('\n');
    // Index 75 is therefore the last line, and it is not empty, so the base does not end in a line
    // feed. Adding or removing a line in the prompt shifts the indexes below it.
    ASSERT_EQ(lines.size(), 76);
    EXPECT_TRUE(lines[0].startsWith("You are a patient, encouraging English grammar coach."));
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[26], "## Correction Granularity (CRITICAL — read carefully)");
    EXPECT_EQ(lines[40], R"(  { original: "These",      corrected: "This",        pattern: "Demonstrative pronoun" })");
    // The escaped line break is two characters in the prompt, not a line feed.
    EXPECT_EQ(lines[64], R"(  "translation": string,           // 修正后英文的自然中文翻译（保留原文换行用 \n）)");
    EXPECT_EQ(lines[68], R"(translation 要求：保持原文的段落换行结构（用 \n 表示换行），不要把多段合并成一段。)");
    EXPECT_TRUE(lines[75].startsWith("- **绝对不要推荐任何第三方工具、App、网站或服务"));
    EXPECT_TRUE(lines[75].endsWith("直接给出学习建议即可。"));
}

TEST(GrammarPromptSystem, ScenesAppendTheirSectionAfterOneEmptyLine) {
    const QString base = GrammarPrompt::system(request());
    struct Case {
        WritingScene scene;
        const char* heading;
        // Counts the heading as well as the lines under it.
        int sectionLines;
        const char* lastLine;
    };
    const std::vector<Case> cases{
        {WritingScene::casual, "## Scene: Posts and Replies on X", 23,
         "Write the translation field in the same casual, first-person Chinese a poster would use."},
        {WritingScene::formal, "## Scene: Professional Writing", 12,
         "Keep every correction narrow (1-3 words) as usual. Do not rewrite for elegance; only bring the text up to a "
         "clean professional standard while keeping the writer's meaning and structure."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        const QString text = GrammarPrompt::system(request(c.scene));
        ASSERT_TRUE(text.startsWith(base + "\n\n" + c.heading + "\n"));
        // Skips the base and the two line feeds that make the empty line, so the first entry is
        // the heading.
        const QStringList section = text.mid(base.size() + 2).split('\n');
        EXPECT_EQ(section.size(), c.sectionLines);
        EXPECT_EQ(section.last(), c.lastLine);
    }
    const QStringList casual = GrammarPrompt::system(request(WritingScene::casual)).split('\n');
    // The base fills indexes 0 to 75, the empty line is 76 and the heading 77, so 76 + 1 + 12 = 89
    // is the twelfth line below the heading.
    EXPECT_EQ(casual[76 + 1 + 12], R"(- Stretched letters for emphasis: sooo good, looove, yesss, niiice. A real word with repeated letters is expression, not a typo.)");
}

TEST(GrammarPromptUser, FirstPassWrapsTheTextUnchanged) {
    // The blank after the second line is still there before the closing tag.
    EXPECT_EQ(GrammarPrompt::userPrompt(request()),
              "Please check the following text:\n<user_text>\nThese is best era.\nSecond line \n</user_text>");
}

TEST(GrammarPromptUser, FollowUpWithOneNoteAndNoPreviousResult) {
    GrammarCheckRequest r = request();
    // One note is enough to switch to the follow-up form. Without a previous result, its JSON
    // block holds the word null and is not left out.
    r.contextNotes = {"I mean the current era"};
    const QString text = GrammarPrompt::userPrompt(r);
    EXPECT_TRUE(text.startsWith("Please re-check the original English using the user's added context.\n\n"
                                "Original English:\n<user_text>\nThese is best era.\nSecond line \n</user_text>\n\n"
                                "Previous AI result:\n```json\nnull\n```\n\n"
                                "User's added context / intended meaning:\n1. I mean the current era\n\n"
                                "Follow these rules for this follow-up:\n"));
    EXPECT_TRUE(text.endsWith("- Keep correction entries local and readable whenever possible, so the UI can explain "
                              "what changed."));
    EXPECT_EQ(text.split('\n').size(), 23 + 1); // the original text spans two lines
}

TEST(GrammarPromptUser, FollowUpWithAPreviousResultAndNoNotes) {
    GrammarCheckRequest r = request();
    // A previous result switches to the follow-up form on its own, even without notes.
    r.previousResult = sampleResult();
    const QString text = GrammarPrompt::userPrompt(r);
    EXPECT_TRUE(text.contains("```json\n" + GrammarPrompt::previousResultJSON(r.previousResult) + "\n```\n"));
    // With no notes their place is an empty string: the line feed after the heading is followed
    // directly by the two that close the section.
    EXPECT_TRUE(text.contains("User's added context / intended meaning:\n\n\nFollow these rules for this follow-up:"));
}

TEST(GrammarPromptUser, NotesAreNumberedInOrderAndKeptAsGiven) {
    GrammarCheckRequest r = request();
    r.contextNotes = {" keep it casual ", "second"};
    // Numbers start at 1. The first note keeps its own leading blank after the one that follows
    // the number, hence two blanks there.
    EXPECT_TRUE(GrammarPrompt::userPrompt(r).contains("meaning:\n1.  keep it casual \n2. second\n\nFollow"));
}

TEST(GrammarPromptPreviousResult, PrettyPrintedWithSortedKeysAndNoTrailingLineFeed) {
    EXPECT_EQ(GrammarPrompt::previousResultJSON(std::nullopt), "null");
    const CorrectionResult result = sampleResult();
    const QString json = GrammarPrompt::previousResultJSON(result);
    // QJsonDocument's indented output ends in a line feed. It has to be removed, or the closing
    // fence in the prompt would follow an empty line.
    EXPECT_FALSE(json.endsWith('\n'));
    EXPECT_TRUE(json.startsWith("{\n    \""));
    // Parsing the text back guards the content, while the checks around it guard the layout.
    EXPECT_EQ(QJsonDocument::fromJson(json.toUtf8()).object(), result.toJson());
    EXPECT_FALSE(json.contains("\"translation\"")); // absent optionals stay absent
    const QStringList keys{"\"corrected_text\"", "\"corrections\"", "\"has_corrections\"", "\"tip\""};
    // Starts below any valid index. A key that is missing gives -1, which is not greater than the
    // last position, so the loop catches absent keys as well as misplaced ones.
    qsizetype last = -1;
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        const qsizetype at = json.indexOf(key);
        EXPECT_GT(at, last);
        last = at;
    }
    // The closing quote in the pattern keeps it from matching corrected_text, so these two checks
    // look at the keys inside a correction.
    EXPECT_LT(json.indexOf("\"corrected\""), json.indexOf("\"explanation\""));
    EXPECT_LT(json.indexOf("\"explanation\""), json.indexOf("\"original\""));
}

TEST(GrammarPromptSchema, ShapeAndRequiredMembers) {
    const QJsonObject schema = GrammarPrompt::responseSchema();
    EXPECT_EQ(schema["type"].toString(), "object");
    // The tip is described but not required. The translation is required here, yet the decoder
    // accepts a reply without it, so the schema asks for more than decoding insists on.
    EXPECT_EQ(schema["required"].toArray(),
              QJsonArray({"corrected_text", "has_corrections", "corrections", "translation"}));
    const QJsonObject properties = schema["properties"].toObject();
    // QJsonObject returns its keys sorted, so this order is alphabetical and says nothing about
    // the order in which the schema was written. The required list above is an array, and there
    // the order does count.
    EXPECT_EQ(properties.keys(), QStringList({"corrected_text", "corrections", "has_corrections", "tip", "translation"}));
    EXPECT_EQ(properties["has_corrections"].toObject()["type"].toString(), "boolean");
    EXPECT_EQ(properties["has_corrections"].toObject()["description"].toString(),
              "false when the text has no errors and needs no changes");
    const QJsonObject corrections = properties["corrections"].toObject();
    EXPECT_EQ(corrections["type"].toString(), "array");
    const QJsonObject item = corrections["items"].toObject();
    EXPECT_EQ(item["type"].toString(), "object");
    // All four members are asked for, although the decoder can fill in a missing pattern or
    // explanation.
    EXPECT_EQ(item["required"].toArray(), QJsonArray({"original", "corrected", "pattern", "explanation"}));
    EXPECT_EQ(item["properties"].toObject()["explanation"].toObject()["description"].toString(),
              "简体中文解释：先点出规则名称，再说为什么要改，语气友好耐心");
    EXPECT_TRUE(properties["tip"].toObject()["description"].toString().endsWith("禁止推荐任何第三方工具或App。"));
}
