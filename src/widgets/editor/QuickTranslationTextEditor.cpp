#include "widgets/editor/QuickTranslationTextEditor.h"

#include "core/Localization.h"
#include "markdown/style/Typography.h"
#include "platform/Appearance.h"
#include "widgets/editor/MarkdownInputHighlighter.h"
#include "widgets/theme/Theme.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QTimer>

namespace vontel::widgets {

QuickTranslationTextEditor::QuickTranslationTextEditor(QWidget* parent)
    : QPlainTextEdit(parent), m_highlighter(new MarkdownInputHighlighter(document())) {
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setUndoRedoEnabled(true);
    setTabChangesFocus(false);
    setFont(markdown::Typography::systemFont(kFontSize, QFont::Normal));
    document()->setDocumentMargin(kInset);
    setAccessibleName(L(QStringLiteral("popup.textToProcess")));
    applyColours();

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
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (m_isComposing) {
        QGuiApplication::inputMethod()->commit();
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

void QuickTranslationTextEditor::applyColours() {
    QPalette colours = palette();
    const QColor text = Theme::Neutral::textHigh().resolved();
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::WindowText, text);
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    // The code colour is part of the formats.
    m_highlighter->rehighlight();
}

} // namespace vontel::widgets
