#include "markdown/highlight/HighlightJsEngine.h"

#include "markdown/highlight/HighlightMarkup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

#include <sys/mman.h>

namespace vontel::markdown {

namespace {

// The script runs as in a browser page without a console.
constexpr const char* kPrelude =
    "var self = this; var window = this;\n"
    "var console = { log: function () {}, info: function () {}, warn: function () {}, error: function () {} };\n";

// Detection: highlight.js's relevance of each language on the prefix, plus a bonus for each
// unmistakable mark of a language that its grammar alone scores too weakly (JSON reads as
// JavaScript, JavaScript as C#). Scoring every language takes too long in this engine, so where
// the prefix bears marks only the languages with (nearly) the most marks are scored. An earlier
// guess that scores as well is kept, so a growing block does not flip between equals.
constexpr const char* kGlue = R"js(
(function () {
  var bonus = 10;
  var marks = {
    json: [/^\s*[\[{]\s*["\[{\]}]/, /^\s*"[^"\n]+"\s*:/m],
    javascript: [/\brequire\(|\bmodule\.exports\b/, /\bconsole\.\w+\(/, /=>/, /\b(const|let)\s+\w+\s*=/,
                 /===|!==/, /\bdocument\.|\bwindow\./],
    typescript: [/\binterface\s+\w+\s*\{/, /:\s*(string|number|boolean)\b/, /\bexport\s+(type|interface)\b/],
    cs: [/\busing\s+System\b/, /\bConsole\.Write/, /\bpublic\s+(static\s+)?(class|void|async|string|int)\b/],
    cpp: [/^#include\s*[<"]/m, /\bstd::/, /\btemplate\s*</],
    python: [/^\s*def\s+\w+\(.*\)\s*(->\s*[^:]+)?:\s*$/m, /^(from\s+[\w.]+\s+)?import\s+\w+/m, /\bself\./],
    java: [/\bSystem\.out\./, /\bpublic\s+static\s+void\s+main\b/, /^import\s+java\./m, /@Override\b/],
    go: [/^package\s+\w+\s*$/m, /:=/, /\bfmt\./],
    rust: [/\bfn\s+\w+\s*(<[^>]*>)?\(/, /\blet\s+mut\b/, /\bprintln!\(/],
    bash: [/^#!.*\b(ba|z)?sh\b/, /\$\(|\$\{\w+/],
    php: [/<\?php/, /\$\w+\s*->/],
    sql: [/\bSELECT\b[\s\S]*\bFROM\b/i, /\b(CREATE\s+TABLE|INSERT\s+INTO)\b/i],
    swift: [/\bimport\s+(Foundation|SwiftUI|UIKit)\b/, /\bguard\s+let\b|\bif\s+let\b/],
    dockerfile: [/^FROM\s+\S+/m, /^(RUN|COPY|CMD|ENTRYPOINT)\s/m],
    diff: [/^@@ .* @@/m, /^(---|\+\+\+) /m],
    xml: [/^\s*<\?xml|<!DOCTYPE/i]
  };
  // A prefix of nothing but JSON tokens (the last one may be cut off) is JSON, whatever else
  // could read it. Read token by token: a pattern for this backtracks without end on a long
  // digit run.
  var punctuation = /[\s\[\]{}:,]/, wordChar = /[\w.+-]/, word = /^(?:-?\d[\d.eE+-]*|true|false|null)$/;
  function jsonOnly(text) {
    var i = 0, n = text.length;
    while (i < n && /\s/.test(text[i])) ++i;
    if (i >= n || (text[i] !== '[' && text[i] !== '{')) return false;
    for (;;) {
      while (i < n && punctuation.test(text[i])) ++i;
      if (i >= n) return true;
      var j = i + 1;
      if (text[i] === '"') {
        while (j < n && text[j] !== '"' && text[j] !== '\n' && text.substr(j, 2) !== '\\\n')
          j += text[j] === '\\' ? 2 : 1;
        if (j >= n) return true;
        if (text[j] !== '"') return false;
        i = j + 1;
        continue;
      }
      if (!wordChar.test(text[i])) return false;
      while (j < n && wordChar.test(text[j])) ++j;
      if (j >= n) return true;
      if (!word.test(text.slice(i, j))) return false;
      i = j;
    }
  }
  function markBonus(name, text) {
    var list = marks[name] || [], sum = 0;
    for (var i = 0; i < list.length; ++i) if (list[i].test(text)) sum += bonus;
    return sum;
  }
  return {
    detect: function (prefix, languages, preferred) {
      if (languages.indexOf('json') >= 0 && jsonOnly(prefix)) return 'json';
      // Languages whose marks the prefix bears are scored alone (and an earlier guess with them);
      // a prefix without marks is scored by every language.
      var marked = [], most = 0, i;
      for (i = 0; i < languages.length; ++i) {
        var m = markBonus(languages[i], prefix);
        marked.push(m);
        if (m > most) most = m;
      }
      var scored = [];
      for (i = 0; i < languages.length; ++i) {
        if (most > 0 && marked[i] < most - bonus && languages[i] !== preferred) continue;
        if (hljs.getLanguage(languages[i])) scored.push(i);
      }
      // A language that bears marks and is scored alone wins whatever its grammar makes of the
      // prefix (relevance is never negative), so the prefix is not highlighted for it.
      if (scored.length === 1 && marked[scored[0]] > 0) return languages[scored[0]];
      var best = '', bestScore = 0, preferredScore = -1;
      for (var k = 0; k < scored.length; ++k) {
        i = scored[k];
        var name = languages[i];
        var score = hljs.highlight(name, prefix, false).relevance + marked[i];
        if (name === preferred) preferredScore = score;
        if (score > bestScore) { best = name; bestScore = score; }
      }
      return preferred && preferredScore > 0 && preferredScore >= bestScore ? preferred : best;
    },
    highlight: function (language, code) {
      return hljs.highlight(language, code, true).value;
    }
  };
})()
)js";

// Something of everything, so that every detection language builds its matchers during warm-up.
constexpr const char* kWarmUpSample =
    "#include <stdio.h>\nimport os\nfunction f(x) { return x + 1; } // note\n"
    "class A:\n    def f(self): return \"s\"\n<a href=\"x\">y</a>\nSELECT * FROM t WHERE a = 1;\n"
    "key: [1, 2]\n$ echo $HOME\n";

constexpr qsizetype kStyleSheetCacheSize = 8;
// 2 MB of string text.
constexpr int kGcBallastCharacters = 1 << 20;

QLoggingCategory::CategoryFilter previousFilter = nullptr;

// The script compiler warns at length about the minified library's style; nothing to act on.
void quietScriptCompiler(QLoggingCategory* category) {
    if (previousFilter)
        previousFilter(category);
    if (qstrcmp(category->categoryName(), "qt.qml.compiler") == 0)
        category->setEnabled(QtWarningMsg, false);
}

HighlightJsEngine* sharedEngine = nullptr;

void stopSharedEngine() {
    delete sharedEngine;
    sharedEngine = nullptr;
}

}  // namespace

// Interrupts the engine's running script once the deadline passes, unless the call ended first.
class CallWatchdog {
public:
    CallWatchdog(QJSEngine& engine, QDeadlineTimer deadline)
        : m_engine(engine), m_thread([this, remaining = deadline.remainingTimeAsDuration()] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, remaining, [this] { return m_finished; }))
                  m_engine.setInterrupted(true);
          }) {}
    ~CallWatchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
        m_engine.setInterrupted(false);
    }

private:
    QJSEngine& m_engine;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

// Everything that lives on the worker thread: the script engine and what it made.
class HighlightJsEngine::Runtime {
public:
    Runtime(QString scriptPath, std::chrono::milliseconds requestBudget)
        : m_scriptPath(std::move(scriptPath)), m_requestBudget(requestBudget) {}

    bool load() {
        if (m_loaded || m_failed)
            return m_loaded;
        QFile file(m_scriptPath);
        if (!file.open(QIODevice::ReadOnly)) {
            m_failed = true;
            return false;
        }
        const QString bundle = QString::fromUtf8(file.readAll());
        const QString reduced = bundleWithLanguages(bundle, detectionLanguages());
        m_loaded = evaluate(reduced) || (reduced.size() != bundle.size() && evaluate(bundle));
        m_failed = !m_loaded;
        return m_loaded;
    }

    void prepareLanguage(const QString& language) {
        if (!load() || m_prepared.contains(language))
            return;
        m_highlight.call({language, QString::fromLatin1(kWarmUpSample)});
        m_prepared.insert(language);
    }

    std::optional<HighlightedCode> highlight(const HighlightRequest& request) {
        if (!load())
            return std::nullopt;
        // The languages' matchers are built as detection and highlighting first use them: a
        // request that comes while the warm-up still prepares them waits for the few it needs,
        // not for all of them (a block of a panel opened right after the script was let go).
        // One budget for the whole request: detection, the script's highlight and reading its markup.
        const QDeadlineTimer deadline(m_requestBudget);
        HighlightedCode result;
        result.text = request.code;
        if (request.languageSettled) {
            result.language = request.language;
            result.languageSettled = true;
        } else {
            const std::optional<QJSValue> detected =
                call(m_detect, {request.code.left(kDetectionPrefix), m_languages, request.language}, deadline);
            if (!detected)
                return std::nullopt;
            result.language = detected->toString();
            result.languageSettled = request.code.size() >= kDetectionPrefix;
        }
        QString markup;
        if (result.language.isEmpty()) {
            markup = request.code.toHtmlEscaped();
        } else {
            const std::optional<QJSValue> value = call(m_highlight, {result.language, request.code}, deadline);
            if (!value || !value->isString())
                return std::nullopt;
            markup = value->toString();
        }
        const HighlightStyleSheet& sheet = styleSheet(request.colors.styleSheet);
        auto runs = highlightRuns(request.code, markup, sheet, result.language, deadline);
        if (!runs)
            return std::nullopt;
        result.runs = std::move(*runs);
        result.baseColor = sheet.styleOf(HighlightStyleSheet::rootPath(result.language)).color.value_or(QColor());
        return result;
    }

    void unload() {
        if (!m_engine)
            return;
        // Values of the engine's go before it.
        m_detect = QJSValue();
        m_highlight = QJSValue();
        m_languages = QJSValue();
        m_engine.reset();
        m_loaded = false;
        m_prepared.clear();
    }

private:
    // Absent when the call fails, or the deadline passes before or during it.
    std::optional<QJSValue> call(QJSValue& function, const QJSValueList& arguments, QDeadlineTimer deadline) {
        if (deadline.hasExpired())
            return std::nullopt;
        QJSValue value;
        {
            CallWatchdog watchdog(*m_engine, deadline);
            value = function.call(arguments);
        }
        if (value.isError())
            return std::nullopt;
        return value;
    }

    bool evaluate(const QString& bundle) {
        m_engine = std::make_unique<QJSEngine>();
        const QJSValue loaded =
            m_engine->evaluate(QString::fromLatin1(kPrelude) + bundle, QStringLiteral("highlight.js"));
        const QJSValue glue = m_engine->evaluate(QString::fromLatin1(kGlue), QStringLiteral("glue.js"));
        if (loaded.isError() || glue.isError() || !glue.property(QStringLiteral("detect")).isCallable()) {
            m_engine.reset();
            return false;
        }
        m_detect = glue.property(QStringLiteral("detect"));
        m_highlight = glue.property(QStringLiteral("highlight"));
        m_languages = m_engine->toScriptValue(detectionLanguages());
        // The engine collects its garbage each time the text of the strings made since the last
        // collection passes a limit that follows the text still alive, 128 KB at the least; each
        // collection marks every grammar. Highlighting a few KB of code makes a few hundred KB of
        // short-lived strings, so a request paid for several full collections. A long string kept
        // alive raises the limit, and the collections come a few requests apart. Its text is
        // pages nothing ever writes or reads, so it counts towards the limit without being
        // resident: built by the script, it kept 4 MB of the process's memory. This follows the
        // collector of Qt 6.4 (checked against 6.4.2): on another Qt, rerun the highlight bench
        // (BM_GrowingBlock, BM_MainThreadShareOfARequest) and HighlightJsEngineTest's heap rows.
        if (m_ballast.text != nullptr) {
            m_engine->globalObject().setProperty(
                QStringLiteral("gcBallast"),
                QString::fromRawData(static_cast<const QChar*>(m_ballast.text), kGcBallastCharacters));
        }
        return true;
    }

    const HighlightStyleSheet& styleSheet(const QString& css) {
        auto found = m_sheets.constFind(css);
        if (found != m_sheets.constEnd())
            return **found;
        if (m_sheets.size() >= kStyleSheetCacheSize)
            m_sheets.clear();
        return **m_sheets.insert(css, std::make_shared<const HighlightStyleSheet>(HighlightStyleSheet::parse(css)));
    }

    // Mapped but never touched; it outlives the engine that holds a string over it.
    struct Ballast {
        static constexpr std::size_t kBytes = std::size_t(kGcBallastCharacters) * sizeof(QChar);
        void* text = nullptr;
        Ballast() {
            void* pages = mmap(nullptr, kBytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            text = pages == MAP_FAILED ? nullptr : pages;
        }
        ~Ballast() {
            if (text != nullptr)
                munmap(text, kBytes);
        }
        Ballast(const Ballast&) = delete;
        Ballast& operator=(const Ballast&) = delete;
    };

    QString m_scriptPath;
    std::chrono::milliseconds m_requestBudget;
    Ballast m_ballast;
    std::unique_ptr<QJSEngine> m_engine;
    QJSValue m_detect;
    QJSValue m_highlight;
    QJSValue m_languages;
    bool m_loaded = false;
    bool m_failed = false;
    QSet<QString> m_prepared;
    QHash<QString, std::shared_ptr<const HighlightStyleSheet>> m_sheets;
};

HighlightJsEngine& HighlightJsEngine::shared() {
    static std::once_flag once;
    std::call_once(once, [] {
        sharedEngine = new HighlightJsEngine();
        qAddPostRoutine(stopSharedEngine);
    });
    return *sharedEngine;
}

void HighlightJsEngine::warmUp() {
    HighlightJsEngine& engine = shared();
    {
        // Loaded already, it stays for the answer on its way.
        const std::lock_guard guard(engine.m_lock);
        engine.unusedFromNow();
    }
    engine.m_wake.notify_one();
    if (!engine.m_warm.exchange(true))
        engine.prepare();
}

QString HighlightJsEngine::bundleWithLanguages(const QString& bundle, const QStringList& languages) {
    // The bundle is the core followed by one statement per grammar, each starting with this.
    static const QString registration = QStringLiteral("hljs.registerLanguage(\"");
    const qsizetype first = bundle.indexOf(registration);
    if (first < 0)
        return bundle;
    QString kept = bundle.left(first);
    QSet<QString> found;
    for (qsizetype at = first; at >= 0;) {
        const qsizetype next = bundle.indexOf(registration, at + registration.size());
        const qsizetype nameStart = at + registration.size();
        const QString name = bundle.mid(nameStart, bundle.indexOf(QLatin1Char('"'), nameStart) - nameStart);
        if (languages.contains(name) && !found.contains(name)) {
            kept += QStringView(bundle).mid(at, next < 0 ? bundle.size() - at : next - at);
            found.insert(name);
        }
        at = next;
    }
    return found.size() == QSet<QString>(languages.begin(), languages.end()).size() ? kept : bundle;
}

const QStringList& HighlightJsEngine::detectionLanguages() {
    static const QStringList languages{
        QStringLiteral("python"),     QStringLiteral("javascript"), QStringLiteral("typescript"),
        QStringLiteral("java"),       QStringLiteral("cpp"),
        QStringLiteral("cs"),         QStringLiteral("go"),         QStringLiteral("rust"),
        QStringLiteral("swift"),      QStringLiteral("kotlin"),     QStringLiteral("objectivec"),
        QStringLiteral("php"),        QStringLiteral("ruby"),       QStringLiteral("perl"),
        QStringLiteral("lua"),        QStringLiteral("r"),          QStringLiteral("scala"),
        QStringLiteral("bash"),       QStringLiteral("powershell"), QStringLiteral("sql"),
        QStringLiteral("json"),       QStringLiteral("yaml"),       QStringLiteral("xml"),
        QStringLiteral("css"),        QStringLiteral("scss"),       QStringLiteral("markdown"),
        QStringLiteral("makefile"),   QStringLiteral("dockerfile"), QStringLiteral("diff"),
    };
    return languages;
}

HighlightJsEngine::HighlightJsEngine(QString scriptPath, std::chrono::milliseconds requestBudget)
    : m_scriptPath(std::move(scriptPath)), m_requestBudget(requestBudget), m_mailbox(std::make_unique<QObject>()) {
    static std::once_flag quiet;
    std::call_once(quiet, [] { previousFilter = QLoggingCategory::installFilter(quietScriptCompiler); });
    if (QCoreApplication* app = QCoreApplication::instance())
        m_mailbox->moveToThread(app->thread());
    m_thread = std::thread([this] { run(); });
}

HighlightJsEngine::~HighlightJsEngine() {
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
        m_jobs.clear();
        m_background.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void HighlightJsEngine::post(Job job, bool background) {
    {
        std::lock_guard guard(m_lock);
        (background ? m_background : m_jobs).push_back(std::move(job));
    }
    m_wake.notify_one();
}

void HighlightJsEngine::unusedFromNow() {
    if (m_holds == 0)
        m_unloadAt = Clock::now() + kUnusedFor;
}

void HighlightJsEngine::run() {
    // The engine is made, used and destroyed on this thread only.
    Runtime runtime(m_scriptPath, m_requestBudget);
    for (;;) {
        Job job;
        {
            std::unique_lock guard(m_lock);
            const auto asked = [this] { return m_stopping || !m_jobs.empty() || !m_background.empty(); };
            while (!asked() && m_unloadAt) {
                if (m_wake.wait_until(guard, *m_unloadAt, asked) || !m_unloadAt)
                    break;
                if (Clock::now() < *m_unloadAt)
                    continue;
                m_unloadAt.reset();
                m_warm = false;
                guard.unlock();
                runtime.unload();
                guard.lock();
            }
            m_wake.wait(guard, [&] { return asked() || m_unloadAt; });
            if (m_stopping)
                return;
            if (!asked())
                continue;
            std::deque<Job>& queue = m_jobs.empty() ? m_background : m_jobs;
            job = std::move(queue.front());
            queue.pop_front();
        }
        job(runtime);
        job = nullptr;
        const std::lock_guard guard(m_lock);
        unusedFromNow();
    }
}

HighlightJsEngine::Hold::Hold() : Hold(shared()) {
    m_shared = true;
}

HighlightJsEngine::Hold::Hold(HighlightJsEngine& engine) : m_engine(&engine) {
    {
        const std::lock_guard guard(engine.m_lock);
        ++engine.m_holds;
        engine.m_unloadAt.reset();
    }
    if (!engine.m_warm.exchange(true))
        engine.prepare();
}

HighlightJsEngine::Hold::~Hold() {
    // A view may outlive the application, and the shared highlighter stops with it.
    if (m_shared && sharedEngine != m_engine)
        return;
    {
        const std::lock_guard guard(m_engine->m_lock);
        --m_engine->m_holds;
        m_engine->unusedFromNow();
    }
    m_engine->m_wake.notify_one();
}

void HighlightJsEngine::prepare() {
    // One job per language, so that stopping or a request does not wait behind all of them.
    post([](Runtime& runtime) { runtime.load(); }, true);
    for (const QString& language : detectionLanguages())
        post([language](Runtime& runtime) { runtime.prepareLanguage(language); }, true);
}

void HighlightJsEngine::highlight(HighlightRequest request, QObject* receiver, Completion completion) {
    auto deliver = [guard = QPointer<QObject>(receiver), completion = std::move(completion)](
                       std::optional<HighlightedCode> result) {
        if (guard)
            completion(std::move(result));
    };
    QObject* mailbox = m_mailbox.get();
    post(
        [request = std::move(request), deliver = std::move(deliver), mailbox](Runtime& runtime) mutable {
        std::optional<HighlightedCode> result = runtime.highlight(request);
        QMetaObject::invokeMethod(
            mailbox,
            [deliver = std::move(deliver), result = std::move(result)]() mutable { deliver(std::move(result)); },
            Qt::QueuedConnection);
        },
        false);
}

}  // namespace vontel::markdown
