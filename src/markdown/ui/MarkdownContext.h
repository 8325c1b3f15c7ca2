#pragma once

#include "markdown/models/MarkdownRenderConfig.h"
#include "markdown/ui/AnimationClock.h"
#include "markdown/ui/LinkOpener.h"
#include "markdown/ui/MarkdownController.h"

#include <QPointer>

namespace vontel::markdown {

// What every view below a document view shares, handed down explicitly: the render
// configuration, the listener bridge (absent outside a document view), what a link click does
// and the clock fades run on. The document view owns it and outlives the views that read it.
// Main thread only.
struct MarkdownContext {
    MarkdownRenderConfig config = MarkdownRenderConfig::defaultConfig();
    QPointer<MarkdownController> controller;
    // Only absolute http(s) addresses reach it (isOpenableLink).
    LinkOpenAction openUrl = openLinkInBrowser;
    const AnimationClock* clock = &AnimationClock::system();

    // Whether text fades in: the configuration asks for it and the desktop does not reduce motion.
    bool animatesText() const;

    // The context of a view placed outside any document view.
    static const MarkdownContext& defaultContext();
};

}  // namespace vontel::markdown
