// The floating panel in the gallery: the window's rounded, tinted background around sample content
// (the panel's real content comes with its own scenes), in the normal and the wide width, with
// content taller than the panel, which then scrolls, and with the shadow a compositor lets it cast.
#include "Gallery.h"

#include "panel/PanelContentContext.h"
#include "panel/PopupPanel.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace vontel;
using namespace vontel::panel;

namespace {

// Builds the gallery's one panel scene by wrapping made-up content in a PopupPanel. The variant
// name decides everything that differs between the pictures: the content's height, the panel's
// width, whether overflow is switched on and whether the panel counts as composited. The content
// is handed to the panel first, and the final size is set last. This height serves both as the
// panel's own and as the content's minimum, so that content meant to fit reaches the bottom edge.
constexpr int kPanelHeight = 260;

// The caller owns the returned widget. Its labels and editor need no owner of their own, because
// adding them to the installed layout makes them children of the content.
std::unique_ptr<QWidget> sampleContent(const gallery::SceneState& state, int height) {
    const bool chinese = state.language == AppLanguage::zhHans;
    auto content = std::make_unique<QWidget>();
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    content->setMinimumHeight(height);
    auto* layout = new QVBoxLayout(content.get());
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    auto* title = new QLabel(chinese ? QStringLiteral("示例内容") : QStringLiteral("Sample content"));
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* editor = new QPlainTextEdit(chinese ? QStringLiteral("这是一段需要检查的文字。")
                                              : QStringLiteral("Their going to the station tomorrow morning."));
    editor->setFixedHeight(72);
    layout->addWidget(editor);
    auto* result = new QLabel(chinese ? QStringLiteral("面板的内容在这里显示；内容比面板高时可以滚动。")
                                      : QStringLiteral("The panel's content shows here; content taller than the "
                                                       "panel scrolls inside it."));
    result->setTextFormat(Qt::PlainText);
    result->setWordWrap(true);
    layout->addWidget(result);
    // Takes up the height the minimum adds, so the title, editor and result stay together at the
    // top.
    layout->addStretch();
    return content;
}

} // namespace

VONTEL_GALLERY_SCENES(panel) {
    scenes.add({.name = "window",
                .variants = {"normal", "wide", "scrolling", "shadow"},
                .build = [](const gallery::SceneState& state) -> QWidget* {
                    const bool scrolling = state.variant == QLatin1String("scrolling");
                    // Scrolling content is at least 520 high in a panel of 260, so about half of
                    // it lies out of view.
                    auto* panel = new PopupPanel(sampleContent(state, scrolling ? 2 * kPanelHeight : kPanelHeight),
                                                 state.isDark());
                    const int width = state.variant == QLatin1String("wide") ? 840 : 440;
                    panel->setContentOverflows(scrolling);
                    if (state.variant == QLatin1String("shadow"))
                        panel->setComposited(true);
                    // Read the margins only after setComposited, so the size is taken from the
                    // panel's final state. They are added around the 440 or 840 by 260.
                    panel->setFixedSize(QSize(width, kPanelHeight).grownBy(panel->shadowMargins()));
                    return panel;
                },
                .allLanguages = true});
}
