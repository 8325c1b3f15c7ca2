#pragma once

#include "markdown/highlight/HighlightedCode.h"

#include <QObject>

#include <functional>
#include <optional>

namespace vontel::markdown {

// The syntax highlighter as code blocks use it: it colours a code text off the main thread and
// answers on the main thread with the coloured runs, or with nothing when highlighting failed.
class SyntaxHighlighter {
public:
    using Completion = std::function<void(std::optional<HighlightedCode>)>;

    virtual ~SyntaxHighlighter() = default;

    // Called on the main thread. The completion runs on the main thread, and only while `receiver`
    // still exists; a request whose receiver is gone is answered to nobody.
    virtual void highlight(HighlightRequest request, QObject* receiver, Completion completion) = 0;
};

}  // namespace vontel::markdown
