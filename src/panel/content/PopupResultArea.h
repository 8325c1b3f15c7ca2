#pragma once

#include "widgets/motion/MotionClock.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace vontel {
class AppState;
}

namespace vontel::widgets {
class GhostButton;
class ReticleScanningText;
class StreamingTranslationMarkdownView;
} // namespace vontel::widgets

namespace vontel::panel {

class BlendedIcon;
class ToolPanelModel;

// The panel's result area: in grammar mode the check's progress, error, corrected text with its
// chips, translation and tip, or the all-clear, in a scroll view; in translation mode the
// progress, the error, or the streamed translation under its header with copy and replace (and
// with the error beneath it when the answer was cut off). It
// follows the application state and the panel model and says when its content may have changed
// size; measure() gives the whole content's height at a width, the part that scrolls included.
// Its own height is set from outside. Text from the model, the server and the user is shown as plain text. Main thread.
class PopupResultArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPadding = 12;
    static constexpr int kGrammarSpacing = 16;
    static constexpr widgets::MotionClock::Seconds kCopyFeedbackDuration{1.25};
    static constexpr widgets::MotionClock::Seconds kCopyIconTransition{0.13};
    static constexpr widgets::MotionClock::Seconds kScanInterval{0.7};
    static constexpr int kMarkdownHorizontalPadding = 12;
    static constexpr int kMarkdownVerticalPadding = 10;

    PopupResultArea(AppState& appState, ToolPanelModel& model, double translationHeaderHeight,
                    std::function<void()> openSettings, QWidget* parent = nullptr);
    ~PopupResultArea() override;

    void setMotionClock(widgets::MotionClock* clock);

    // The content's height at a width: the whole content, also what lies beyond a scroll; 0
    // when nothing is shown.
    double measure(int width) const;

    bool isGrammarCopied() const { return m_grammarCopied; }
    bool isTranslationCopied() const { return m_translationCopied; }

    // The scroll view of the mode shown, if any.
    QScrollArea* grammarScrollArea() const { return m_grammarScroll; }
    QScrollArea* translationScrollArea() const { return m_translationScroll; }
    widgets::StreamingTranslationMarkdownView* markdownView() const { return m_markdown; }

signals:
    // Coalesced: the content was rebuilt or laid out anew.
    void contentMayHaveChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    // Says what came back to a screen reader, where the user is: a result, or why there is none.
    void announceGrammar();
    void announceTranslation();
    void announce(const QString& message);
    void refreshGrammar();
    void refreshTranslation();
    void ensureTranslationOutput();
    void refreshTranslationHeader();
    void clearGrammar();
    QWidget* correctedSection();
    QWidget* analysisSection(const QString& tip);
    QWidget* perfectView();
    QWidget* translationStatus();
    // The error of a failed translation with its retry, padded 12 points at the sides.
    QWidget* translationError(QWidget* parent, int verticalPadding);
    widgets::GhostButton* copyButton(BlendedIcon*& icon, bool copied, std::function<void()> action);
    widgets::GhostButton* replaceButton(std::function<void()> action);
    void showCopyFeedback(bool& copied, QUuid& feedbackID, QPointer<BlendedIcon>& icon);
    void showCopied(BlendedIcon* icon, bool copied, bool animate);
    void grammarRetry();
    void translationRetry();
    QString retryTitle() const;
    void scheduleMeasure();

    AppState& m_appState;
    ToolPanelModel& m_model;
    QString m_spoken;
    double m_translationHeaderHeight;
    std::function<void()> m_openSettings;
    widgets::MotionClock* m_clock;

    QVBoxLayout* m_layout;
    QScrollArea* m_grammarScroll;
    QWidget* m_grammarContent;
    QVBoxLayout* m_grammarLayout;
    widgets::ReticleScanningText* m_scanning = nullptr;

    QWidget* m_translationPage;
    QVBoxLayout* m_translationLayout;
    QWidget* m_translationStatus = nullptr;
    // The error beneath the text of an answer cut off.
    QWidget* m_translationFailure = nullptr;
    QWidget* m_translationOutput = nullptr;
    QWidget* m_translationHeader = nullptr;
    widgets::GhostButton* m_translationCopy = nullptr;
    widgets::GhostButton* m_translationReplace = nullptr;
    QScrollArea* m_translationScroll = nullptr;
    QWidget* m_markdownHost = nullptr;
    widgets::StreamingTranslationMarkdownView* m_markdown = nullptr;

    bool m_grammarCopied = false;
    bool m_translationCopied = false;
    QUuid m_grammarCopyFeedbackID = QUuid::createUuid();
    QUuid m_translationCopyFeedbackID = QUuid::createUuid();
    QPointer<BlendedIcon> m_grammarCopyIcon;
    QPointer<BlendedIcon> m_translationCopyIcon;

    bool m_measureScheduled = false;
};

} // namespace vontel::panel
