/*
 * Builds the tool panel's rows and keeps their texts, visibility and heights in step with AppState
 * and ToolPanelModel. Input goes out as calls on those two, and changes come back as signals that
 * refresh the looks through the show methods and the heights through updateLayout(). remeasure()
 * stores the result's natural height, updateLayout() turns it into row heights and reports a
 * changed total to the window, and a new width queues another measure. The rest steers the
 * keyboard: focusChain() gives the order, focusNextPrevChild() walks it and focusHome() catches a
 * focus whose control has gone.
 */
#include "panel/content/PopupView.h"

#include "panel/content/AnswerDocument.h"

#include "core/Localization.h"
#include "core/VontelLog.h"
#include "kit/style/FocusRingOverlay.h"
#include "markdown/style/Typography.h"
#include "panel/ToolPanelModel.h"
#include "panel/content/BlendedIcon.h"
#include "panel/content/BorderedButton.h"
#include "panel/content/PopupLayout.h"
#include "panel/content/PopupResultArea.h"
#include "panel/content/SubmitButton.h"
#include "panel/content/TokenFill.h"
#include "panel/content/TokenLabel.h"
#include "platform/Appearance.h"
#include "state/AppState.h"
#include "widgets/editor/QuickTranslationTextEditor.h"
#include "widgets/picker/GlassProviderPicker.h"
#include "widgets/selector/GlassModeSelector.h"
#include "widgets/theme/GhostButton.h"
#include "widgets/theme/Theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace vontel::panel {

namespace Theme = widgets::Theme;
using Phase = ToolPanelModel::TranslationPhase::State;
using Mode = ToolPanelModel::Mode;

namespace {

constexpr qreal kHeaderIconSize = 15;
constexpr qreal kIconStrokeWidth = 1.4;
constexpr int kTitleFontSize = 12;
constexpr int kFollowUpFontSize = 12;
constexpr int kFollowUpSpacing = 8;
constexpr qreal kEditorTintOpacity = 0.5;
constexpr qreal kReturnGlyphOpacity = 0.55;
constexpr qreal kEditorRingRadius = 6;
// Measures of one content that may go back to the height before the last: a change of content
// settles in one or two, so more means the content and the panel resize each other.
constexpr int kMaxBackAndForth = 4;

QFont textFont(int size, QFont::Weight weight = QFont::Normal) { return markdown::Typography::systemFont(size, weight); }

// The policy is compared as a bit mask: StrongFocus contains the TabFocus bit and passes,
// ClickFocus does not. A widget with a focus proxy is left out because its focus lands on the
// proxy, which would then be visited twice. isVisible() is also false under a hidden parent, so
// the controls of a hidden row drop out by themselves.
bool takesTabFocus(const QWidget* widget) {
    return widget->isVisible() && widget->isEnabled() && !widget->focusProxy() &&
           (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// The margins are horizontal only: the callers give their rows a fixed height, and the layout
// centres the controls in it.
QHBoxLayout* rowLayout(QWidget* row, int spacing) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(int(PopupLayout::kRowPadding), 0, int(PopupLayout::kRowPadding), 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// The rows are built before the signals are connected and before the first show calls, since those
// use the child pointers without a check. From here on m_context is the one to read: the parameter
// has been moved from.
PopupView::PopupView(AppState& appState, ToolPanelModel& model, PanelContentContext context, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_model(model), m_context(std::move(context)),
      m_clock(&widgets::MotionClock::system()), m_resultContentHeight(PopupLayout::kInitialResultContentHeight) {
    setObjectName(QStringLiteral("PopupView"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Paints nothing itself: growing with a streamed answer repaints what moved or changed inside,
    // not the whole panel once more before the panel itself grows and repaints it all.
    setAttribute(Qt::WA_StaticContents);
    // The height belongs to updateLayout() alone; a parent layout may stretch the view sideways
    // only.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(TokenFill::divider(this));
    layout->addWidget(buildEditorRow());
    layout->addWidget(TokenFill::divider(this));
    layout->addWidget(buildToolbar());
    m_resultDivider = TokenFill::divider(this);
    layout->addWidget(m_resultDivider);
    m_resultArea = new PopupResultArea(m_appState, m_model, m_context.translationHeaderHeight, [this] { openSettings(); },
                                       this);
    layout->addWidget(m_resultArea);
    m_followUpDivider = TokenFill::divider(this);
    layout->addWidget(m_followUpDivider);
    layout->addWidget(buildFollowUpRow());

    // Runs at once, unlike the measure after a resize, which is queued.
    connect(m_resultArea, &PopupResultArea::contentMayHaveChanged, this, &PopupView::remeasure);
    // These three decide both whether the controls are busy and which rows are present, so the
    // toolbar and the layout are refreshed together.
    for (auto signal : {&AppState::isLoadingChanged, &AppState::errorMessageChanged, &AppState::correctionResultChanged}) {
        connect(&m_appState, signal, this, [this] {
            showProviders();
            updateLayout();
        });
    }
    connect(&m_appState, &AppState::isPinnedChanged, this, [this] { showPinned(true); });
    connect(&m_appState, &AppState::isWideLayoutChanged, this, [this] { showWidth(true); });
    connect(&m_model, &ToolPanelModel::modeChanged, this, &PopupView::modeChanged);
    connect(&m_model, &ToolPanelModel::translationPhaseChanged, this, [this] {
        showProviders();
        updateLayout();
    });
    // Output appearing or going changes which rows stand there, not what the toolbar allows, so
    // the layout alone is refreshed.
    connect(&m_model, &ToolPanelModel::hasTranslationOutputChanged, this, &PopupView::updateLayout);
    // The toolbar has a fixed height, so a swap between the picker and the configure button needs
    // no new layout.
    connect(&m_model, &ToolPanelModel::configuredProvidersChanged, this, &PopupView::showProviders);
    connect(&m_model, &ToolPanelModel::selectedProviderChanged, this, &PopupView::showProviders);
    connect(&m_model, &ToolPanelModel::inputChanged, this, [this] { m_editor->setText(m_model.input()); });
    connect(&L10n::shared(), &L10n::changed, this, &PopupView::retranslate);
    connect(&platform::AppearanceValue::shared(), &platform::AppearanceValue::changed, this,
            &PopupView::applyFieldColours);
    // Made after the rows: Qt puts a later child above its earlier siblings, so the ring is drawn
    // over the controls.
    m_focusRing = new kit::FocusRingOverlay(this);
    // The signal arrives in the middle of a focus change or a deletion, so the answer to it is
    // queued and focusLost() looks again at what holds the focus by then. A window that loses
    // activation also reports a null `now`; focusLost() sorts that case out.
    m_focusLostWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now == nullptr && old != nullptr && isAncestorOf(old))
            QMetaObject::invokeMethod(this, &PopupView::focusLost, Qt::QueuedConnection);
    });

    // The first state is shown without animation. remeasure() comes last because it ends in
    // updateLayout(), which sets the first height and reports it.
    showPinned(false);
    showWidth(false);
    showMode(false);
    showProviders();
    retranslate();
    remeasure();
}

// Qt drops the connections of a context object in QObject's destructor, which runs after QWidget's
// has deleted the children, so this watch has to be cut by hand.
PopupView::~PopupView() {
    // Deleting the children hands the focus on: this view is half gone by then.
    disconnect(m_focusLostWatch);
}

// The returned factory may outlive the state, so it holds a QPointer and gives null once the state
// is gone. The model is looked up at each call, not when the factory is made, and a panel model of
// another type also gives null. The caller owns the view it gets.
PanelContentFactory PopupView::factory(AppState& appState) {
    const QPointer<AppState> state(&appState);
    return [state](const PanelContentContext& context) -> std::unique_ptr<QWidget> {
        if (!state)
            return nullptr;
        auto* model = qobject_cast<ToolPanelModel*>(&state->toolPanelModel());
        if (!model)
            return nullptr;
        return std::make_unique<PopupView>(*state, *model, context);
    };
}

// Null brings back the system clock. The pin and the width are shown again without animation, so
// both stand at the value of the current state after the change.
void PopupView::setMotionClock(widgets::MotionClock* clock) {
    m_clock = clock ? clock : &widgets::MotionClock::system();
    m_pinIcon->setMotionClock(m_clock);
    m_widthIcon->setMotionClock(m_clock);
    m_submitButton->setMotionClock(m_clock);
    m_selector->setMotionClock(m_clock);
    m_resultArea->setMotionClock(m_clock);
    showPinned(false);
    showWidth(false);
}

// The cap enters only in PopupLayout's arithmetic, not in the measure of the content, so the
// stored content height is reused and nothing is measured again.
void PopupView::setMaximumPanelHeight(double height) {
    if (height == m_context.maximumPanelHeight)
        return;
    m_context.maximumPanelHeight = height;
    updateLayout();
}

QWidget* PopupView::buildHeader() {
    auto* header = new QWidget(this);
    header->setFixedHeight(int(PopupLayout::kHeaderHeight));
    auto* layout = rowLayout(header, int(PopupLayout::kRowSpacing));

    // Starts without images; showPinned() supplies them before the constructor ends.
    m_pinIcon = new BlendedIcon(kHeaderIconSize, {});
    m_pinButton = new widgets::GhostButton(m_pinIcon, header);
    m_pinButton->setObjectName(QStringLiteral("pinButton"));
    // The click changes the state and nothing here. The icon follows through isPinnedChanged, so a
    // change made elsewhere looks the same.
    connect(m_pinButton, &QAbstractButton::clicked, this, [this] { m_appState.togglePin(); });
    layout->addWidget(m_pinButton->inFrame(PopupLayout::kIconButtonFrame));

    layout->addWidget(new TokenLabel(QString::fromLatin1(kProductName), textFont(kTitleFontSize, QFont::DemiBold),
                                     Theme::Neutral::textLow(), 1, header));
    layout->addStretch(1);

    // Both images are set once; showWidth() moves just the blend between them, 0 for the normal
    // width and 1 for the wide one.
    m_widthIcon = new BlendedIcon(
        kHeaderIconSize,
        BlendedIcon::vask(icons::VaskIcon::expandSimple, icons::VaskIconWeight::outline, kIconStrokeWidth,
                          Theme::Neutral::textLow()),
        BlendedIcon::vask(icons::VaskIcon::squizedSimple, icons::VaskIconWeight::outline, kIconStrokeWidth,
                          Theme::Neutral::textLow()));
    m_widthButton = new widgets::GhostButton(m_widthIcon, header);
    m_widthButton->setObjectName(QStringLiteral("widthButton"));
    connect(m_widthButton, &QAbstractButton::clicked, this, [this] { m_appState.toggleWideLayout(); });
    layout->addWidget(m_widthButton->inFrame(PopupLayout::kIconButtonFrame));
    return header;
}

QWidget* PopupView::buildEditorRow() {
    auto* row = new TokenFill([] { return Theme::Neutral::bgSubtle().resolved(); }, kEditorTintOpacity, this);
    row->setFixedHeight(int(PopupLayout::kEditorHeight));
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_editor = new widgets::QuickTranslationTextEditor(row);
    m_editor->setObjectName(QStringLiteral("editor"));
    // The editor fills its row: its ring stands inside it.
    kit::FocusRingOverlay::setOutline(m_editor, {.radius = kEditorRingRadius, .inside = true});
    // Filled before textEdited is connected, so the model does not get its own input back while
    // the view is built. Later changes of the model's input arrive through the connection made in
    // the constructor.
    m_editor->setText(m_model.input());
    layout->addWidget(m_editor);
    connect(m_editor, &widgets::QuickTranslationTextEditor::textEdited, this,
            [this](const QString& text) { m_model.setInput(text); });
    connect(m_editor, &widgets::QuickTranslationTextEditor::submitted, this, [this] { m_model.submit(); });
    return row;
}

QWidget* PopupView::buildToolbar() {
    auto* toolbar = new QWidget(this);
    toolbar->setFixedHeight(int(PopupLayout::kToolbarHeight));
    auto* layout = rowLayout(toolbar, int(PopupLayout::kRowSpacing));

    m_selector = new widgets::GlassModeSelector(toolbar);
    m_selector->setObjectName(QStringLiteral("modeSelector"));
    connect(m_selector, &widgets::GlassModeSelector::selectionChanged, this,
            [this](ToolPanelMode mode) { m_model.selectMode(mode); });
    layout->addWidget(m_selector);

    // The text comes from retranslate(), which the constructor calls. This button and the picker
    // share the place in the row: showProviders() shows one and hides the other.
    m_configureButton = new BorderedButton(QString(), toolbar);
    m_configureButton->setObjectName(QStringLiteral("configureServiceButton"));
    connect(m_configureButton, &QAbstractButton::clicked, this, &PopupView::openSettings);
    layout->addWidget(m_configureButton);

    m_picker = new widgets::GlassProviderPicker(toolbar);
    m_picker->setObjectName(QStringLiteral("providerPicker"));
    connect(m_picker, &widgets::GlassProviderPicker::selected, this,
            [this](providers::LLMProviderKind kind) { m_model.setSelectedProvider(kind); });
    layout->addWidget(m_picker);
    layout->addStretch(1);

    m_submitButton = new SubmitButton(toolbar);
    m_submitButton->setObjectName(QStringLiteral("submitButton"));
    connect(m_submitButton, &QAbstractButton::clicked, this, [this] { m_model.submit(); });
    layout->addWidget(m_submitButton);
    return toolbar;
}

QWidget* PopupView::buildFollowUpRow() {
    m_followUpRow = new TokenFill([] { return Theme::Neutral::bgSubtle().resolved(); }, 1, this);
    m_followUpRow->setFixedHeight(int(PopupLayout::kFollowUpHeight));
    auto* layout = rowLayout(m_followUpRow, kFollowUpSpacing);
    m_followUpField = new QLineEdit(m_followUpRow);
    m_followUpField->setObjectName(QStringLiteral("followUpField"));
    m_followUpField->setFrame(false);
    m_followUpField->setFont(textFont(kFollowUpFontSize));
    m_followUpField->setAttribute(Qt::WA_TranslucentBackground);
    connect(m_followUpField, &QLineEdit::returnPressed, this, &PopupView::submitContext);
    layout->addWidget(m_followUpField, 1);
    layout->addWidget(new TokenLabel(QString::fromUtf8(kReturnGlyph), textFont(kFollowUpFontSize, QFont::DemiBold),
                                     Theme::Neutral::textLow(), kReturnGlyphOpacity, m_followUpRow));
    // Needs the field to exist, so it stands here; the appearance signal calls it again later.
    applyFieldColours();
    return m_followUpRow;
}

// Walks the window's focus ring once and sorts the controls into one bucket for each layout item,
// then joins the buckets from top to bottom. The dividers have buckets too, which stay empty. With
// `including` set, that widget is kept even if Tab would skip it, so that a step can start from
// where the focus is.
QList<QWidget*> PopupView::focusChain(const QWidget* including) const {
    // Qt's chain follows the order in which the controls were made, and the result's controls are
    // made long after the follow-up field: the chain is taken row by row, in the rows' order.
    QList<QWidget*> rows;
    for (int i = 0; i < layout()->count(); ++i) {
        if (QWidget* row = layout()->itemAt(i)->widget())
            rows.append(row);
    }
    std::vector<QList<QWidget*>> byRow(size_t(rows.size()));
    QWidget* start = window();
    // Inside an answer, Tab goes round its own controls; outside, the answer is one stop.
    const QWidget* document = answerDocumentAround(including);
    // The chain is a ring over the whole window, so it ends when it comes back to the window
    // itself, and widgets outside this view are passed over.
    for (QWidget* widget = start->nextInFocusChain(); widget && widget != start; widget = widget->nextInFocusChain()) {
        if (!isAncestorOf(widget) || (widget != including && !takesTabFocus(widget)))
            continue;
        if (answerDocumentAround(widget) != document)
            continue;
        // A widget that stands in no row, such as the focus ring's overlay, finds no bucket and is
        // dropped.
        for (qsizetype row = 0; row < rows.size(); ++row) {
            if (rows[row] == widget || rows[row]->isAncestorOf(widget)) {
                byRow[size_t(row)].append(widget);
                break;
            }
        }
    }
    QList<QWidget*> chain;
    for (const QList<QWidget*>& row : byRow)
        chain += row;
    return chain;
}

QList<QWidget*> PopupView::focusOrder() const { return focusChain(nullptr); }

// Handles three cases: Ctrl+Tab moves the focus, Return steps into a focused answer and Escape
// steps back out to it. Other keys go on to QWidget, which passes them to the parent.
void PopupView::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Tab, which moves on from text views elsewhere on the desktop, arrives here from every
    // control that leaves it alone.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && (modifiers & Qt::ControlModifier) &&
        !(modifiers & (Qt::AltModifier | Qt::MetaModifier))) {
        // Backwards is either Key_Backtab or Tab with Shift, as the two ways in which Shift+Tab
        // can arrive. The event is accepted even when there is nowhere to go, so the parent does
        // not handle it as well.
        focusNextPrevChild(event->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
        event->accept();
        return;
    }
    QWidget* focused = QApplication::focusWidget();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier &&
        isAnswerDocument(focused) && isAncestorOf(focused)) {
        // Into the answer: its first control.
        for (QWidget* widget = focused->nextInFocusChain(); widget && widget != focused; widget = widget->nextInFocusChain()) {
            if (answerDocumentAround(widget) == focused && takesTabFocus(widget)) {
                showFocused(widget, Qt::TabFocusReason);
                break;
            }
        }
        event->accept();
        return;
    }
    // Taken only when the focus is on a control inside an answer. Elsewhere Escape goes on to the
    // parent.
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier && isAncestorOf(focused)) {
        if (QWidget* document = answerDocumentAround(focused)) {
            showFocused(document, Qt::OtherFocusReason);
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// The order of the loop matters: an inner scroll view moves the target within the outer one, so
// the outer can place it properly only afterwards. The vertical margin is the ring's reach,
// without which the ring could be cut off at the edge of the view.
void PopupView::showFocused(QWidget* target, Qt::FocusReason reason) {
    target->setFocus(reason);
    // Innermost first: the result's own scroll view, then the panel's.
    for (QWidget* widget = target->parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(widget))
            scroll->ensureWidgetVisible(target, 0, int(kit::FocusRingOverlay::reach(kit::FocusRingOverlay::outline(target))));
    }
}

// QWidget's own version hands the request up to the parent, so Tab from a child that leaves it
// alone ends here. Returning true tells Qt that the focus has been dealt with; false means there
// was no other control to go to.
bool PopupView::focusNextPrevChild(bool next) {
    QWidget* current = QApplication::focusWidget();
    if (current && isAncestorOf(current) && (!current->isVisible() || !current->isEnabled())) {
        // Qt hands the focus on from a control that is hidden or disabled, not the user.
        focusHome();
        return true;
    }
    // The focused control is passed in so that it is found in the list even if it takes no focus
    // from Tab, for example after a click. Otherwise the step would start again from an end of the
    // list.
    const QList<QWidget*> chain = focusChain(isAncestorOf(current) ? current : nullptr);
    const qsizetype count = chain.size();
    const qsizetype at = chain.indexOf(current);
    QWidget* target = nullptr;
    // The doubled modulo wraps in both directions. With five controls, next from index 4 gives 5 %
    // 5 = 0, and back from index 0 gives -1 % 5 = -1, then (-1 + 5) % 5 = 4. When the current
    // control is not in the list, `from` lies just outside it: next begins at 0 and back at the
    // last. An empty list skips the loop, so nothing is divided by zero.
    for (qsizetype step = 1; step <= count && !target; ++step) {
        const qsizetype from = at >= 0 ? at : (next ? -1 : count);
        QWidget* candidate = chain[((from + (next ? step : -step)) % count + count) % count];
        if (candidate != current)
            target = candidate;
    }
    if (!target)
        return false;
    showFocused(target, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// Runs queued. An inactive window has no focus widget either, and there the focus must be left
// alone; a focus that has landed somewhere in the meantime also stays.
void PopupView::focusLost() {
    // A control with the keyboard was deleted: nothing in the window has them now.
    if (window()->isActiveWindow() && !QApplication::focusWidget())
        focusHome();
}

void PopupView::focusHome() {
    // Where the keys are wanted once the control that had them has gone: the text to work on.
    const QList<QWidget*> order = focusOrder();
    // Without the editor in the order, the first control is taken; value(0) gives null for an
    // empty list, and then nothing happens.
    QWidget* target = order.contains(m_editor) ? m_editor : order.value(0);
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

// The colours are resolved to fixed values here, so a change of appearance has to run this again.
// The disabled group gets the same ones, since showProviders() disables the field while the state
// is loading.
void PopupView::applyFieldColours() {
    QPalette palette = m_followUpField->palette();
    const QColor text = Theme::Neutral::textHigh().resolved();
    // The placeholder is the field's only label: it keeps the contrast small text needs.
    const QColor placeholder = Theme::Neutral::textLow().resolved();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::transparent);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::PlaceholderText, placeholder);
    }
    m_followUpField->setPalette(palette);
}

// The weight and colour change at once and just the turn is animated, from -45 degrees when
// unpinned to 0 when pinned. The accessible name tells what a click will do, not the present
// state.
void PopupView::showPinned(bool animate) {
    const bool pinned = m_appState.isPinned();
    m_pinIcon->setImages(BlendedIcon::vask(icons::VaskIcon::pin,
                                           pinned ? icons::VaskIconWeight::fill : icons::VaskIconWeight::outline,
                                           kIconStrokeWidth, pinned ? Theme::Blue::solid() : Theme::Neutral::textLow()));
    const double turn = pinned ? 0 : kUnpinnedTurn;
    // The pin's spring runs under reduced motion too.
    if (animate)
        m_pinIcon->turn().springTo(turn, widgets::Spring(kPinSpringResponse, kPinSpringDampingFraction));
    else
        m_pinIcon->turn().jumpTo(turn);
    m_pinButton->setAccessibleName(pinned ? L(QStringLiteral("popup.unpin")) : L(QStringLiteral("popup.pin")));
}

void PopupView::showWidth(bool animate) {
    const bool wide = m_appState.isWideLayout();
    // Under reduced motion the icon jumps to its end value, which is the same one the animation
    // would reach.
    if (animate && !platform::AppearanceValue::reduceMotion())
        m_widthIcon->blend().easeTo(wide ? 1 : 0, kWidthIconTransition);
    else
        m_widthIcon->blend().jumpTo(wide ? 1 : 0);
    m_widthButton->setAccessibleName(wide ? L(QStringLiteral("popup.narrowLayout"))
                                          : L(QStringLiteral("popup.wideLayout")));
}

void PopupView::showMode(bool animate) {
    const bool translation = m_model.mode() == Mode::translation;
    m_selector->setSelection(m_model.mode());
    m_submitButton->setTitle(translation ? L(QStringLiteral("popup.actionTranslate"))
                                         : L(QStringLiteral("popup.actionGrammar")),
                             animate);
    m_followUpField->setPlaceholderText(translation ? L(QStringLiteral("popup.followUpTranslation"))
                                                    : L(QStringLiteral("popup.followUpGrammar")));
    // The placeholder is the field's only label, also once something is typed over it.
    m_followUpField->setAccessibleName(m_followUpField->placeholderText());
    nameWindow();
}

// Called again from showEvent(): a view built without a parent is its own window during
// construction, and the check then leaves the name unset.
void PopupView::nameWindow() {
    // A screen reader names the panel's window as the tool it shows.
    if (QWidget* panel = window(); panel != this)
        panel->setAccessibleName(m_model.mode() == Mode::translation ? L(QStringLiteral("tool.translation"))
                                                                     : L(QStringLiteral("tool.grammar")));
}

// `busy` covers both kinds of request, whichever tool is showing, so a second one cannot be
// submitted by the button while either runs. The follow-up field looks at the state's loading
// alone; during a translation its whole row is hidden by updateLayout().
void PopupView::showProviders() {
    const bool busy = m_appState.isLoading() || m_model.translationPhase().state() == Phase::translating;
    const bool none = m_model.configuredProviders().isEmpty();
    m_configureButton->setVisible(none);
    m_picker->setVisible(!none);
    m_picker->update(m_model.configuredProviders(), m_model.selectedProvider(), !busy);
    m_submitButton->setEnabled(!busy);
    m_followUpField->setEnabled(!m_appState.isLoading());
}

void PopupView::retranslate() {
    m_configureButton->setText(L(QStringLiteral("popup.configureService")));
    // The new text may need another width, which the toolbar's layout has to ask for again.
    m_configureButton->updateGeometry();
    m_picker->setAccessibleName(L(QStringLiteral("popup.aiService")));
    // These three set translated texts along with their looks, so they run again, without
    // animation because the state itself has not changed.
    showPinned(false);
    showWidth(false);
    showMode(false);
}

// Drops what belongs to the tool left behind: an unsent note, the floor of a running refinement
// and the measured height. The layout uses the initial height until the result area is measured
// again.
void PopupView::modeChanged() {
    m_followUpField->clear();
    m_refinementFloor.reset();
    m_resultContentHeight = PopupLayout::kInitialResultContentHeight;
    showMode(true);
    showProviders();
    updateLayout();
}

// Sends the trimmed note as a refinement in the current mode. A note of spaces alone is neither
// sent nor cleared.
void PopupView::submitContext() {
    const QString note = m_followUpField->text().trimmed();
    if (note.isEmpty())
        return;
    m_followUpField->clear();
    // Set before the request, because the request clears the old answer and the signals from that
    // may run updateLayout() before the call returns. With a panel 420 high and 200 left without
    // the answer, the floor keeps it at 420.
    m_refinementFloor = m_contentHeight;
    m_refinementAnswering = false;
    if (m_model.mode() == Mode::translation)
        m_model.refineTranslation(note);
    else
        m_appState.refineGrammar(note);
    // If nothing is being answered after the call, no later change would release the floor, so it
    // is released here.
    if (!isAnswering()) {
        m_refinementFloor.reset();
        updateLayout();
    }
}

void PopupView::openSettings() {
    // The panel goes first; it is deleted later, so this call finishes safely.
    m_appState.dismissPopup();
    m_appState.openSettings();
}

// Looks at the current mode's request alone, unlike `busy` in showProviders(), which counts both.
bool PopupView::isAnswering() const {
    return m_model.mode() == Mode::grammar ? m_appState.isLoading()
                                           : m_model.translationPhase().state() == Phase::translating;
}

// Decides whether the result row is present. A running or failed request is enough by itself; an
// idle or finished translation needs output to show, and a grammar check needs an error or a
// result.
bool PopupView::hasResultArea() const {
    if (m_model.mode() == Mode::grammar)
        return m_appState.isLoading() || m_appState.errorMessage() || m_appState.correctionResult();
    switch (m_model.translationPhase().state()) {
    case Phase::translating:
    case Phase::failed:
        return true;
    case Phase::idle:
    case Phase::finished:
        return m_model.hasTranslationOutput();
    }
    return false;
}

// A grammar result without corrections leaves nothing to follow up, so the field stays away. In
// translation the phase must be finished: output still arriving does not bring the field.
bool PopupView::canShowFollowUpInput() const {
    if (m_model.mode() == Mode::grammar) {
        return !m_appState.isLoading() && !m_appState.errorMessage() && m_appState.correctionResult() &&
               m_appState.correctionResult()->hasCorrections;
    }
    return m_model.translationPhase().state() == Phase::finished && m_model.hasTranslationOutput();
}

double PopupView::resultAreaHeight() const {
    return PopupLayout::resultAreaHeight(m_model.mode(), m_resultContentHeight, m_context.maximumPanelHeight,
                                         canShowFollowUpInput());
}

// Rounded up, as in updateLayout(): a height of 300.2 asks for 301 pixels, so the last row is not
// cut.
QSize PopupView::sizeHint() const {
    return {int(PopupLayout::kMinimumWidth), int(std::ceil(m_contentHeight))};
}

void PopupView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    nameWindow();
    // The configuration is refreshed at the first show only; the window's name above is set at
    // each one.
    if (m_hasAppeared)
        return;
    m_hasAppeared = true;
    m_model.refreshConfiguration();
}

void PopupView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Our own height is set by updateLayout(), which must not run inside a resize of ours: only
    // a new width asks for a measure, and that measure runs once the resize is over.
    if (event->size().width() != m_measuredWidth)
        scheduleRemeasure();
}

// Several resizes before the event loop runs again lead to one measure, at the width that holds by
// then. Qt drops the queued call if the view is deleted first.
void PopupView::scheduleRemeasure() {
    if (m_remeasureScheduled)
        return;
    m_remeasureScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the measure, so a resize caused by it can queue the next one.
            m_remeasureScheduled = false;
            remeasure();
        },
        Qt::QueuedConnection);
}

int PopupView::layoutWidth() const {
    // Until the panel is on screen its width is the state's panel width.
    return isVisible() ? width() : int(std::lround(m_appState.toolPanelWidth()));
}

// Takes the result's height at the present width and passes it on to updateLayout(). A measure of
// zero or less keeps the last height, so the area does not collapse while there is nothing to
// measure.
void PopupView::remeasure() {
    const int width = layoutWidth();
    const double measured = m_resultArea->measure(width);
    if (measured > 0 && measured != m_resultContentHeight) {
        // Counts returns to the height before the last at the same width. For 200, 240, 200, 240,
        // 200, 240 the third measure counts 1 and the sixth counts 4: that one is refused and the
        // height stays at 200. Returning without updateLayout() is what ends the loop, as no new
        // height is set that could cause another measure.
        if (width == m_measuredWidth && measured == m_previousResultContentHeight) {
            if (++m_backAndForth >= kMaxBackAndForth) {
                VontelLog::log(QStringLiteral("Panel: the result went back and forth between %1 and %2 points high "
                                              "as it was laid out; it stays at %2")
                                   .arg(measured)
                                   .arg(m_resultContentHeight));
                m_backAndForth = 0;
                return;
            }
        } else {
            // A height not seen just before, or another width, is real change, so the count starts
            // again.
            m_backAndForth = 0;
        }
        m_previousResultContentHeight = m_resultContentHeight;
        m_resultContentHeight = measured;
    } else {
        m_backAndForth = 0;
    }
    m_measuredWidth = width;
    updateLayout();
}

bool PopupView::hasHeightForWidth() const { return true; }

// Answers for a width that is only proposed, so it writes none of the view's members. Its sum has
// to match the one in updateLayout(), including the floor, or the height promised here would
// differ from the one set there.
int PopupView::heightForWidth(int width) const {
    const bool result = hasResultArea();
    const double measured = result ? m_resultArea->measure(width) : 0;
    const double content = measured > 0 ? measured : m_resultContentHeight;
    double height = PopupLayout::contentHeight(m_model.mode(), result, content, m_context.maximumPanelHeight,
                                               canShowFollowUpInput());
    if (m_refinementFloor)
        height = std::max(height, *m_refinementFloor);
    return int(std::ceil(height));
}

// Shows or hides the result and follow-up rows, sets the result area's height and then the view's
// own. It works from the stored content height and does not measure, so it can run on any change
// of state.
void PopupView::updateLayout() {
    const bool result = hasResultArea();
    const bool followUp = canShowFollowUpInput();
    m_resultDivider->setVisible(result);
    m_resultArea->setVisible(result);
    m_followUpDivider->setVisible(followUp);
    m_followUpRow->setVisible(followUp);
    // The request clears the old answer before its own starts: the floor holds from the start of
    // the answer to its end.
    if (m_refinementFloor) {
        if (isAnswering())
            m_refinementAnswering = true;
        else if (m_refinementAnswering)
            m_refinementFloor.reset();
    }
    double area = resultAreaHeight();
    double height = PopupLayout::contentHeight(m_model.mode(), result, m_resultContentHeight,
                                               m_context.maximumPanelHeight, followUp);
    // With a floor of 420, a natural height of 300 and an area of 150, the area grows by 120 to
    // 270 and the panel stays at 420. Content taller than the floor is not held back.
    if (m_refinementFloor && height < *m_refinementFloor) {
        // The result area takes the room; between two answers, with no area, it stays blank.
        if (result)
            area += *m_refinementFloor - height;
        height = *m_refinementFloor;
    }
    if (result)
        m_resultArea->setFixedHeight(int(std::lround(area)));
    // The area's height is already set at this point: the rows can share the room differently
    // while the total stays the same, and then the window need not hear of it.
    if (height == m_contentHeight)
        return;
    // Stored before the resize, so sizeHint() already gives the new height when the layout asks
    // for it.
    m_contentHeight = height;
    // The resize this causes only schedules a measure when the width changed too: nothing here
    // runs again before this returns.
    setFixedHeight(int(std::ceil(height)));
    // The window gets the exact height, while the view itself is rounded up to whole pixels. The
    // callback may be empty, and a height of zero is not reported.
    if (height > 0 && m_context.onContentHeightChange)
        m_context.onContentHeightChange(height);
}

} // namespace vontel::panel
