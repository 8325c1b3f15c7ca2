#pragma once

#include "panel/PanelContentContext.h"
#include "widgets/motion/MotionClock.h"

#include <QWidget>

#include <optional>

class QAbstractButton;
class QLineEdit;

namespace vontel {
class AppState;
}

namespace vontel::kit {
class FocusRingOverlay;
}

namespace vontel::widgets {
class GhostButton;
class GlassModeSelector;
class GlassProviderPicker;
class QuickTranslationTextEditor;
} // namespace vontel::widgets

namespace vontel::panel {

class BlendedIcon;
class PopupResultArea;
class SubmitButton;
class TokenFill;
class TokenLabel;
class ToolPanelModel;

// The content of the floating tool panel, top to bottom: the header (pin, product name, width
// toggle), the input editor, the toolbar (tool selector, provider picker or the configure button,
// submit), the result area while there is something to show, and the follow-up field under a
// grammar result with corrections or a finished translation. It drives the application state and
// the panel model and follows both. Its height is always its natural height for the rows present;
// the result area grows with its content up to what keeps the panel within the window's maximum,
// and every new height is handed to the window. The window builds one for every show.
// Main thread.
class PopupView : public QWidget {
    Q_OBJECT
    // The window's height cap, which changes when the panel moves to another screen.
    Q_PROPERTY(double maximumPanelHeight READ maximumPanelHeight WRITE setMaximumPanelHeight)
public:
    static constexpr widgets::MotionClock::Seconds kWidthIconTransition{0.13};
    static constexpr double kPinSpringResponse = 0.35;
    static constexpr double kPinSpringDampingFraction = 0.7;
    static constexpr double kUnpinnedTurn = -45;
    // Shown as it stands: a product name, not a text of the string tables.
    static constexpr const char* kProductName = "Vontel";
    static constexpr const char* kReturnGlyph = "\u21B5";

    PopupView(AppState& appState, ToolPanelModel& model, PanelContentContext context, QWidget* parent = nullptr);
    ~PopupView() override;

    // The content the panel window builds at each show, for the state's panel model. Hand it to
    // PopupWindow::Services::makeContent.
    static PanelContentFactory factory(AppState& appState);

    void setMotionClock(widgets::MotionClock* clock);

    double maximumPanelHeight() const { return m_context.maximumPanelHeight; }
    void setMaximumPanelHeight(double height);

    bool hasResultArea() const;
    bool canShowFollowUpInput() const;
    double resultContentHeight() const { return m_resultContentHeight; }
    double resultAreaHeight() const;
    // The natural height of the rows present, as last reported.
    double contentHeight() const { return m_contentHeight; }

    widgets::GhostButton* pinButton() const { return m_pinButton; }
    BlendedIcon* pinIcon() const { return m_pinIcon; }
    widgets::GhostButton* widthButton() const { return m_widthButton; }
    BlendedIcon* widthIcon() const { return m_widthIcon; }
    widgets::QuickTranslationTextEditor* editor() const { return m_editor; }
    widgets::GlassModeSelector* selector() const { return m_selector; }
    widgets::GlassProviderPicker* picker() const { return m_picker; }
    QAbstractButton* configureButton() const { return m_configureButton; }
    SubmitButton* submitButton() const { return m_submitButton; }
    PopupResultArea* resultArea() const { return m_resultArea; }
    QLineEdit* followUpField() const { return m_followUpField; }
    kit::FocusRingOverlay* focusRing() const { return m_focusRing; }

    // The controls Tab visits now, in their order on screen: the header's buttons, the editor, the
    // toolbar, the result's controls and the follow-up field. Tab from the last goes to the first.
    QList<QWidget*> focusOrder() const;

    QSize sizeHint() const override;
    // The natural height at a width, measured without laying anything out.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* buildHeader();
    QWidget* buildEditorRow();
    QWidget* buildToolbar();
    QWidget* buildFollowUpRow();

    void showPinned(bool animate);
    void showWidth(bool animate);
    void showMode(bool animate);
    void showProviders();
    void retranslate();
    void nameWindow();
    void modeChanged();
    void submitContext();
    void openSettings();
    int layoutWidth() const;
    void scheduleRemeasure();
    void remeasure();
    void updateLayout();
    void applyFieldColours();
    // The order of the focus chain, each control in the row it stands in; `including` also when it
    // takes no focus from Tab.
    QList<QWidget*> focusChain(const QWidget* including) const;
    // Gives the control the keys and scrolls it into view.
    void showFocused(QWidget* target, Qt::FocusReason reason);
    void focusLost();
    void focusHome();

    AppState& m_appState;
    ToolPanelModel& m_model;
    PanelContentContext m_context;
    widgets::MotionClock* m_clock;

    widgets::GhostButton* m_pinButton = nullptr;
    BlendedIcon* m_pinIcon = nullptr;
    widgets::GhostButton* m_widthButton = nullptr;
    BlendedIcon* m_widthIcon = nullptr;
    widgets::QuickTranslationTextEditor* m_editor = nullptr;
    widgets::GlassModeSelector* m_selector = nullptr;
    widgets::GlassProviderPicker* m_picker = nullptr;
    QAbstractButton* m_configureButton = nullptr;
    SubmitButton* m_submitButton = nullptr;
    TokenFill* m_resultDivider = nullptr;
    PopupResultArea* m_resultArea = nullptr;
    TokenFill* m_followUpDivider = nullptr;
    QWidget* m_followUpRow = nullptr;
    QLineEdit* m_followUpField = nullptr;
    kit::FocusRingOverlay* m_focusRing = nullptr;
    QMetaObject::Connection m_focusLostWatch;

    double m_resultContentHeight;
    double m_contentHeight = 0;
    // While a refinement is answered the panel keeps the height it had when it was asked for,
    // until the new content is taller or the answer ends.
    std::optional<double> m_refinementFloor;
    bool m_refinementAnswering = false;
    bool isAnswering() const;
    bool m_hasAppeared = false;
    int m_measuredWidth = -1;
    bool m_remeasureScheduled = false;
    // The result's height before the last measure that changed it, and how many measures in a row
    // went back and forth between the two.
    double m_previousResultContentHeight = -1;
    int m_backAndForth = 0;
};

} // namespace vontel::panel
