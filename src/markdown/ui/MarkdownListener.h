#pragma once

#include "markdown/models/MarkdownRenderable.h"

#include <QString>

namespace vontel::markdown {

// What a host may learn from the rendered Markdown. Every call arrives on a background thread
// and nobody waits for it; a listener that needs the main thread switches to it itself.
class MarkdownListener {
public:
    virtual ~MarkdownListener() = default;

    // The document on screen when the view appeared, then each changed document (newest only:
    // documents that arrive while a call runs collapse into the newest of them).
    virtual void onRender(const RenderableDocument& markdown) = 0;
    // The table's raw Markdown.
    virtual void onTableCopyTap(const QString& content) = 0;
    virtual void onTableDownloadTap(const QString& content) = 0;
    // Once per custom context-menu item when the menu is built, with the selected text.
    virtual void onContextMenuAppear(const QString& id, const QString& selectedContent) = 0;
    virtual void onContextMenuTap(const QString& id, const QString& selectedContent) = 0;
};

}  // namespace vontel::markdown
