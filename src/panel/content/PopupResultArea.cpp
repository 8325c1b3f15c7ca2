/*
 * Shows the outcome of a grammar check or a translation, one page per mode, and speaks it to
 * screen readers. Changes in the application state, the panel model or the language lead to
 * refresh(), which rebuilds the grammar page from nothing but keeps the translation's answer
 * widgets once made, since the answer streams into them. Whatever may alter the height goes
 * through scheduleMeasure(), which emits one queued signal for a burst of changes; measure() then
 * gives the height wanted at a given width, whatever size the area has now.
 */
#include "panel/content/PopupResultArea.h"

#include "panel/content/AnswerDocument.h"

#include "core/Localization.h"
#include "kit/accessibility/Announcement.h"
#include "kit/style/FocusRingOverlay.h"
#include "markdown/style/Typography.h"
#include "markdown/ui/StreamedMarkdownController.h"
#include "markdown/ui/StreamedMarkdownView.h"
#include "markdown/ui/layout/StackLayout.h"
#include "panel/ToolPanelModel.h"
#include "panel/content/BlendedIcon.h"
#include "panel/content/ErrorView.h"
#include "panel/content/PopupLayout.h"
#include "panel/content/ProgressSpinner.h"
#include "panel/content/SpacedText.h"
#include "panel/content/SteadyScrollBar.h"
#include "panel/content/TokenFill.h"
#include "panel/content/TokenLabel.h"
#include "platform/Appearance.h"
#include "state/AppState.h"
#include "widgets/corrections/CorrectionPopover.h"
#include "widgets/corrections/SegmentedTextView.h"
#include "widgets/scanning/ReticleScanningText.h"
#include "widgets/theme/GhostButton.h"
#include "widgets/theme/LayeredShadowModifier.h"
#include "widgets/theme/PhIcon.h"
#include "widgets/theme/Theme.h"
#include "widgets/translation/StreamingTranslationMarkdownView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vontel::panel {

using widgets::Color;
namespace Theme = widgets::Theme;
using Phase = ToolPanelModel::TranslationPhase::State;

namespace {

constexpr int kSectionSpacing = 10;
constexpr int kHeaderSpacing = 8;
constexpr int kTitleFontSize = 12;
constexpr int kBodyFontSize = 12;
constexpr int kScanningFontSize = 13;
constexpr int kScanningPadding = 8;
constexpr int kTranslationRowSpacing = 10;
constexpr int kTranslationRowLeading = 4;
constexpr qreal kTranslationBarWidth = 2.5;
constexpr qreal kTranslationBarRadius = 1;
constexpr qreal kCopyIconSize = 15;
constexpr qreal kCheckIconSize = 14;
constexpr qreal kIconStrokeWidth = 1.4;
constexpr int kReplaceSpacing = 3;
constexpr int kReplaceFontSize = 11;
constexpr int kCardPadding = 12;
constexpr int kCardSpacing = 8;
constexpr int kCardTitleSpacing = 4;
constexpr qreal kCardCornerRadius = 8;
constexpr qreal kTipOpacity = 0.85;
constexpr qreal kTipLineSpacing = 2;
constexpr int kPerfectPadding = 16;
constexpr int kPerfectSpacing = 6;
constexpr qreal kPerfectIconSize = 28;
constexpr int kPerfectTitleFontSize = 14;
constexpr int kProgressPadding = 18;
constexpr int kProgressSpacing = 10;
constexpr int kProgressFontSize = 11;

constexpr const char* kScrollBarStyle =
    "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 2px 2px 0; }"
    "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 140); border-radius: 3px; min-height: 24px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }";

QFont textFont(int size, QFont::Weight weight = QFont::Normal) { return markdown::Typography::systemFont(size, weight); }

// Wrapping content answers for the width given; content without height-for-width falls back to its
// hint, whatever the width.
int heightFor(const QWidget* widget, int width) {
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

// A scroll view that shows the panel's background and a slim bar when its content is taller. The
// content takes the view's width and its height for that width: Qt's own fitting would take the
// content's minimum height, which wrapping text computes for its narrowest width. Whether the bar
// shows is decided from the content's height at the whole width, never from the bar's current
// state: the bar's room only ever makes the content taller, so the decision holds once made.
class FittingScrollArea final : public QScrollArea {
public:
    // Takes over the content, as setWidget() makes it a child of the viewport. Automatic resizing
    // is turned off because fit() sets the content's size, and the content is watched for layout
    // requests because its own growth does not resize this view.
    FittingScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(false);
        // Tab goes to the controls inside; a click still lets the keys scroll it.
        setFocusPolicy(Qt::ClickFocus);
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        // Paint nothing themselves: growing repaints only what moved or changed inside.
        setAttribute(Qt::WA_StaticContents);
        viewport()->setAttribute(Qt::WA_StaticContents);
        setWidget(content);
        content->setAutoFillBackground(false);
        content->installEventFilter(this);
        setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical));
        verticalScrollBar()->setStyleSheet(QString::fromLatin1(kScrollBarStyle));
        fit();
    }

protected:
    // The keys that page through a text scroll it, whether it has the keyboard or what inside it
    // has passed them on (a correction chip, a code block's Copy); at either end they do nothing
    // else, so the focus stays where it is.
    void keyPressEvent(QKeyEvent* event) override {
        QScrollBar* bar = verticalScrollBar();
        // The keypad flag is masked out, so the same keys on the keypad scroll too. With Shift,
        // Ctrl or another modifier the key is left to the base class.
        if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            QScrollArea::keyPressEvent(event);
            return;
        }
        switch (event->key()) {
        case Qt::Key_Up: bar->setValue(bar->value() - bar->singleStep()); break;
        case Qt::Key_Down: bar->setValue(bar->value() + bar->singleStep()); break;
        case Qt::Key_PageUp: bar->setValue(bar->value() - bar->pageStep()); break;
        case Qt::Key_PageDown: bar->setValue(bar->value() + bar->pageStep()); break;
        case Qt::Key_Home: bar->setValue(bar->minimum()); break;
        case Qt::Key_End: bar->setValue(bar->maximum()); break;
        default: QScrollArea::keyPressEvent(event); return;
        }
        event->accept();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Queued, so the content is measured after it has handled the request rather than in the
        // middle of it. The event itself goes on to the content as usual.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            QMetaObject::invokeMethod(this, [this] { fit(); }, Qt::QueuedConnection);
        return QScrollArea::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        fit();
    }

private:
    // Sizes the content in up to two passes. In a room 400 wide and 200 high, content 180 high at
    // width 400 fits and gets no bar. Content 230 high there gets the bar, and with a bar 10 wide
    // it is measured again at 390 and given that size.
    void fit() {
        QWidget* content = widget();
        if (!content)
            return;
        const QRect room = contentsRect();
        int width = room.width();
        int height = heightFor(content, width);
        const bool scrolls = height > room.height();
        if (scrolls) {
            // Kept at 1 or more, because a view not yet laid out can be narrower than its bar.
            width = std::max(1, width - verticalScrollBar()->sizeHint().width());
            height = heightFor(content, width);
        }
        setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        const QSize size(width, height);
        // An unchanged size is left alone, so a layout request that altered nothing does not lead
        // to another resize.
        if (content->size() != size)
            content->resize(size);
    }
};

QScrollArea* scrollView(QWidget* content, QWidget* parent) { return new FittingScrollArea(content, parent); }

// To a screen reader the answer that takes the keyboard is a document, named by its title and,
// while it holds controls of its own (a table's, a code block's Copy), described by how to reach
// them.
class AnswerAccessible final : public QAccessibleWidget {
public:
    explicit AnswerAccessible(QWidget* area) : QAccessibleWidget(area, QAccessible::Document) {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Description)
            return QAccessibleWidget::text(t);
        // Looked up at each request, because a streamed answer can gain or lose controls while the
        // same accessible object lives on. Hidden and disabled controls do not count, as Tab could
        // not reach them.
        const QList<QWidget*> inside = widget()->findChildren<QWidget*>();
        const bool holdsControls = std::any_of(inside.begin(), inside.end(), [](const QWidget* each) {
            return (each->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && each->isVisible() && each->isEnabled();
        });
        return holdsControls ? L(QStringLiteral("popup.answerControls")) : QString();
    }
};

// Qt offers this factory other objects too, and null passes them on to the next one. The grammar
// page's scroll view has the same class but keeps its click-only focus, so the Tab test leaves it
// with the ordinary interface.
QAccessibleInterface* answerAccessible(const QString&, QObject* object) {
    auto* area = dynamic_cast<FittingScrollArea*>(object);
    if (area && area->focusPolicy() & Qt::TabFocus)
        return new AnswerAccessible(area);
    return nullptr;
}

// What the answer's scroll view holds. The view sets its size and asks for its size hint at every
// resize only to throw it away: the hint is the height at the width it has, never the answer laid
// out again at its natural width.
class AnswerHost final : public QWidget {
public:
    QSize sizeHint() const override { return {width(), heightForWidth(width())}; }
};

// Keeps the place of the scan in the result's column and puts the scan there with its words where
// the result's text will stand once the check ends, 8 points below the top. The room the scan keeps
// round its words for the reticle hangs out into the result area's padding: the scan is a sibling
// of this placeholder, not its child, so that room is not cut off at the column's edge.
class ScanningHolder final : public QWidget {
public:
    // The scan becomes a child of the holder's parent, so the layout never places it and place()
    // must. Changing a widget's parent hides it, hence the explicit show().
    ScanningHolder(widgets::ReticleScanningText* scanning, QWidget* parent) : QWidget(parent), m_scanning(scanning) {
        scanning->setParent(parent);
        scanning->show();
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Being a sibling, the scan would outlive the holder when the column is cleared. If the shared
    // parent deleted it first, the guarded pointer is null and nothing is deleted twice.
    ~ScanningHolder() override { delete m_scanning.data(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Asks the scan at its wider size, takes its margins off and adds the padding. With
        // margins of 10 and 6, a width of 100 asks the scan at 120; an answer of 32 means words 20
        // high, and the holder takes 20 + 16 = 36.
        return m_scanning->heightForWidth(width + 2 * marginX()) - 2 * marginY() + 2 * kScanningPadding;
    }
    QSize sizeHint() const override {
        const int width = m_scanning->sizeHint().width() - 2 * marginX();
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return {0, heightForWidth(0)}; }

protected:
    // The scan's geometry is in the parent's coordinates, so it must follow a move of the holder
    // as well as a resize.
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        place();
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        place();
    }

private:
    static int marginX() { return int(std::ceil(widgets::ReticleScanningText::kMarginX)); }
    static int marginY() { return int(std::ceil(widgets::ReticleScanningText::kMarginY)); }

    // Shifts the scan out by its margins so that its words, not its edges, line up with the
    // holder: the left of the words falls at x() and their top at y() plus the padding.
    void place() {
        if (!m_scanning)
            return;
        const int width = this->width() + 2 * marginX();
        m_scanning->setGeometry(x() - marginX(), y() + kScanningPadding - marginY(), width,
                                m_scanning->heightForWidth(width));
    }

    QPointer<widgets::ReticleScanningText> m_scanning;
};

// The tip's card: a warm rounded fill under a layered shadow.
class TipCard final : public QWidget {
public:
    explicit TipCard(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TranslucentBackground);
        // The widget owns the effect once it is set, so it goes with the card.
        setGraphicsEffect(new widgets::LayeredShadowModifier(Theme::Shadow::cardLight(), Theme::Shadow::cardDark(), this));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), kCardCornerRadius, kCardCornerRadius);
        painter.fillPath(card, Theme::Amber::bgSubtle().resolved());
    }
};

} // namespace

PopupResultArea::PopupResultArea(AppState& appState, ToolPanelModel& model, double translationHeaderHeight,
                                 std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_model(model), m_translationHeaderHeight(translationHeaderHeight),
      m_openSettings(std::move(openSettings)), m_clock(&widgets::MotionClock::system()) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The area and its pages paint nothing themselves: as an answer makes them taller, only what
    // moved or changed inside is repainted, not the whole area once more before the panel grows.
    setAttribute(Qt::WA_StaticContents);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    // Made without a parent, since the scroll view below takes it over.
    m_grammarContent = new QWidget;
    m_grammarContent->setObjectName(QStringLiteral("grammarResult"));
    m_grammarLayout = new QVBoxLayout(m_grammarContent);
    m_grammarLayout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_grammarLayout->setSpacing(kGrammarSpacing);
    // A layout request in the content is the sign that its height may have changed, which
    // eventFilter() turns into a new measurement.
    m_grammarContent->installEventFilter(this);
    m_grammarScroll = scrollView(m_grammarContent, this);
    m_layout->addWidget(m_grammarScroll);

    m_translationPage = new QWidget(this);
    m_translationPage->setObjectName(QStringLiteral("translationResult"));
    m_translationPage->setAttribute(Qt::WA_StaticContents);
    m_translationLayout = new QVBoxLayout(m_translationPage);
    m_translationLayout->setContentsMargins(0, 0, 0, 0);
    m_translationLayout->setSpacing(0);
    m_layout->addWidget(m_translationPage);

    connect(&m_appState, &AppState::isLoadingChanged, this, &PopupResultArea::refresh);
    connect(&m_appState, &AppState::errorMessageChanged, this, &PopupResultArea::refresh);
    connect(&m_appState, &AppState::correctionResultChanged, this, &PopupResultArea::refresh);
    connect(&m_model, &ToolPanelModel::modeChanged, this, &PopupResultArea::refresh);
    connect(&m_model, &ToolPanelModel::translationPhaseChanged, this, &PopupResultArea::refresh);
    connect(&m_model, &ToolPanelModel::hasTranslationOutputChanged, this, &PopupResultArea::refresh);
    connect(&m_model, &ToolPanelModel::configuredProvidersChanged, this, &PopupResultArea::refresh);
    // Typing during a check changes only the scan's words; a full refresh would throw the scan
    // away and start it again at each key.
    connect(&m_model, &ToolPanelModel::inputChanged, this, [this] {
        if (m_scanning)
            m_scanning->setText(m_model.input());
    });
    connect(&L10n::shared(), &L10n::changed, this, &PopupResultArea::refresh);
    // Connected after refresh() to the same signals, and slots run in the order of connection, so
    // the widgets already show an outcome when it is spoken.
    connect(&m_appState, &AppState::correctionResultChanged, this, &PopupResultArea::announceGrammar);
    connect(&m_appState, &AppState::isLoadingChanged, this, &PopupResultArea::announceGrammar);
    connect(&m_appState, &AppState::errorMessageChanged, this, &PopupResultArea::announceGrammar);
    connect(&m_model, &ToolPanelModel::translationPhaseChanged, this, &PopupResultArea::announceTranslation);
    // An answer already on screen follows the setting too; one made later reads it when it is
    // created.
    connect(&platform::AppearanceValue::shared(), &platform::AppearanceValue::reduceMotionChanged, this,
            [this](bool reduce) {
                if (m_markdown)
                    m_markdown->setAnimatesText(!reduce);
            });
    // Shows the state as it stands already, since the signals above report only later changes.
    refresh();
}

PopupResultArea::~PopupResultArea() = default;

// The refresh rebuilds the current mode's short-lived widgets on the new clock. The translation's
// copy icon survives refreshes, so it has to be told separately. Null goes back to the system
// clock.
void PopupResultArea::setMotionClock(widgets::MotionClock* clock) {
    m_clock = clock ? clock : &widgets::MotionClock::system();
    refresh();
    if (m_translationCopyIcon)
        m_translationCopyIcon->setMotionClock(m_clock);
}

// Brings only the current mode's page up to date. The hidden page may hold stale widgets
// meanwhile, which does no harm because a change of mode comes through here as well. Names and
// texts are set again each time so that they follow the interface language.
void PopupResultArea::refresh() {
    const bool grammar = m_model.mode() == ToolPanelModel::Mode::grammar;
    m_grammarScroll->setVisible(grammar);
    m_grammarScroll->setAccessibleName(L(QStringLiteral("popup.grammarResult")));
    m_translationPage->setVisible(!grammar);
    if (grammar)
        refreshGrammar();
    else
        refreshTranslation();
    scheduleMeasure();
}

// The last message is forgotten when a new check or translation starts, so the same result reached
// by a second run is spoken again.
void PopupResultArea::announce(const QString& message) {
    // The same outcome reported by more than one change is said once.
    if (message == m_spoken)
        return;
    m_spoken = message;
    kit::announce(this, message);
}

// Tests loading, then error, then result, in the same order as refreshGrammar(), so what is spoken
// matches what is shown. With none of them present nothing is said.
void PopupResultArea::announceGrammar() {
    if (m_model.mode() != ToolPanelModel::Mode::grammar)
        return;
    if (m_appState.isLoading()) {
        m_spoken.clear();
    } else if (const std::optional<QString>& message = m_appState.errorMessage()) {
        announce(*message);
    } else if (const std::optional<CorrectionResult>& result = m_appState.correctionResult()) {
        announce(L(QStringLiteral("popup.spokenResult"), L(QStringLiteral("popup.grammarResult")),
                   result->hasCorrections ? result->correctedText : L(QStringLiteral("popup.noIssues"))));
    }
}

void PopupResultArea::announceTranslation() {
    if (m_model.mode() != ToolPanelModel::Mode::translation)
        return;
    const ToolPanelModel::TranslationPhase& phase = m_model.translationPhase();
    if (phase.state() == Phase::translating) {
        m_spoken.clear();
    } else if (phase.state() == Phase::failed) {
        announce(phase.message());
    } else if (phase.state() == Phase::finished) {
        // The answer's opening words: enough to know it came, the rest is read in the answer.
        constexpr qsizetype kOpening = 120;
        QString opening;
        // Looks for the first line that still has words once its markup is gone: "## **Hello**
        // world" becomes "Hello world". Table rows and code fences are passed over, as they make
        // poor opening words.
        for (const QString& line : m_model.translationOutput().split(QLatin1Char('\n'))) {
            static const QRegularExpression markup(QStringLiteral("^[#>*+\\-\\s]+|[*_`]"));
            opening = QString(line).remove(markup).simplified();
            if (!opening.isEmpty() && !line.trimmed().startsWith(QLatin1Char('|')) &&
                !line.trimmed().startsWith(QLatin1String("```")))
                break;
            // Drops the text of a line passed over, so an answer made only of such lines ends with
            // an empty opening rather than the last table row.
            opening.clear();
        }
        // An opening of 130 characters is cut to 120 and given an ellipsis; one of exactly 120
        // stays whole.
        if (opening.size() > kOpening)
            opening = opening.left(kOpening) + QChar(0x2026);
        announce(L(QStringLiteral("popup.spokenResult"), L(QStringLiteral("popup.translation")), opening));
    }
}

// Empties the column for the next build. The scan's pointer is dropped first because deleting its
// holder deletes the scan. takeAt() hands over the layout item but not its widget, so both are
// deleted here; a stretch has no widget, and deleting null does nothing.
void PopupResultArea::clearGrammar() {
    m_scanning = nullptr;
    while (QLayoutItem* item = m_grammarLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// Builds the column anew for one state: the scan while loading, else the error, else the result.
// When none applies only the stretch is left and the page is blank. A result hidden by loading or
// an error comes back when that state ends, if the application state still holds it.
void PopupResultArea::refreshGrammar() {
    clearGrammar();
    if (m_appState.isLoading()) {
        // Read while the check runs, the text keeps the contrast small text needs (sand9 would not).
        m_scanning = new widgets::ReticleScanningText(m_model.input(), textFont(kScanningFontSize),
                                                      Theme::Neutral::textLow(), Color::blue9(), kScanInterval);
        m_scanning->setMotionClock(m_clock);
        // The holder goes into the layout in the scan's place and moves the scan to the column.
        m_grammarLayout->addWidget(new ScanningHolder(m_scanning, m_grammarContent));
    } else if (const std::optional<QString>& message = m_appState.errorMessage()) {
        auto* error = new ErrorView(*message, retryTitle(), [this] { grammarRetry(); }, m_grammarContent);
        error->setObjectName(QStringLiteral("grammarError"));
        m_grammarLayout->addWidget(error);
    } else if (const std::optional<CorrectionResult>& result = m_appState.correctionResult()) {
        if (result->hasCorrections) {
            m_grammarLayout->addWidget(correctedSection());
            if (result->tip && !result->tip->isEmpty())
                m_grammarLayout->addWidget(analysisSection(*result->tip));
        } else {
            m_grammarLayout->addWidget(perfectView());
        }
    }
    // Takes up spare height, so short content stays at the top instead of being spread out.
    m_grammarLayout->addStretch(1);
}

// Must be called only while a correction result is present, since it reads the optional without a
// test; refreshGrammar() makes sure of that.
QWidget* PopupResultArea::correctedSection() {
    const CorrectionResult& result = *m_appState.correctionResult();
    auto* section = new QWidget(m_grammarContent);
    section->setObjectName(QStringLiteral("correctedSection"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSectionSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(kHeaderSpacing);
    header->addWidget(new TokenLabel(L(QStringLiteral("popup.corrected")), textFont(kTitleFontSize, QFont::DemiBold),
                                     Theme::Green::textLow(), 1, section));
    header->addStretch(1);
    BlendedIcon* icon = nullptr;
    // The flag is passed in so that a rebuild during the feedback starts with the check mark still
    // showing. The click handler reads the icon member when it runs, by which time it has been set
    // below.
    auto* copy = copyButton(icon, m_grammarCopied, [this] {
        m_appState.copyCorrectedText();
        showCopyFeedback(m_grammarCopied, m_grammarCopyFeedbackID, m_grammarCopyIcon);
    });
    copy->setObjectName(QStringLiteral("copyCorrectedText"));
    copy->setAccessibleName(L(QStringLiteral("popup.copyCorrectedText")));
    m_grammarCopyIcon = icon;
    header->addWidget(copy->inFrame(PopupLayout::kIconButtonFrame));
    // Reads the result at the click instead of keeping the reference above, which would be tied to
    // the result as it was when the section was built.
    auto* replace = replaceButton([this] {
        if (const std::optional<CorrectionResult>& current = m_appState.correctionResult())
            m_appState.replaceSelection(current->correctedText);
    });
    replace->setObjectName(QStringLiteral("replaceCorrectedText"));
    header->addWidget(replace);
    layout->addLayout(header);

    auto* text = new widgets::SegmentedTextView(result.correctedText, result.corrections, section);
    text->setMotionClock(m_clock);
    layout->addWidget(text);

    // The translation is optional, and an empty one is treated like none, so no lone bar is drawn.
    if (result.translation && !result.translation->isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(kTranslationRowLeading, 0, 0, 0);
        row->setSpacing(kTranslationRowSpacing);
        auto* bar = new TokenFill([] { return Theme::Neutral::borderStrong().resolved(); }, 1, section);
        bar->setBar(kTranslationBarWidth, kTranslationBarRadius);
        row->addWidget(bar);
        auto* translation =
            new SpacedText(*result.translation, textFont(kBodyFontSize), Theme::Neutral::textLow(), 1, 0, section);
        translation->setObjectName(QStringLiteral("resultTranslation"));
        // The stretch gives the text the width left by the bar, and the top alignment keeps its
        // first line level with the bar's top.
        row->addWidget(translation, 1, Qt::AlignTop);
        layout->addLayout(row);
    }
    return section;
}

QWidget* PopupResultArea::analysisSection(const QString& tip) {
    auto* card = new TipCard(m_grammarContent);
    card->setObjectName(QStringLiteral("tipCard"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    layout->setSpacing(kCardSpacing);
    auto* title = new QHBoxLayout;
    title->setSpacing(kCardTitleSpacing);
    auto* wave = new widgets::PhIcon(QStringLiteral("hand-waving-fill"), kCheckIconSize, card);
    wave->setForeground(Theme::Amber::textLow());
    title->addWidget(wave);
    title->addWidget(new TokenLabel(L(QStringLiteral("popup.goodToKnow")), textFont(kTitleFontSize, QFont::DemiBold),
                                    Theme::Amber::textLow(), 1, card));
    title->addStretch(1);
    layout->addLayout(title);
    auto* text = new SpacedText(tip, textFont(kBodyFontSize), Theme::Neutral::textHigh(), kTipOpacity, kTipLineSpacing, card);
    text->setObjectName(QStringLiteral("tipText"));
    layout->addWidget(text);
    return card;
}

QWidget* PopupResultArea::perfectView() {
    auto* view = new QWidget(m_grammarContent);
    view->setObjectName(QStringLiteral("perfectView"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, kPerfectPadding, 0, kPerfectPadding);
    layout->setSpacing(kPerfectSpacing);
    auto* check = new widgets::PhIcon(QStringLiteral("check-circle-fill"), kPerfectIconSize, view);
    check->setForeground(Theme::Green::solid());
    layout->addWidget(check, 0, Qt::AlignHCenter);
    layout->addWidget(new TokenLabel(L(QStringLiteral("popup.looksGreat")), textFont(kPerfectTitleFontSize, QFont::Medium),
                                     Theme::Neutral::textHigh(), 1, view),
                      0, Qt::AlignHCenter);
    layout->addWidget(
        new TokenLabel(L(QStringLiteral("popup.noIssues")), textFont(kBodyFontSize), Theme::Neutral::textLow(), 1, view), 0,
        Qt::AlignHCenter);
    return view;
}

// The status page and the failure note are made again at each call, while the answer's widgets are
// made once and then only shown or hidden. The answer therefore keeps its scroll position and the
// text rendered so far as phases change.
void PopupResultArea::refreshTranslation() {
    delete m_translationStatus;
    // Cleared at once because measure() takes a status that is not null as the page's whole
    // content.
    m_translationStatus = nullptr;
    delete m_translationFailure;
    m_translationFailure = nullptr;
    const bool failed = m_model.translationPhase().state() == Phase::failed;
    // An answer cut off keeps what arrived, with the error beneath it; a reply of nothing but
    // white space has nothing to keep.
    const bool showsOutput =
        m_model.hasTranslationOutput() && !(failed && m_model.translationOutput().trimmed().isEmpty());
    if (showsOutput) {
        ensureTranslationOutput();
        refreshTranslationHeader();
        if (failed) {
            // No vertical padding here, as the note sits right under the answer; the full-page
            // error gets the normal padding.
            m_translationFailure = translationError(m_translationOutput, 0);
            m_translationOutput->layout()->addWidget(m_translationFailure);
        }
    } else {
        // Null when there is nothing to report, so the page stays empty. Otherwise the status goes
        // in at the front, ahead of an answer left hidden from an earlier translation.
        m_translationStatus = translationStatus();
        if (m_translationStatus) {
            m_translationStatus->installEventFilter(this);
            m_translationLayout->insertWidget(0, m_translationStatus);
        }
    }
    if (m_translationOutput)
        m_translationOutput->setVisible(showsOutput);
}

// Gives a page for the two phases that can stand without an answer, failed and translating, and
// null for the others. The caller places the widget and deletes it at the next refresh.
QWidget* PopupResultArea::translationStatus() {
    const ToolPanelModel::TranslationPhase& phase = m_model.translationPhase();
    if (phase.state() == Phase::failed)
        return translationError(m_translationPage, kPadding);
    if (phase.state() == Phase::translating) {
        auto* holder = new QWidget(m_translationPage);
        holder->setObjectName(QStringLiteral("translationProgress"));
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, kProgressPadding, 0, kProgressPadding);
        layout->setSpacing(kProgressSpacing);
        auto* spinner = new ProgressSpinner(holder);
        spinner->setMotionClock(m_clock);
        layout->addWidget(spinner, 0, Qt::AlignHCenter);
        layout->addWidget(new TokenLabel(L(QStringLiteral("popup.translating")), textFont(kProgressFontSize),
                                         Theme::Neutral::textLow(), 1, holder),
                          0, Qt::AlignHCenter);
        layout->addStretch(1);
        return holder;
    }
    return nullptr;
}

// The phase's message is copied into a new view, and the holder is watched so that a later change
// in its layout leads to a new measurement. The trailing stretch keeps the error at the top.
QWidget* PopupResultArea::translationError(QWidget* parent, int verticalPadding) {
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(kPadding, verticalPadding, kPadding, verticalPadding);
    auto* error = new ErrorView(m_model.translationPhase().message(), retryTitle(), [this] { translationRetry(); }, holder);
    error->setObjectName(QStringLiteral("translationError"));
    layout->addWidget(error);
    layout->addStretch(1);
    holder->installEventFilter(this);
    return holder;
}

// Builds the header, the buttons and the answer together on the first output, and returns at once
// afterwards. Other methods rely on that: a header that exists means the copy button, the replace
// button and the scroll view exist too.
void PopupResultArea::ensureTranslationOutput() {
    if (m_translationOutput)
        return;
    m_translationOutput = new QWidget(m_translationPage);
    m_translationOutput->setAttribute(Qt::WA_StaticContents);
    auto* layout = new QVBoxLayout(m_translationOutput);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_translationHeader = new QWidget(m_translationOutput);
    m_translationHeader->setFixedHeight(int(m_translationHeaderHeight));
    auto* header = new QHBoxLayout(m_translationHeader);
    header->setContentsMargins(kPadding, 0, kPadding, 0);
    header->setSpacing(kHeaderSpacing);
    // Left empty here: refreshTranslationHeader() looks it up by its object name and fills in the
    // text, so a change of language reaches it.
    auto* title = new TokenLabel(QString(), textFont(kTitleFontSize, QFont::DemiBold), Theme::Green::textLow(), 1,
                                 m_translationHeader);
    title->setObjectName(QStringLiteral("translationTitle"));
    header->addWidget(title);
    header->addStretch(1);
    BlendedIcon* icon = nullptr;
    m_translationCopy = copyButton(icon, m_translationCopied, [this] {
        m_model.copyTranslation();
        showCopyFeedback(m_translationCopied, m_translationCopyFeedbackID, m_translationCopyIcon);
        // Run after the copied flag is set, so the button's accessible name turns to the copied
        // wording at once.
        refreshTranslationHeader();
    });
    m_translationCopy->setObjectName(QStringLiteral("copyTranslation"));
    m_translationCopyIcon = icon;
    header->addWidget(m_translationCopy->inFrame(PopupLayout::kIconButtonFrame));
    m_translationReplace = replaceButton([this] {
        // Checked at the click as well as by hiding the button, so a partial answer never replaces
        // the user's selection.
        if (m_model.translationPhase().state() == Phase::finished)
            m_appState.replaceSelection(m_model.translationOutput());
    });
    m_translationReplace->setObjectName(QStringLiteral("replaceTranslation"));
    header->addWidget(m_translationReplace);
    layout->addWidget(m_translationHeader);

    m_markdownHost = new AnswerHost;
    // Paints nothing itself: a growing answer repaints only the new strip, not what is on screen.
    m_markdownHost->setAttribute(Qt::WA_StaticContents);
    // A stack, not a box: a box asks the answer for its size hint at every snapshot, and that lays
    // out the answer's changed text once more at a width it is never shown at.
    auto* host = new markdown::StackLayout(m_markdownHost);
    host->setContentsMargins(kMarkdownHorizontalPadding, kMarkdownVerticalPadding, kMarkdownHorizontalPadding,
                             kMarkdownVerticalPadding);
    m_markdown = new widgets::StreamingTranslationMarkdownView(m_model.translationMarkdownSource(),
                                                               !platform::AppearanceValue::reduceMotion(), m_markdownHost);
    host->addWidget(m_markdown);
    m_markdownHost->installEventFilter(this);
    // Text arriving in the answer asks for a new measurement, so the panel can grow with it.
    connect(m_markdown->markdownView()->controller(), &markdown::StreamedMarkdownController::markdownToRenderChanged,
            this, &PopupResultArea::scheduleMeasure);
    m_translationScroll = scrollView(m_markdownHost, m_translationOutput);
    // The answer is a stop of its own, after its buttons: there the keys scroll it.
    m_translationScroll->setObjectName(QStringLiteral("translationAnswer"));
    // Factories are installed for the whole program, and the static makes it happen once however
    // many result areas are created. The comma expression only gives the variable a value.
    static const bool accessibleInstalled = (QAccessible::installFactory(answerAccessible), true);
    Q_UNUSED(accessibleInstalled);
    // Replaces the click-only focus set by the scroll view's constructor. It is also what
    // answerAccessible() tests, so without it the answer would not be presented as a document.
    m_translationScroll->setFocusPolicy(Qt::StrongFocus);
    m_translationScroll->setProperty(kAnswerDocumentProperty, true);
    kit::FocusRingOverlay::setOutline(m_translationScroll, {.radius = 0, .inside = true});
    // The answer takes the height left over, so a failure note added later stands below it at its
    // own height.
    layout->addWidget(m_translationScroll, 1);
    m_translationLayout->addWidget(m_translationOutput);
}

// Sets what depends on the language, the phase or the copied flag. It may be called before there
// is an answer, as the grammar page's copy feedback also ends here, and then does nothing.
void PopupResultArea::refreshTranslationHeader() {
    if (!m_translationHeader)
        return;
    if (auto* title = m_translationHeader->findChild<TokenLabel*>(QStringLiteral("translationTitle")))
        title->setText(L(QStringLiteral("popup.translation")));
    m_translationCopy->setAccessibleName(m_translationCopied ? L(QStringLiteral("popup.copied"))
                                                             : L(QStringLiteral("popup.copyTranslation")));
    m_translationReplace->setVisible(m_model.translationPhase().state() == Phase::finished);
    m_translationScroll->setAccessibleName(L(QStringLiteral("popup.translation")));
}

// Hands the icon back through the reference so that the caller can keep it for the feedback. The
// blend jumps to its end without animation, so a button rebuilt while its text counts as copied
// shows the check mark straight away.
widgets::GhostButton* PopupResultArea::copyButton(BlendedIcon*& icon, bool copied, std::function<void()> action) {
    icon = new BlendedIcon(kCopyIconSize,
                           BlendedIcon::vask(icons::VaskIcon::copy1, icons::VaskIconWeight::outline, kIconStrokeWidth,
                                             Theme::Neutral::textLow()),
                           BlendedIcon::named(QStringLiteral("check-circle-fill"), kCheckIconSize, Theme::Green::solid()));
    icon->setMotionClock(m_clock);
    icon->blend().jumpTo(copied ? 1 : 0);
    auto* button = new widgets::GhostButton(icon);
    connect(button, &QAbstractButton::clicked, this, std::move(action));
    return button;
}

// The label's check mark and text are children of a plain widget that the button is built around.
widgets::GhostButton* PopupResultArea::replaceButton(std::function<void()> action) {
    auto* label = new QWidget;
    auto* layout = new QHBoxLayout(label);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kReplaceSpacing);
    auto* check = new widgets::PhIcon(QStringLiteral("check-bold"), kCheckIconSize, label);
    check->setForeground(Theme::Blue::textLow());
    layout->addWidget(check);
    layout->addWidget(new TokenLabel(L(QStringLiteral("popup.replace")), textFont(kReplaceFontSize), Theme::Blue::textLow(),
                                     1, label));
    auto* button = new widgets::GhostButton(label);
    // The title is painted by a child: the button itself carries it for accessibility.
    button->setAccessibleName(L(QStringLiteral("popup.replace")));
    connect(button, &QAbstractButton::clicked, this, std::move(action));
    return button;
}

// The references must be to members of this area, because the delayed call uses them after this
// method has returned. Taking the icon's guarded pointer by reference means the call finds the
// icon then in place, even if a refresh has replaced the clicked one.
void PopupResultArea::showCopyFeedback(bool& copied, QUuid& feedbackID, QPointer<BlendedIcon>& icon) {
    const QUuid id = QUuid::createUuid();
    feedbackID = id;
    copied = true;
    showCopied(icon, true, !platform::AppearanceValue::reduceMotion());
    m_clock->callAfter(kCopyFeedbackDuration, this, [this, &copied, &feedbackID, id, &icon] {
        // A newer click has changed the identifier, so this older call leaves the feedback alone.
        // With a feedback of 2 seconds and clicks at 0 and 1, the call at 2 returns here and the
        // one at 3 ends it.
        if (feedbackID != id)
            return;
        copied = false;
        showCopied(icon, false, !platform::AppearanceValue::reduceMotion());
        refreshTranslationHeader();
    });
}

void PopupResultArea::showCopied(BlendedIcon* icon, bool copied, bool animate) {
    // The icon may have gone with its section in a rebuild, or the section may not be showing now.
    if (!icon)
        return;
    // The grammar button's name is changed here, without rebuilding its section; the translation
    // button's name is left to refreshTranslationHeader().
    if (icon == m_grammarCopyIcon) {
        if (auto* copy = m_grammarContent->findChild<QWidget*>(QStringLiteral("copyCorrectedText")))
            copy->setAccessibleName(copied ? L(QStringLiteral("popup.copied")) : L(QStringLiteral("popup.copyCorrectedText")));
    }
    if (animate)
        icon->blend().easeTo(copied ? 1 : 0, kCopyIconTransition);
    else
        icon->blend().jumpTo(copied ? 1 : 0);
}

// Uses the same test as the two retry methods, so the title agrees with what a click does. A
// change in the configured providers triggers a refresh, which builds the error with the other
// title.
QString PopupResultArea::retryTitle() const {
    return m_model.configuredProviders().isEmpty() ? L(QStringLiteral("popup.openSettings"))
                                                   : L(QStringLiteral("popup.retry"));
}

void PopupResultArea::grammarRetry() {
    if (m_model.configuredProviders().isEmpty())
        m_openSettings();
    else
        m_appState.retry();
}

// Sends the last request again with its own two prompts, not the text now in the editor. Without
// an earlier request, or outside translation mode, the click does nothing.
void PopupResultArea::translationRetry() {
    if (m_model.configuredProviders().isEmpty()) {
        m_openSettings();
        return;
    }
    const std::optional<ToolPanelModel::TranslationRequest>& request = m_model.lastTranslationRequest();
    if (m_model.mode() == ToolPanelModel::Mode::translation && request)
        m_model.startTranslation(request->userPrompt, request->systemPrompt);
}

// Gives the height the current content wants at a width, which need not be the area's own. A
// status page stands for the whole translation page; otherwise the header, the answer, its padding
// above and below, and the failure note are added up. An answer of 200 with padding of 10, a
// header of 30 and no failure gives 250.
double PopupResultArea::measure(int width) const {
    if (m_model.mode() == ToolPanelModel::Mode::grammar)
        return heightFor(m_grammarContent, width);
    if (m_translationStatus)
        return heightFor(m_translationStatus, width);
    // Tests visibility relative to the page, so the answer is measured even while the window is
    // not yet on screen.
    if (m_translationOutput && m_translationOutput->isVisibleTo(m_translationPage) && m_markdown) {
        // The answer is narrower than the area by its side padding. It is measured directly, not
        // through its scroll view, whose height depends on the room it was given.
        const int markdownWidth = std::max(1, width - 2 * kMarkdownHorizontalPadding);
        const double failure = m_translationFailure ? heightFor(m_translationFailure, width) : 0;
        return heightFor(m_markdown, markdownWidth) + 2 * kMarkdownVerticalPadding + m_translationHeaderHeight + failure;
    }
    // Translation mode with neither a status nor an answer wants no height.
    return 0;
}

// Only listens: the event is passed on, so the watched widgets still do their own layout.
bool PopupResultArea::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LayoutRequest)
        scheduleMeasure();
    return QWidget::eventFilter(watched, event);
}

// A new width wraps the text differently, so the wanted height may change with no change in
// content.
void PopupResultArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scheduleMeasure();
}

// Merges a burst of changes into one signal: ten layout requests before the event loop runs again
// emit contentMayHaveChanged() once. Listeners are called after the current work is done, when the
// widgets are complete.
void PopupResultArea::scheduleMeasure() {
    if (m_measureScheduled)
        return;
    m_measureScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so a change made by a listener can schedule another
            // measurement instead of being lost.
            m_measureScheduled = false;
            emit contentMayHaveChanged();
        },
        Qt::QueuedConnection);
}

} // namespace vontel::panel
