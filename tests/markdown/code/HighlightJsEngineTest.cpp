/*
 * Checks HighlightJsEngine from request to answer: the runs and language it returns, when it
 * releases its script engine, how it gets past costly or endless calls, and how it cuts the
 * highlight.js bundle. highlightOnce turns the asynchronous answer into a return value; tests
 * about queueing call highlight directly, and the growing-block test goes through
 * HighlightTaskManager. Some tests use the shared engine, while those that depend on releasing, a
 * script path or a time budget build their own.
 */
#include "HighlightWait.h"

#include "markdown/highlight/HighlightJsEngine.h"
#include "markdown/ui/code/HighlightTaskManager.h"

#include "QtPrinters.h"
#include "ScriptHeap.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJSEngine>
#include <QSet>
#include <QTemporaryDir>

#include <memory>
#include <tuple>
#include <vector>

using namespace vontel::markdown;
using namespace vontel::markdown::testing;

namespace {

HighlightColors colors() { return CodeBlockTheme(CodeBlockTheme::Named::atomOne).highlightColors(AppAppearance::dark); }

// Sends one request and waits for its answer. An empty result means a failed highlight; a wait
// that runs out returns empty too, but then the EXPECT fails the test. The completion writes to
// locals by reference, which holds because the receiver is a local as well: after the return a
// late answer has no one to reach.
std::optional<HighlightedCode> highlightOnce(SyntaxHighlighter& highlighter, HighlightRequest request) {
    QObject receiver;
    bool answered = false;
    std::optional<HighlightedCode> result;
    highlighter.highlight(std::move(request), &receiver, [&](std::optional<HighlightedCode> r) {
        answered = true;
        result = std::move(r);
    });
    EXPECT_TRUE(waitForHighlight([&] { return answered; }));
    return result;
}

// Appends whole units, then cuts to exactly size characters, so the text may end inside a token: a
// 600-character unit asked for 1500 is appended three times and loses its last 300. The unit must
// not be empty when size is above zero, or the loop never ends.
QString repeatedTo(const QString& unit, int size) {
    QString text;
    while (text.size() < size)
        text += unit;
    return text.left(size);
}

const QString kPython = QStringLiteral(
    "import os\n\nclass Store:\n    \"\"\"Items by name.\"\"\"\n\n    def __init__(self, items):\n"
    "        self.items = {i.name: i for i in items}  # index\n\n    def total(self):\n"
    "        return sum(i.price for i in self.items.values())\n\n");
const QString kJavaScript = QStringLiteral(
    "const express = require('express');\nconst app = express();\n\n"
    "app.get('/items/:id', async (req, res) => {\n  const item = await db.find(req.params.id);\n"
    "  if (!item) { return res.status(404).json({ error: 'not found' }); }\n  res.json(item);\n});\n\n");
const QString kCpp = QStringLiteral(
    "#include <vector>\n#include <string>\n\nnamespace store {\n\ntemplate <typename T>\n"
    "class Shelf {\npublic:\n    void add(const T& item) { m_items.push_back(item); }\n"
    "    std::size_t size() const { return m_items.size(); }\nprivate:\n    std::vector<T> m_items;\n};\n\n}\n");
// Ends in a comma, so repeated copies read as list items without the enclosing brackets, not as
// one complete document.
const QString kJson = QStringLiteral(
    "{\n  \"name\": \"vontel\",\n  \"version\": \"1.2.0\",\n  \"private\": true,\n"
    "  \"tags\": [\"grammar\", \"translation\"],\n  \"limits\": { \"tokens\": 4096, \"retry\": null }\n},\n");

const QString kGo = QStringLiteral(
    "package main\n\nimport (\n\t\"fmt\"\n\t\"net/http\"\n)\n\nfunc handler(w http.ResponseWriter, r *http.Request) {\n"
    "\tname := r.URL.Query().Get(\"name\")\n\tfmt.Fprintf(w, \"Hello, %s!\", name)\n}\n\n");
const QString kSql = QStringLiteral(
    "SELECT c.name, COUNT(o.id) AS orders\nFROM customers c\nLEFT JOIN orders o ON o.customer_id = c.id\n"
    "WHERE o.created_at >= '2024-01-01'\nGROUP BY c.name\nHAVING COUNT(o.id) > 3\nORDER BY orders DESC;\n\n");
// A number with a long digit run, then a string with escaped quotes longer than the detection
// prefix, which therefore ends inside it.
const QString kJsonDigits = QStringLiteral("[3.14159265358979323846, \"") +
                            QStringLiteral("a \\\"quoted\\\" word, ").repeated(40) + QStringLiteral("\"],\n");
const QString kYaml = QStringLiteral(
    "services:\n  web:\n    image: nginx:1.25\n    ports:\n      - \"8080:80\"\n    volumes:\n"
    "      - ./site:/usr/share/nginx/html:ro\n  cache:\n    image: redis:7\n    restart: always\n");

}  // namespace

TEST(HighlightJsEngineTest, CodeComesBackAsColouredRunsOfTheSameCharacters) {
    const QString code = repeatedTo(kPython, 1500);
    const auto result = highlightOnce(HighlightJsEngine::shared(), {code, colors(), QString(), false});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->text, code);
    EXPECT_EQ(result->language, QStringLiteral("python"));
    EXPECT_TRUE(result->languageSettled);
    int covered = 0;
    QSet<QRgb> colours;
    // Each run must start where the one before it ended: a first run of length 6 has to be
    // followed by one at 6. A gap or overlap stops the test here; the sum after the loop catches
    // runs that end before the text does.
    for (const HighlightRun& run : result->runs) {
        ASSERT_EQ(run.start, covered);
        covered += run.length;
        colours.insert(run.color.rgba());
    }
    EXPECT_EQ(covered, code.size());
    // One plain run would pass the coverage checks too; four colours show that tokens were told
    // apart.
    EXPECT_GE(colours.size(), 4);
    EXPECT_TRUE(result->baseColor.isValid());
}

// Once nothing holds the highlighter and nothing has been asked of it for a while, it lets go of
// its script engine, whose heap goes back to the system; while a hold lives (a view that may show
// code), it keeps the engine however long nothing is asked. Either way the next request is
// answered as before.
TEST(HighlightJsEngineTest, TheScriptEngineGoesOnceUnusedAndStaysWhileHeld) {
    // Read before this test's own engine exists, so a higher figure later shows that its script
    // heap is loaded.
    const long before = vontel::test::scriptHeapResidentKb();
    ASSERT_GE(before, 0);
    // Reduces runs to tuples that compare by value. Bold and italic are left out of the
    // comparison.
    const auto runsOf = [](const HighlightedCode& code) {
        std::vector<std::tuple<int, int, QRgb>> runs;
        for (const HighlightRun& run : code.runs)
            runs.emplace_back(run.start, run.length, run.color.rgba());
        return runs;
    };
    const auto unloaded = [&] { return vontel::test::scriptHeapResidentKb() <= before; };
    // A condition that never holds makes the wait last the whole time given.
    const auto idle = [](std::chrono::milliseconds time) {
        waitForHighlight([] { return false; }, time);
    };
    HighlightJsEngine engine;
    // Each round loads the script engine, waits for it to go, loads it again under a hold and
    // waits for it to go once more, so the second round starts from an engine already released
    // twice.
    for (const QString& code : {repeatedTo(kPython, 1500), repeatedTo(kJavaScript, 900)}) {
        const auto first = highlightOnce(engine, {code, colors(), QString(), false});
        ASSERT_GT(vontel::test::scriptHeapResidentKb(), before);
        EXPECT_TRUE(waitForHighlight(unloaded, std::chrono::seconds(20)));
        {
            // Taken after the release, so the request below has to load the script anew; comparing
            // its answer with the first shows that reloading changes nothing. Idling three times
            // kUnusedFor leaves room for a release the hold failed to prevent. The hold ends with
            // this block, which lets the wait after it succeed.
            const HighlightJsEngine::Hold hold(engine);
            const auto held = highlightOnce(engine, {code, colors(), QString(), false});
            idle(3 * HighlightJsEngine::kUnusedFor);
            EXPECT_FALSE(unloaded()) << "let go while held";
            ASSERT_TRUE(first.has_value());
            ASSERT_TRUE(held.has_value());
            EXPECT_EQ(held->language, first->language);
            EXPECT_EQ(runsOf(*held), runsOf(*first));
        }
        EXPECT_TRUE(waitForHighlight(unloaded, std::chrono::seconds(20)));
    }
}

TEST(HighlightJsEngineTest, DetectsCommonLanguagesAndKeepsThemWhileTheBlockGrows) {
    struct Case {
        const char* name;
        QString unit;
        QString language;
    };
    const Case cases[] = {
        {"python", kPython, "python"},
        {"javascript", kJavaScript, "javascript"},
        {"c++", kCpp, "cpp"},
        {"json", kJson, "json"},
        {"go", kGo, "go"},
        {"sql", kSql, "sql"},
        {"yaml, without marks", kYaml, "yaml"},
        {"json, a digit run and a string cut by the prefix", kJsonDigits, "json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One manager serves all sizes of a case because it hands the language found to its next
        // request; a new one per size would test detection alone, not that the language stays.
        HighlightTaskManager manager(HighlightJsEngine::shared());
        QStringList languages;
        const QString full = repeatedTo(c.unit, 2400);
        // Five growing prefixes go out: 600, 1050, 1500, 1950 and 2400 characters. In kJsonDigits
        // the string content starts at 26 and is 40 * 19 = 760 characters long, so the cut at 600
        // falls inside it.
        for (int size = 600; size <= full.size(); size += 450) {
            bool answered = false;
            manager.enqueueCode(full.left(size), colors(), [&](const HighlightedCode& result) {
                languages << result.language;
                answered = true;
            });
            // The manager does not call back for a failed highlight, so a failure shows here as a
            // wait that runs out.
            ASSERT_TRUE(waitForHighlight([&] { return answered; }));
        }
        EXPECT_EQ(languages, QStringList(languages.size(), c.language));
        EXPECT_TRUE(manager.languageSettled());
    }
}

// How quickly the request ends is the highlight benchmark's figure; here, that it ends, coloured or
// left plain, and that the request behind it is served.
TEST(HighlightJsEngineTest, DeeplyNestedCodeEndsItsRequestAndTheNextIsServed) {
    // Interpolations holding strings holding interpolations: highlight.js's markup nests as deep
    // as the code does, here 3200 levels in 16 KB.
    struct Case {
        const char* language;
        const char* open;
        const char* close;
    };
    const Case cases[] = {
        {"javascript", "`${", "}`"},
        {"typescript", "`${", "}`"},
        {"kotlin", "\"${", "}\""},
        {"ruby", "\"#{", "}\""},
        {"cs", "$\"{", "}\""},
        {"python", "f\"{", "}\""},
    };
    constexpr int kSize = 16 * 1024;
    HighlightJsEngine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const QString open = QString::fromUtf8(c.open);
        const QString close = QString::fromUtf8(c.close);
        // Every opener here has three characters and every closer two, so depth is 16384 / 5 =
        // 3276 and the code is 16380 characters long, all openers first.
        const int depth = kSize / int(open.size() + close.size());
        const QString code = open.repeated(depth) + close.repeated(depth);
        QObject receiver;
        // The outer optional tells whether the completion ran, the inner one whether it brought a
        // result, so a failed highlight is not mistaken for one still awaited.
        std::optional<std::optional<HighlightedCode>> nested;
        std::optional<std::optional<HighlightedCode>> next;
        engine.highlight({code, colors(), QString::fromLatin1(c.language), true}, &receiver,
                         [&](std::optional<HighlightedCode> result) { nested = std::move(result); });
        // Queued before the first wait, so it has to get through behind the nested code.
        engine.highlight({kPython, colors(), QStringLiteral("python"), true}, &receiver,
                         [&](std::optional<HighlightedCode> result) { next = std::move(result); });
        ASSERT_TRUE(waitForHighlight([&] { return nested.has_value(); }));
        // Giving up on the nested code is allowed, so text and colours are checked only when there
        // is a result.
        if (nested->has_value()) {
            EXPECT_EQ((*nested)->text, code);
            QSet<QRgb> colours;
            for (const HighlightRun& run : (*nested)->runs)
                colours.insert(run.color.rgba());
            EXPECT_GE(colours.size(), 2);
        }
        ASSERT_TRUE(waitForHighlight([&] { return next.has_value(); }));
        EXPECT_TRUE(next->has_value());
    }
}

TEST(HighlightJsEngineTest, AnAnswerNeverReachesAReceiverThatIsGone) {
    bool reachedGone = false;
    {
        // Dies at the end of this block, right after the request is made. The flag lives outside,
        // so a wrong delivery would be recorded and not write to a dead local.
        auto receiver = std::make_unique<QObject>();
        HighlightJsEngine::shared().highlight({kPython, colors(), QString(), false}, receiver.get(),
                                              [&](std::optional<HighlightedCode>) { reachedGone = true; });
    }
    // Requests are served in order: once a later one is answered, the earlier one was too.
    ASSERT_TRUE(highlightOnce(HighlightJsEngine::shared(), {kJson, colors(), QString(), false}).has_value());
    // Gives an answer still posted to this thread its chance to set the flag before the check.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(reachedGone);
}

TEST(HighlightJsEngineTest, AMissingScriptFailsEveryRequest) {
    HighlightJsEngine engine(QStringLiteral("/nonexistent/highlight.min.js"));
    // The failure has to arrive as an empty answer: highlightOnce also expects the completion to
    // run, so a silently dropped request fails the test too.
    EXPECT_FALSE(highlightOnce(engine, {kPython, colors(), QString(), false}).has_value());
}

TEST(HighlightJsEngineTest, ACallOverItsBudgetIsStoppedAndTheEngineServesTheNextRequest) {
    // A grammar that never returns on one input stands in for expressions that backtrack for
    // minutes: how long real highlighting takes depends on the machine, a call that never ends
    // does not.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile script(dir.filePath(QStringLiteral("highlight.js")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("var hljs = {\n"
                 "  getLanguage: function (name) { return name === 'python'; },\n"
                 "  highlight: function (name, code) {\n"
                 "    if (code.indexOf('backtrack') >= 0) for (;;) {}\n"
                 "    return { relevance: 1, value: '<span class=\"hljs-keyword\">' + code + '</span>' };\n"
                 "  }\n"
                 "};\n");
    // Closing flushes QFile's buffer, so the engine, which gets only the file name, finds the
    // complete script.
    script.close();

    HighlightJsEngine engine(script.fileName(), std::chrono::milliseconds(100));
    // Sent before and after the endless call. The first success shows that the script loads and
    // answers, so the failure in between comes from the 100 ms budget and not from a broken
    // script.
    const HighlightRequest small{QStringLiteral("def"), colors(), QStringLiteral("python"), true};
    ASSERT_TRUE(highlightOnce(engine, small).has_value());
    EXPECT_FALSE(highlightOnce(engine, {QStringLiteral("backtrack"), colors(), QStringLiteral("python"), true})
                     .has_value());
    const auto after = highlightOnce(engine, small);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->text, QStringLiteral("def"));
    EXPECT_FALSE(after->runs.empty());
}

TEST(HighlightJsEngineTest, TheBundleIsCutToItsCoreAndTheGivenLanguages) {
    // The core names registerLanguage as a property, not as a call on hljs, and must not be taken
    // for a registration.
    const QString core = QStringLiteral("var hljs=function(){return{registerLanguage:function(){}}}();");
    const QString a = QStringLiteral("hljs.registerLanguage(\"a\",function(hljs){return{}});");
    const QString b = QStringLiteral("hljs.registerLanguage(\"b\",function(hljs){return{c:\"x\"}});");
    const QString c = QStringLiteral("hljs.registerLanguage(\"c\",function(hljs){return{}});\n");
    const QString bundle = core + a + b + c;
    struct Case {
        const char* name;
        QString bundle;
        QStringList languages;
        QString expected;
    };
    // Bundle order wins over the order asked for: {c, a} gives core + a + c. If one language is
    // lacking, as in {a, zz}, nothing is cut and the whole bundle comes back, the languages not
    // asked for included.
    const std::vector<Case> cases{
        {"one language", bundle, {"b"}, core + b},
        {"bundle order kept", bundle, {"c", "a"}, core + a + c},
        {"the last one, up to the end", bundle, {"c"}, core + c},
        {"a language the bundle lacks", bundle, {"a", "zz"}, bundle},
        {"no registrations", core, {"a"}, core},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(HighlightJsEngine::bundleWithLanguages(test.bundle, test.languages), test.expected);
    }
}

TEST(HighlightJsEngineTest, TheInstalledBundleCutRegistersExactlyTheDetectionLanguages) {
    QFile file(QString::fromLatin1(HighlightJsEngine::kScriptPath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString bundle = QString::fromUtf8(file.readAll());
    const QString cut = HighlightJsEngine::bundleWithLanguages(bundle, HighlightJsEngine::detectionLanguages());
    // The uncut bundle comes back when a language is lacking, so the size shows that a cut took
    // place.
    EXPECT_LT(cut.size(), bundle.size() / 2);
    QJSEngine engine;
    // QJSEngine defines no browser globals, so self and window are set to the global object first.
    // A cut through the middle of a registration would surface as a script error here.
    const QJSValue loaded = engine.evaluate(QStringLiteral("var self = this; var window = this;\n") + cut);
    ASSERT_FALSE(loaded.isError()) << loaded.toString().toStdString();
    QStringList listed =
        engine.globalObject().property("hljs").property("listLanguages").call().toVariant().toStringList();
    QStringList expected = HighlightJsEngine::detectionLanguages();
    // Only membership matters, so both lists are sorted; comparing them whole catches a language
    // too many as well as one missing.
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);
}
