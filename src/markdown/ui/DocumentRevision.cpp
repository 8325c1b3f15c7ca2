/*
 * Builds revisions by counting the leading blocks a new document shares with its basis, and moves
 * the freeing of a document to the thread pool when its last owner lets go.
 */
#include "markdown/ui/DocumentRevision.h"

#include <QThreadPool>

#include <algorithm>

namespace vontel::markdown {

DocumentRevision DocumentRevision::standalone(RenderableDocument document) {
    return {std::make_shared<const RenderableDocument>(std::move(document)), nullptr, 0};
}

DocumentRevision DocumentRevision::after(std::shared_ptr<const RenderableDocument> basis, RenderableDocument document) {
    return after(std::move(basis), std::move(document), 0);
}

DocumentRevision DocumentRevision::after(std::shared_ptr<const RenderableDocument> basis, RenderableDocument document,
                                         size_t known) {
    size_t unchanged = 0;
    if (basis) {
        // Capped by both sizes, so a `known` that is too large cannot index past either list.
        unchanged = std::min({known, basis->renderables.size(), document.renderables.size()});
        const auto& before = basis->renderables;
        const size_t common = std::min(before.size(), document.renderables.size());
        // Stops at the first difference: A B C followed by A X C gives 1, although C matches
        // again.
        while (unchanged < common && before[unchanged] == document.renderables[unchanged])
            ++unchanged;
    }
    return {std::make_shared<const RenderableDocument>(std::move(document)), std::move(basis), unchanged};
}

void releaseElsewhere(std::shared_ptr<const RenderableDocument>&& document) {
    std::shared_ptr<const RenderableDocument> held = std::move(document);
    // No other owner can appear: the count only falls from here.
    if (held && held.use_count() == 1)
        QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}

}  // namespace vontel::markdown
