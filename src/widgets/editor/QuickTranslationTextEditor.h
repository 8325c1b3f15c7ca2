#pragma once

#include <QPlainTextEdit>
#include <QTimer>

namespace vontel::widgets {

class MarkdownInputHighlighter;

// The panel's multi-line input, bound both ways to the panel model's input: typing reports the
// whole text through textEdited(), and setText() shows the model's text without reporting it back
// (equal text leaves caret and selection alone). Return submits without a line break, Shift+Return
// inserts one, and Return while an input method composes only confirms the composition. A paste
// submits the whole text when it is not blank afterwards. Plain text only, 14-point system font,
// 12 points of inset, no background of its own, scrolling vertically when taller than its frame;
// a light live Markdown look comes from MarkdownInputHighlighter. Tab and Ctrl+Tab move the
// keyboard on to the next control, Shift+Tab and Ctrl+Shift+Tab back; no key types a tab. Main thread.
class QuickTranslationTextEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    static constexpr int kFontSize = 14;
    static constexpr int kInset = 12;

    explicit QuickTranslationTextEditor(QWidget* parent = nullptr);

    // Lines joined by line feeds.
    QString text() const;
    MarkdownInputHighlighter* highlighter() const { return m_highlighter; }
    bool isComposing() const { return m_isComposing; }

public slots:
    void setText(const QString& text);

signals:
    // The user changed the text (typing, deleting, pasting, undoing); never for setText().
    void textEdited(const QString& text);
    // Return, or a paste that leaves text; also sent for an empty editor (the receiver decides).
    void submitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void textDidChange();
    void textViewDidPaste();
    void applyColours();
    void restartCaretBlink();
    // The caret's own area in the viewport, which a blink repaints.
    QRect caretArea() const;
    void updateCaret();

    MarkdownInputHighlighter* m_highlighter;
    // The text last reported or set, so only real edits are reported.
    QString m_reportedText;
    bool m_isSettingText = false;
    bool m_isDropping = false;
    bool m_isComposing = false;
    // The caret is drawn here, in the accent colour; Qt's own would take the text colour.
    QTimer* m_caretBlink;
    bool m_caretOn = true;
    // Where the caret was last drawn; empty while it is not shown.
    QRect m_paintedCaret;
};

} // namespace vontel::widgets
