#pragma once

#include "markdown/models/MarkdownRenderable.h"

#include <memory>

namespace vontel::markdown {

// A document together with what it shares with the one converted before it (its basis): its
// first unchangedBlocks blocks equal the basis's. Worked out where the document is made, off the
// main thread, so that a view that shows the basis refreshes only the blocks after them instead
// of comparing the whole answer again. Immutable once made; any thread.
struct DocumentRevision {
    std::shared_ptr<const RenderableDocument> document;
    std::shared_ptr<const RenderableDocument> basis;
    size_t unchangedBlocks = 0;

    // A document with no basis: a view compares all of it.
    static DocumentRevision standalone(RenderableDocument document);
    // Compares the two documents block by block from the start.
    static DocumentRevision after(std::shared_ptr<const RenderableDocument> basis, RenderableDocument document);
    // The same where the first `known` blocks are known to equal the basis's: the comparison
    // starts after them.
    static DocumentRevision after(std::shared_ptr<const RenderableDocument> basis, RenderableDocument document,
                                  size_t known);
};

// Lets go of a document, freeing it on a pool thread when this was its last owner: an answer's
// blocks cost the main thread about as much to free, one by one, as a snapshot costs to apply.
void releaseElsewhere(std::shared_ptr<const RenderableDocument>&& document);

}  // namespace vontel::markdown
