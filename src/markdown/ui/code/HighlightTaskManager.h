#pragma once

#include "markdown/highlight/SyntaxHighlighter.h"

#include <QObject>

#include <functional>
#include <optional>

namespace vontel::markdown {

// One code block's highlight queue: at most one highlight runs and one waits; a request that
// arrives while one runs replaces the waiting one, so a block growing with every snapshot never
// has its intermediate texts highlighted, and the newest text is always highlighted last. It
// remembers the block's language between requests. Lives on the main thread, owned by its view:
// results reach the view only while both exist.
class HighlightTaskManager : public QObject {
    Q_OBJECT

public:
    using Completion = std::function<void(const HighlightedCode&)>;

    explicit HighlightTaskManager(SyntaxHighlighter& highlighter, QObject* parent = nullptr);

    const std::optional<QString>& latestCode() const { return m_latestCode; }
    const std::optional<HighlightColors>& latestColors() const { return m_latestColors; }
    bool isProcessing() const { return m_isProcessing; }
    // The block's language as the last highlight found it; empty before the first.
    const QString& language() const { return m_language; }
    bool languageSettled() const { return m_languageSettled; }

    // Makes the code the waiting request and starts the loop on a later turn of the event loop
    // unless it is running already.
    void enqueueCode(const QString& code, const HighlightColors& colors, Completion completion);

private:
    void processQueue(const Completion& completion);
    void takeNext(const Completion& completion);

    SyntaxHighlighter& m_highlighter;
    std::optional<QString> m_latestCode;
    std::optional<HighlightColors> m_latestColors;
    bool m_isProcessing = false;
    QString m_language;
    bool m_languageSettled = false;
};

}  // namespace vontel::markdown
