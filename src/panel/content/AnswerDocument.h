#pragma once

#include <QWidget>

namespace vontel {

// An answer read as a document, as readers of long documents expect: one Tab stop of the panel,
// whose own controls (a table's scrolling, a code block's Copy) are reached from it with Return,
// go round among themselves with Tab and are left with Escape. The view that shows it carries the
// property. Main thread.
inline constexpr const char* kAnswerDocumentProperty = "vontelAnswerDocument";

// The document a control sits in, if any (not the document itself).
inline QWidget* answerDocumentAround(const QWidget* widget) {
    for (QWidget* up = widget != nullptr ? widget->parentWidget() : nullptr; up != nullptr; up = up->parentWidget()) {
        if (up->property(kAnswerDocumentProperty).toBool())
            return up;
    }
    return nullptr;
}

inline bool isAnswerDocument(const QWidget* widget) {
    return widget != nullptr && widget->property(kAnswerDocumentProperty).toBool();
}

} // namespace vontel
