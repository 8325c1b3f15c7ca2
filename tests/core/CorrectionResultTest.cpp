/*
 * Pins down how a correction result is read from JSON and written back. Most cases parse a JSON
 * literal, through the decode helper or directly, and check which fields survive, which fall back
 * to defaults and which input is refused. The encoding test feeds toJson output to fromJson again,
 * so the two directions must agree.
 */
#include "core/CorrectionResult.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using vontel::Correction;
using vontel::CorrectionResult;

namespace {

// A literal that is not valid JSON gives an empty object here, so a typo in a test's text shows up
// as a missing corrected_text, not as a parse error.
std::optional<CorrectionResult> decode(const char* json) {
    return CorrectionResult::fromJson(QJsonDocument::fromJson(json).object());
}

// Compared for equality, so it must match the decoder's default wording character for character.
// The two-argument arg fills both places in one pass, leaving a "%2" inside the pattern untouched.
QString defaultExplanation(const QString& pattern, const QString& corrected) {
    return QStringLiteral("「%1」这里需要改成 “%2”，这样更符合你想表达的意思。").arg(pattern, corrected);
}

} // namespace

// hasCorrections is true although the list is empty: the flag is not derived from the list.
TEST(CorrectionResultDecoding, OnlyCorrectedTextGivesDefaults) {
    const auto result = decode(R"({"corrected_text":"I am here."})");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->correctedText, "I am here.");
    EXPECT_TRUE(result->hasCorrections);
    EXPECT_TRUE(result->corrections.isEmpty());
    EXPECT_FALSE(result->translation);
    EXPECT_FALSE(result->tip);
}

// A field of the wrong type counts as absent instead of failing the decode: "no" is a string, not
// a boolean, so has_corrections keeps its default of true, and a tip of 3 gives no tip.
TEST(CorrectionResultDecoding, LenientFields) {
    struct Case {
        const char* name;
        const char* json;
        bool hasCorrections;
        std::optional<QString> translation;
        std::optional<QString> tip;
        qsizetype correctionCount;
    };
    const Case cases[] = {
        {"string has_corrections reads true", R"({"corrected_text":"a","has_corrections":"no"})", true, {}, {}, 0},
        {"false has_corrections", R"({"corrected_text":"a","has_corrections":false})", false, {}, {}, 0},
        {"null has_corrections", R"({"corrected_text":"a","has_corrections":null})", true, {}, {}, 0},
        {"null translation", R"({"corrected_text":"a","translation":null,"tip":"t"})", true, {}, QString("t"), 0},
        {"numeric tip", R"({"corrected_text":"a","translation":"译","tip":3})", true, QString("译"), {}, 0},
        {"object instead of array", R"({"corrected_text":"a","corrections":{"original":"x","corrected":"y"}})", true, {}, {}, 0},
        {"null corrections", R"({"corrected_text":"a","corrections":null})", true, {}, {}, 0},
        {"non-object elements skipped", R"({"corrected_text":"a","corrections":[1,"x",{"original":"o","corrected":"c"}]})", true, {}, {}, 1},
        {"unknown keys ignored", R"({"corrected_text":"a","extra":{"deep":[1]}})", true, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = decode(c.json);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->hasCorrections, c.hasCorrections);
        EXPECT_EQ(result->translation, c.translation);
        EXPECT_EQ(result->tip, c.tip);
        EXPECT_EQ(result->corrections.size(), c.correctionCount);
    }
}

TEST(CorrectionResultDecoding, MissingOrNonStringCorrectedTextFails) {
    for (const char* json : {R"({"has_corrections":true})", R"({"corrected_text":42})", R"({"corrected_text":null})"}) {
        SCOPED_TRACE(json);
        // Fresh for each input, so a message left by an earlier one cannot satisfy the check.
        QString error;
        EXPECT_FALSE(CorrectionResult::fromJson(QJsonDocument::fromJson(json).object(), &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(CorrectionResultDecoding, BadElementsAreDroppedAndDefaultsFilledIn) {
    // The first element has no corrected text and is dropped, so the second lands at index 0. The
    // third keeps its own explanation while its numeric pattern becomes "Correction".
    const auto result = decode(R"({"corrected_text":"He goes.","corrections":[
        {"original":"go","pattern":"Tense"},
        {"original":"go","corrected":"goes"},
        {"original":"a","corrected":"b","pattern":7,"explanation":"说明"}]})");
    ASSERT_TRUE(result);
    ASSERT_EQ(result->corrections.size(), 2);
    const Correction& first = result->corrections[0];
    EXPECT_EQ(first.original, "go");
    EXPECT_EQ(first.pattern, "Correction");
    EXPECT_EQ(first.explanation, defaultExplanation("Correction", "goes"));
    EXPECT_EQ(result->corrections[1].pattern, "Correction");
    EXPECT_EQ(result->corrections[1].explanation, "说明");
}

TEST(CorrectionResultDecoding, DefaultExplanationNamesTheDecodedPattern) {
    const auto c = Correction::fromJson(QJsonDocument::fromJson(
        R"({"original":"a apple","corrected":"an apple","pattern":"Article"})").object());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->explanation, defaultExplanation("Article", "an apple"));
}

TEST(CorrectionResultEncoding, AbsentOptionalsAreLeftOutAndRoundTrip) {
    const auto result = decode(R"({"corrected_text":"x","translation":null,"corrections":[{"original":"o","corrected":"c"}]})");
    ASSERT_TRUE(result);
    // The null translation was decoded as absent, and absent fields get no key at all.
    const QJsonObject encoded = result->toJson();
    EXPECT_FALSE(encoded.contains("translation"));
    EXPECT_FALSE(encoded.contains("tip"));
    EXPECT_TRUE(encoded.value("has_corrections").isBool());
    const QJsonObject element = encoded.value("corrections").toArray().at(0).toObject();
    // QJsonObject returns its keys sorted. Pattern and explanation are written although the input
    // lacked them, since decoding had filled them in.
    EXPECT_EQ(element.keys(), (QStringList{"corrected", "explanation", "original", "pattern"}));
    EXPECT_EQ(CorrectionResult::fromJson(encoded), result);

    CorrectionResult full = *result;
    full.translation = "译文";
    full.tip = "tip";
    EXPECT_EQ(full.toJson().value("translation").toString(), "译文");
    EXPECT_EQ(CorrectionResult::fromJson(full.toJson()), full);
}

// Pattern and explanation play no part in the id, so two corrections of the same text pair share
// it.
TEST(Correction, IdentityIsOriginalDashCorrected) {
    const Correction a{"teh", "the", "Spelling", "x"};
    const Correction b{"teh", "the", "Typo", "y"};
    EXPECT_EQ(a.id(), "teh-the");
    EXPECT_EQ(a.id(), b.id());
}
