/*
 * Builds the scripts that collect a page's text and write translations back into it, and runs
 * scripts so that each ends in one Outcome. Extraction leaves its text nodes in
 * window.__vontel.nodes and injection takes them from there, so extraction must run first in the
 * same document. The translations must match the returned strings in number and order. Both
 * scripts need the same script world to share that list, which evaluate() sees to by using a
 * single one.
 */
#include "panel/translation/PageScripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace vontel::panel::PageScripts {

namespace {

// A world of our own, apart from the page's main world.
constexpr quint32 kScriptWorld = QWebEngineScript::ApplicationWorld;

// Skips blank text and the contents of script, style and noscript elements. It stores the nodes
// themselves and returns their strings in the same order, so index i means the same piece of text
// on both sides. Running it again replaces the stored list.
const char* const kExtractionScript =
    "(function() {\n"
    "    window.__vontel = window.__vontel || {};\n"
    "    const nodes = [];\n"
    "    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, {\n"
    "        acceptNode: function(node) {\n"
    "            const p = node.parentElement;\n"
    "            if (!p) return NodeFilter.FILTER_REJECT;\n"
    "            const tag = p.tagName;\n"
    "            if (tag === 'SCRIPT' || tag === 'STYLE' || tag === 'NOSCRIPT') return NodeFilter.FILTER_REJECT;\n"
    "            const t = node.nodeValue;\n"
    "            if (!t || !t.trim()) return NodeFilter.FILTER_REJECT;\n"
    "            return NodeFilter.FILTER_ACCEPT;\n"
    "        }\n"
    "    });\n"
    "    let n;\n"
    "    while (n = walker.nextNode()) nodes.push(n);\n"
    "    window.__vontel.nodes = nodes;\n"
    "    return nodes.map(n => n.nodeValue);\n"
    "})();";

// Ends at the open parenthesis of its own call; injectionScript() adds the argument and closes it.
// The checks come before the loop, so three nodes with two translations return null and leave the
// page as it was. On success the result is the body's text after the change.
const char* const kInjectionScriptText =
    "(function(translations) {\n"
    "    if (!window.__vontel || !window.__vontel.nodes) return null;\n"
    "    const nodes = window.__vontel.nodes;\n"
    "    if (nodes.length !== translations.length) return null;\n"
    "    for (let i = 0; i < nodes.length; i++) {\n"
    "        nodes[i].nodeValue = translations[i];\n"
    "    }\n"
    "    return document.body.innerText;\n"
    "})(";

// The engine reports neither exceptions nor syntax errors of an evaluated script, only an empty
// value: the wrapper turns the script's value or exception into an object the completion reads.
QString wrapped(QString script) {
    // The script is placed inside parentheses as an expression, where a closing semicolon would be
    // a syntax error.
    script = script.trimmed();
    if (script.endsWith(QLatin1Char(';')))
        script.chop(1);
    // The script gets lines of its own, so a line comment at its end cannot swallow the closing
    // parenthesis.
    return QStringLiteral("(function() {\n"
                          "    try {\n"
                          "        const value = (\n%1\n);\n"
                          "        return {ok: true, value: value === undefined ? null : value};\n"
                          "    } catch (e) {\n"
                          "        return {ok: false, error: String(e)};\n"
                          "    }\n"
                          "})()")
        .arg(script);
}

} // namespace

QString extractionScript() { return QString::fromUtf8(kExtractionScript); }

QString injectionScriptText() { return QString::fromUtf8(kInjectionScriptText); }

QString injectionScript(const QStringList& translations) {
    // JSON does the quoting: quotes, backslashes and line breaks in a translation arrive escaped,
    // and the array can stand as a script literal.
    const QByteArray json = QJsonDocument(QJsonArray::fromStringList(translations)).toJson(QJsonDocument::Compact);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(json);
    // An empty array keeps the script valid, and its length check then returns null unless the
    // node list is empty as well.
    if (decoder.hasError())
        text = QStringLiteral("[]");
    return injectionScriptText() + text + QStringLiteral(");");
}

// runJavaScript() returns before the answer is there, so done moves into the callback and is
// called from it once, whichever branch is taken.
void evaluate(QWebEnginePage& page, const QString& script, std::function<void(Outcome)> done) {
    page.runJavaScript(wrapped(script), kScriptWorld, [done = std::move(done)](const QVariant& answer) {
        const QVariantMap map = answer.toMap();
        if (answer.typeId() != QMetaType::QVariantMap || !map.contains(QStringLiteral("ok"))) {
            // The script never ran: the page went away or could not evaluate it.
            done({QVariant(), QString()});
            return;
        }
        if (!map.value(QStringLiteral("ok")).toBool()) {
            done({QVariant(), map.value(QStringLiteral("error")).toString()});
            return;
        }
        done({map.value(QStringLiteral("value")), std::nullopt});
    });
}

} // namespace vontel::panel::PageScripts
