// The panel widgets in the gallery: the corrections view (resting, a chip hovered, empty, wrapped)
// and its popover, the tool selector, the provider picker, the quick editor and the scanning
// reticle, each in the states the panel shows them in.
#include "Gallery.h"

#include "kit/style/FocusRingOverlay.h"
#include "markdown/style/Typography.h"
#include "widgets/corrections/CorrectionPopover.h"
#include "widgets/corrections/SegmentedTextView.h"
#include "widgets/editor/QuickTranslationTextEditor.h"
#include "widgets/motion/ManualMotionClock.h"
#include "widgets/picker/GlassProviderPicker.h"
#include "widgets/scanning/ReticleScanningText.h"
#include "widgets/selector/GlassModeSelector.h"
#include "widgets/theme/Color.h"
#include "widgets/theme/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

using namespace vontel;
using namespace vontel::gallery;
using namespace vontel::widgets;

namespace {

// Registers gallery scenes for panel widgets, most in several named states. For each one a build
// function makes the widget for the requested variant and language, and an optional prepare
// function then acts on that same widget: it moves the pointer, gives focus or lets time pass.
// Build may return a wrapper instead of the control, so prepare has to find the control again in
// the same way. The moving widgets run on one manual clock that is shared by the scenes and never
// set back, so their moments are reached by relative advances. Sample texts and a counted random
// source keep the content the same on each run.
const QString kCorrectedText = QStringLiteral(
    "Yesterday I went to the library to borrow some books about machine learning. "
    "The librarian recommended a book that explains neural networks in simple words.\n\n"
    "I have been reading it since then, and it is really helpful.");

// The list is built afresh on each call, and its order matters: the hovered scene takes index 2
// (“recommended”), the popover scene index 0 (short) and index 3 (long). Each second string occurs
// word for word in kCorrectedText, so a change to either text has to be made in both. Only the
// explanation follows the language; every language other than zhHans gets the English one.
QList<Correction> corrections(const SceneState& state) {
    const bool chinese = state.language == AppLanguage::zhHans;
    return {
        {QStringLiteral("go"), QStringLiteral("went"), QStringLiteral("past tense"),
         chinese ? QStringLiteral("“yesterday” 表示过去，动词要用过去式 “went”。")
                 : QStringLiteral("“Yesterday” sets the sentence in the past, so the verb takes its past form.")},
        {QStringLiteral("borrow some book"), QStringLiteral("borrow some books"), QStringLiteral("plural"),
         chinese ? QStringLiteral("“some” 后接可数名词复数。") : QStringLiteral("“Some” takes a plural countable noun.")},
        {QStringLiteral("recommand"), QStringLiteral("recommended"), QStringLiteral("spelling"),
         chinese ? QStringLiteral("拼写错误，且需用过去式。") : QStringLiteral("Spelling, and the past tense.")},
        {QStringLiteral("I read it since then"), QStringLiteral("I have been reading it since then"),
         QStringLiteral("present perfect continuous"),
         chinese ? QStringLiteral("“since then” 表示从过去持续到现在的动作，用现在完成进行时。")
                 : QStringLiteral("“Since then” describes something that started in the past and goes on.")},
    };
}

// Moves the pointer onto the first chip of a correction, as a person hovering it would.
void hoverChip(SegmentedTextView* view, const Correction& correction) {
    // The id comes from a list built separately from the one the view was given, so the lookup
    // relies on equal corrections having equal ids. If no chip matches, no event is sent and the
    // picture shows the resting state.
    const QList<QRectF> chips = view->chipRects(correction.id());
    if (chips.isEmpty())
        return;
    // A correction can have several rectangles; the centre of the first one is certain to lie on a
    // chip.
    const QPointF point = chips.first().center();
    // No button is held, so the view sees a plain move and not a drag.
    QMouseEvent move(QEvent::MouseMove, point, view->mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack
    // and the view has handled it when this returns.
    QApplication::sendEvent(view, &move);
}

// An empty view draws nothing by design; a dashed outline shows the room it still takes.
class Footprint : public QWidget {
public:
    // The layout makes the view a child of this widget, which then owns it. The one-pixel margin
    // is where the outline goes, and the stretch takes up spare height below the view.
    explicit Footprint(QWidget* view) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->addWidget(view);
        layout->addStretch();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QPen pen(Theme::Neutral::borderStrong().resolved(), 1, Qt::DashLine);
        painter.setPen(pen);
        // Item 0 is the view because the constructor adds it before the stretch; anything inserted
        // ahead of it would get the outline instead.
        const QWidget* view = layout()->itemAt(0)->widget();
        // Half a pixel outwards puts the one-pixel pen exactly on the margin. A view at x = 1
        // gives an edge at 0.5, which covers 0 to 1, so the child does not paint over the line.
        painter.drawRect(QRectF(view->geometry()).adjusted(-0.5, -0.5, 0.5, 0.5));
    }
};

// Created on first use and kept until the program ends. Time adds up from scene to scene, so code
// here must rely on how far it advances the clock, not on an absolute time.
ManualMotionClock& sceneClock() {
    static ManualMotionClock clock;
    return clock;
}

// A control with room round it for the kit's focus ring, which stands outside it.
QWidget* withFocusRing(QWidget* control) {
    // The host is returned, not the control, so a prepare step must look the control up with
    // findChild.
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    // Rounded up because layout margins are whole pixels: a reach of 3.2 gives 4, where cutting it
    // to 3 would clip the ring.
    const int room = int(std::ceil(kit::FocusRingOverlay::reach({})));
    layout->setContentsMargins(room, room, room, room);
    layout->addWidget(control);
    new kit::FocusRingOverlay(host);
    return host;
}

QWidget* pickerIn(const QList<providers::LLMProviderKind>& providers, providers::LLMProviderKind selection,
                  bool enabled) {
    auto* picker = new GlassProviderPicker;
    // This is the picker's own three-argument update, not QWidget's repaint request. The selection
    // need not be in the list: one scene passes no providers at all.
    picker->update(providers, selection, enabled);
    return picker;
}

// The picker's menu as it drops from the control: the items the picker makes, drawn in place.
class ProviderMenuScene : public QWidget {
public:
    ProviderMenuScene() {
        using Kind = providers::LLMProviderKind;
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_picker = new GlassProviderPicker(this);
        m_picker->update({Kind::gemini, Kind::mimo, Kind::deepseek, Kind::custom}, Kind::deepseek, true);
        layout->addWidget(m_picker, 0, Qt::AlignLeft);
        // The menu is opened before it is read below, so that the copy takes the items as they
        // stand when the picker shows them.
        m_picker->showMenu();
        m_shown = new QMenu(this);
        // A QMenu is normally a popup window of its own. Plain widget flags turn it into an
        // ordinary child that the layout can place and that is drawn with this scene.
        m_shown->setWindowFlags(Qt::Widget);
        if (QMenu* menu = m_picker->menu()) {
            // addActions shares the same action objects and does not take ownership of them, so
            // the picker and its menu must stay alive while this copy is shown. The real popup is
            // then hidden, leaving only the copy in place.
            m_shown->addActions(menu->actions());
            menu->hide();
        }
        layout->addWidget(m_shown);
    }

private:
    GlassProviderPicker* m_picker;
    QMenu* m_shown;
};

// Covers heading levels one and three, bold and inline code; the Chinese sample below adds level
// two.
const QString kEditorText = QStringLiteral(
    "# Release notes\n"
    "The **new editor** keeps `Return` for sending and Shift+Return for a new line.\n"
    "### Known issues\n"
    "Pasting a **long** text sends it at once.");

// Holds the uncorrected wording of the first three entries in corrections(), with a blank line
// between its paragraphs.
const QString kScanningText = QStringLiteral(
    "Yesterday I go to the library for borrow some book about machine learning.\n\n"
    "The librarian recommand me a book.");

QWidget* scanning(const QString& text, double seconds) {
    auto* view = new ReticleScanningText(text, markdown::Typography::systemFont(13, QFont::Normal), Color::sand9(),
                                         Color::blue9(), MotionClock::Seconds(0.7));
    // The clock is attached while the view is being built, so the advance made later in prepare
    // reaches it.
    view->setMotionClock(&sceneClock());
    // The count is copied into the lambda, so each view starts its own walk at zero. With a bound
    // of 7 the draws give 3, 1, 6, 4, 2, 0, 5 and then repeat. The bound is a divisor and must not
    // be zero.
    int draws = 0;
    // A fixed walk, so the image is the same on every run.
    view->setRandomSource([draws](int bound) mutable { return (3 + 5 * draws++) % bound; });
    // Prepare receives only the widget and the state, so the time to advance travels on the widget
    // as a dynamic property. The name must match the one read in the scanning scene; a missing
    // property would read as 0 and leave the view at its start.
    view->setProperty("galleryAdvance", seconds);
    return view;
}

} // namespace

// The fields in each braces list must keep the order in which the scene type declares them, as
// designated initialisers require.
VONTEL_GALLERY_SCENES(widgets) {
    scenes.add({.name = QStringLiteral("corrections"),
                .variants = {QStringLiteral("rest"), QStringLiteral("hovered"), QStringLiteral("empty")},
                .build =
                    [](const SceneState& state) -> QWidget* {
                        auto* view = new SegmentedTextView;
                        // The view is left without content here, and the wrapper is returned in
                        // its place.
                        if (state.variant == QLatin1String("empty"))
                            return new Footprint(view);
                        view->setContent(kCorrectedText, corrections(state));
                        return view;
                    },
                .prepare =
                    [](QWidget* widget, const SceneState& state) {
                        // The cast holds because only the “empty” variant returns a wrapper; for
                        // “hovered” the widget is the view itself.
                        if (state.variant == QLatin1String("hovered"))
                            hoverChip(static_cast<SegmentedTextView*>(widget), corrections(state)[2]);
                    },
                .size = QSize(420, 150)});
    scenes.add({.name = QStringLiteral("corrections-narrow"),
                .build = [](const SceneState& state) -> QWidget* {
                    auto* view = new SegmentedTextView(kCorrectedText, corrections(state));
                    // The height is worked out for the same width that is then fixed, so the
                    // wrapped text has the height it asks for. Change both numbers together.
                    view->setFixedSize(200, view->heightForWidth(200));
                    return view;
                }});
    scenes.add({.name = QStringLiteral("correction-popover"),
                .variants = {QStringLiteral("short"), QStringLiteral("long")},
                .build = [](const SceneState& state) -> QWidget* {
                    const QList<Correction> all = corrections(state);
                    return new CorrectionPopover(state.variant == QLatin1String("short") ? all[0] : all[3]);
                },
                .allLanguages = true});
    scenes.add({.name = QStringLiteral("tool-selector"),
                .variants = {QStringLiteral("grammar"), QStringLiteral("translation"), QStringLiteral("sliding"),
                             QStringLiteral("focused")},
                .build =
                    [](const SceneState& state) -> QWidget* {
                        auto* selector = new GlassModeSelector;
                        selector->setMotionClock(&sceneClock());
                        if (state.variant == QLatin1String("translation"))
                            selector->setSelection(ToolPanelMode::translation);
                        if (state.variant == QLatin1String("focused"))
                            return withFocusRing(selector);
                        return selector;
                    },
                .prepare =
                    [](QWidget* widget, const SceneState& state) {
                        // Gives null for the “focused” variant, where the widget is the host round
                        // the selector; the search among its children then finds it.
                        auto* selector = qobject_cast<GlassModeSelector*>(widget);
                        if (!selector)
                            selector = widget->findChild<GlassModeSelector*>();
                        if (state.variant == QLatin1String("sliding")) {
                            // Caught in the middle of its spring.
                            platform::AppearanceValue::shared().setReduceMotion(false);
                            // Reduced motion is off only round this click, so that the change of
                            // selection is animated. The setting is shared, and it is put to true
                            // afterwards whatever it was before.
                            selector->segment(ToolPanelMode::translation)->click();
                            platform::AppearanceValue::shared().setReduceMotion(true);
                            // Must follow the click: time that passes before the spring starts
                            // would not move it.
                            sceneClock().advance(MotionClock::Seconds(0.06));
                        } else if (state.variant == QLatin1String("focused")) {
                            // Reached with Tab, not handed over with the window.
                            selector->clearFocus();
                            // Focus is dropped first because a widget that already has it gets no
                            // new focus event, and so no new reason for the focus.
                            focus(selector);
                        }
                    },
                .allLanguages = true});
    scenes.add({.name = QStringLiteral("provider-picker"),
                .variants = {QStringLiteral("rest"), QStringLiteral("hovered"), QStringLiteral("disabled"),
                             QStringLiteral("custom"), QStringLiteral("none-configured"), QStringLiteral("focused")},
                .build =
                    [](const SceneState& state) -> QWidget* {
                        using Kind = providers::LLMProviderKind;
                        const QList<Kind> all{Kind::gemini, Kind::deepseek, Kind::custom};
                        if (state.variant == QLatin1String("disabled"))
                            return pickerIn(all, Kind::deepseek, false);
                        if (state.variant == QLatin1String("custom"))
                            return pickerIn(all, Kind::custom, true);
                        // An empty list together with a selection that is not in it shows the
                        // picker with nothing to offer.
                        if (state.variant == QLatin1String("none-configured"))
                            return pickerIn({}, Kind::gemini, true);
                        if (state.variant == QLatin1String("focused"))
                            return withFocusRing(pickerIn(all, Kind::gemini, true));
                        // Serves both “rest” and “hovered”, which differ only in the prepare step.
                        return pickerIn(all, Kind::gemini, true);
                    },
                .prepare =
                    [](QWidget* widget, const SceneState& state) {
                        if (state.variant == QLatin1String("hovered"))
                            hover(widget);
                        else if (state.variant == QLatin1String("focused")) {
                            // Reached with Tab, not handed over with the window.
                            auto* picker = widget->findChild<GlassProviderPicker*>();
                            // The picker is found because this variant always wraps it; findChild
                            // looks at descendants only and would miss an unwrapped one.
                            picker->clearFocus();
                            focus(picker);
                        }
                    },
                .allLanguages = true});
    scenes.add({.name = QStringLiteral("provider-menu"),
                .build = [](const SceneState&) -> QWidget* { return new ProviderMenuScene; }});
    scenes.add({.name = QStringLiteral("quick-editor"),
                .variants = {QStringLiteral("empty"), QStringLiteral("styled"), QStringLiteral("chinese"),
                             QStringLiteral("scrolling")},
                .build =
                    [](const SceneState& state) -> QWidget* {
                        auto* editor = new QuickTranslationTextEditor;
                        if (state.variant == QLatin1String("styled"))
                            editor->setText(kEditorText);
                        else if (state.variant == QLatin1String("chinese"))
                            editor->setText(QStringLiteral("## 会议纪要\n请把 **周五的会议** 改到下午三点，并把 `agenda.md` 发给大家。"));
                        else if (state.variant == QLatin1String("scrolling"))
                            editor->setText(kEditorText + QLatin1Char('\n') + kEditorText + QLatin1Char('\n') + kEditorText);
                        // The “empty” variant matches no branch above and arrives here without
                        // text. “scrolling” holds three copies of a four-line text, twelve lines
                        // before any wrapping, in a scene 120 high.
                        return editor;
                    },
                .prepare = [](QWidget* widget, const SceneState&) { focus(widget); },
                .size = QSize(400, 120),
                .allLanguages = true});
    scenes.add({.name = QStringLiteral("scanning"),
                .variants = {QStringLiteral("start"), QStringLiteral("jumping"), QStringLiteral("moved"),
                             QStringLiteral("single-word"), QStringLiteral("empty")},
                .build =
                    [](const SceneState& state) -> QWidget* {
                        if (state.variant == QLatin1String("single-word"))
                            return scanning(QStringLiteral("Recommand"), 0);
                        if (state.variant == QLatin1String("empty"))
                            return new Footprint(scanning(QString(), 0));
                        // The times relate to the 0.7 seconds given to the view in scanning():
                        // 0.76 is just past it, and 1.3 is still short of twice that, 1.4. “start”
                        // stays at 0.
                        const double seconds = state.variant == QLatin1String("jumping") ? 0.76
                                               : state.variant == QLatin1String("moved") ? 1.3
                                                                                        : 0;
                        return scanning(kScanningText, seconds);
                    },
                .prepare =
                    [](QWidget* widget, const SceneState&) {
                        // Finds the view inside the wrapper of the “empty” variant. In the others
                        // the widget is the view itself, which findChild does not report, so null
                        // leads to the cast.
                        auto* view = widget->findChild<ReticleScanningText*>();
                        if (view == nullptr)
                            view = static_cast<ReticleScanningText*>(widget);
                        // Moves on from wherever earlier scenes left the shared clock, so only the
                        // difference counts for this view.
                        sceneClock().advance(MotionClock::Seconds(view->property("galleryAdvance").toDouble()));
                        view->update();
                    },
                .size = QSize(360, 110)});
}
