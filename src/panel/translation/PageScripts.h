#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QWebEnginePage;

namespace vontel::panel {

// The page scripts of the translation window. Both run in an isolated world of their own, apart
// from the page's scripts: the page can neither see nor replace window.__vontel, the collected
// nodes or the DOM functions the scripts call, and the scripts touch text nodes alone.
namespace PageScripts {

// Collects every non-blank text node under the body outside SCRIPT, STYLE and NOSCRIPT into
// window.__vontel.nodes and answers their texts, unchanged, in document order.
QString extractionScript();
// The start of the injection script; the JSON array of translations and ");" complete it.
QString injectionScriptText();
// The whole injection script for these translations. The strings travel as a JSON array
// literal, so quotes, backslashes and line breaks reach the page as they are.
QString injectionScript(const QStringList& translations);

struct Outcome {
    // What the script answered; null when it answered null or undefined.
    QVariant value;
    // Set when the script threw (the exception as text) or could not run at all (empty).
    std::optional<QString> error;
};

// Evaluates a script that is one expression (a trailing ";" is allowed) in the isolated world and
// reports its value or the exception it threw. The answer comes on the main thread; none comes
// once the page is gone.
void evaluate(QWebEnginePage& page, const QString& script, std::function<void(Outcome)> done);

} // namespace PageScripts

} // namespace vontel::panel
