#include "widgets/editor/QuickTranslationTextEditor.h"

#include "core/Localization.h"
#include "markdown/style/Typography.h"
#include "platform/Appearance.h"
#include "widgets/editor/MarkdownInputHighlighter.h"
#include "widgets/theme/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QInputMethod>
#include <QKeyEvent>
#include <QTimer>

#include <cmath>

namespace vontel::widgets {

namespace {

constexpr qreal kCaretWidth = 1.5;

} // namespace

QuickTranslationTextEditor::QuickTranslationTextEditor(QWidget* parent)
    : QPlainTextEdit(parent), m_highlighter(new MarkdownInputHighlighter(document())), m_caretBlink(new QTimer(this)) {
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setUndoRedoEnabled(true);
    // A single-purpose field: Tab leaves it, as in the desktop's other fields. Its text is prose
    // to check or translate, where a typed tab has no use; a pasted one stays.
    setTabChangesFocus(true);
    setFont(markdown::Typography::systemFont(kFontSize, QFont::Normal));
    document()->setDocumentMargin(kInset);
    setAccessibleName(L(QStringLiteral("popup.textToProcess")));
    setCursorWidth(0);
    applyColours();

    connect(m_caretBlink, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        updateCaret();
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &QuickTranslationTextEditor::restartCaretBlink);
    connect(this, &QPlainTextEdit::textChanged, this, &QuickTranslationTextEditor::textDidChange);
    connect(&platform::AppearanceValue::shared(), &platform::AppearanceValue::changed, this,
            &QuickTranslationTextEditor::applyColours);
    connect(&L10n::shared(), &L10n::changed, this,
            [this] { setAccessibleName(L(QStringLiteral("popup.textToProcess"))); });
    // Once the editor sits in a window, it takes the keyboard there; no second try.
    QTimer::singleShot(0, this, [this] {
        if (window() != this)
            setFocus(Qt::OtherFocusReason);
    });
}

QString QuickTranslationTextEditor::text() const {
    // toPlainText() would also turn no-break spaces into spaces.
    QString raw = document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    raw.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return raw;
}

void QuickTranslationTextEditor::setText(const QString& text) {
    if (text == this->text())
        return;
    const bool wasSetting = std::exchange(m_isSettingText, true);
    setPlainText(text);
    m_isSettingText = wasSetting;
    m_reportedText = this->text();
}

void QuickTranslationTextEditor::textDidChange() {
    // Restyling also passes through here; only a change of the characters is an edit.
    const QString current = text();
    if (m_isSettingText || current == m_reportedText)
        return;
    m_reportedText = current;
    emit textEdited(current);
}

void QuickTranslationTextEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        // Ctrl+Tab is how text views elsewhere on the desktop let the keyboard out of a field that
        // keeps Tab; here it leaves the field too. Plain Tab arrives only when nothing else takes
        // the focus, and types nothing then either.
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        if (modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier) &&
            !modifiers.testFlag(Qt::MetaModifier))
            focusNextPrevChild(event->key() == Qt::Key_Tab && !modifiers.testFlag(Qt::ShiftModifier));
        event->accept();
        return;
    }
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (m_isComposing) {
        QApplication::inputMethod()->commit();
        return;
    }
    if (event->modifiers().testFlag(Qt::ShiftModifier)) {
        // A paragraph break, so the text reads back with a plain line feed.
        textCursor().insertText(QStringLiteral("\n"));
        ensureCursorVisible();
        return;
    }
    emit submitted();
}

void QuickTranslationTextEditor::inputMethodEvent(QInputMethodEvent* event) {
    QPlainTextEdit::inputMethodEvent(event);
    m_isComposing = !event->preeditString().isEmpty();
}

void QuickTranslationTextEditor::insertFromMimeData(const QMimeData* source) {
    QPlainTextEdit::insertFromMimeData(source);
    // A drop arrives the same way but is not a paste.
    if (!m_isDropping)
        textViewDidPaste();
}

void QuickTranslationTextEditor::dropEvent(QDropEvent* event) {
    const bool wasDropping = std::exchange(m_isDropping, true);
    QPlainTextEdit::dropEvent(event);
    m_isDropping = wasDropping;
}

void QuickTranslationTextEditor::textViewDidPaste() {
    if (!text().trimmed().isEmpty())
        emit submitted();
}

void QuickTranslationTextEditor::restartCaretBlink() {
    m_caretOn = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        m_caretBlink->start(flash / 2);
    else
        m_caretBlink->stop();
    updateCaret();
}

QRect QuickTranslationTextEditor::caretArea() const {
    // Room for the anti-aliased edges of a caret at a fractional width.
    const QRect caret = cursorRect();
    return QRect(caret.left() - 1, caret.top() - 1, int(std::ceil(kCaretWidth)) + 2, caret.height() + 2);
}

void QuickTranslationTextEditor::updateCaret() {
    // Where the caret was drawn and where it stands now: text and scrolling that move it
    // repaint their own areas.
    viewport()->update(QRegion(m_paintedCaret) + caretArea());
}

void QuickTranslationTextEditor::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    restartCaretBlink();
    viewport()->update();
}

void QuickTranslationTextEditor::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    restartCaretBlink();
    viewport()->update();
}

void QuickTranslationTextEditor::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    if (!hasFocus() || !m_caretOn || isReadOnly()) {
        m_paintedCaret = QRect();
        return;
    }
    QPainter painter(viewport());
    const QRect caret = cursorRect();
    painter.fillRect(QRectF(caret.left(), caret.top(), kCaretWidth, caret.height()), Theme::Blue::solid().resolved());
    m_paintedCaret = caretArea();
}

void QuickTranslationTextEditor::applyColours() {
    QPalette colours = palette();
    const QColor text = Theme::Neutral::textHigh().resolved();
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::WindowText, text);
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 2px 4px 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(Color::sandA9().resolved().name(QColor::HexArgb)));
    // The code colour is part of the formats.
    m_highlighter->rehighlight();
}

} // namespace vontel::widgets
