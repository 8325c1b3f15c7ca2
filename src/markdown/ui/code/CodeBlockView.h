#pragma once

#include "markdown/highlight/SyntaxHighlighter.h"
#include "markdown/models/MarkdownRenderable.h"
#include "markdown/ui/MarkdownContext.h"
#include "markdown/ui/blocks/SingleBlockView.h"

#include <QAbstractButton>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace vontel::markdown {

class CodeTextArea;
class HighlightTaskManager;

// The copy control's label: a button drawn as text, in the header's font and colour.
class CodeCopyButton final : public QAbstractButton {
    Q_OBJECT

public:
    CodeCopyButton(const QColor& color, QWidget* parent);
    void setColor(const QColor& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QColor m_color;
    // A focus mark shows only when the keyboard brought the focus.
    bool m_keyboardFocus = false;
};

// One fenced code block: a header with the fence's language and a copy control, and the code in
// the monospaced font below it, highlighted through the block's own queue, scrolling sideways
// instead of wrapping. Header and code form one card with rounded corners on the configured
// background. Main thread.
class CodeBlockView final : public QWidget, public FirstLineGuided {
    Q_OBJECT

public:
    static constexpr int kHeaderHorizontalPadding = 16;
    static constexpr int kHeaderVerticalPadding = 12;
    static constexpr qreal kCornerRadius = 20;
    static constexpr int kCopyIconSize = 14;
    static constexpr int kCopyIconSpacing = 6;
    static constexpr int kCopiedDurationMs = 3000;

    // Highlights through the shared highlight.js engine unless another highlighter is handed in.
    CodeBlockView(const MarkdownContext& context, QWidget* parent, SyntaxHighlighter* highlighter = nullptr);

    void setBlock(const MarkdownRenderable::CodeBlock& block);
    void setLanguage(const QString& language);
    void setCode(const QString& code);
    // Called after the code was put on the clipboard.
    void setOnCodeCopied(std::function<void()> onCodeCopied) { m_onCodeCopied = std::move(onCodeCopied); }

    const QString& language() const { return m_language; }
    const QString& code() const { return m_code; }
    bool copied() const { return m_copied; }
    CodeCopyButton* copyButton() const { return m_copyButton; }
    CodeTextArea* codeArea() const { return m_codeArea; }
    HighlightTaskManager* taskManager() const { return m_taskManager; }
    // Puts the code on the clipboard, as a click on the copy label does.
    void copyCode();

    int headerHeight() const;
    qreal firstLineCenter() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateAttributedString();
    void setCopied(bool copied);
    void showCopyLabel();
    void placeChildren();
    QColor foregroundColor() const;
    QFont headerFont() const;

    const MarkdownContext& m_context;
    QString m_language;
    QString m_code;
    bool m_hasCode = false;
    std::function<void()> m_onCodeCopied;
    bool m_copied = false;
    QTimer m_copiedReset;
    CodeCopyButton* m_copyButton;
    CodeTextArea* m_codeArea;
    HighlightTaskManager* m_taskManager;
};

}  // namespace vontel::markdown
