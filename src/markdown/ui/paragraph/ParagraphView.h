#pragma once

#include "markdown/models/AttributedString.h"
#include "markdown/ui/MarkdownContext.h"
#include "markdown/ui/layout/FirstLine.h"
#include "markdown/ui/paragraph/ParagraphDocument.h"
#include "markdown/ui/paragraph/WordSplitter.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QPainter;
class QTextDocument;

namespace vontel::markdown {

class ParagraphObjectHandler;

// One paragraph or heading of rendered Markdown: attributed text laid out by a QTextDocument of
// its own, selectable and copyable, with clickable links, inline formulas and citation pills.
// When its text grows while it is shown, only the characters beyond the old length fade in,
// word by word. Lives on the main thread.
class ParagraphView : public QWidget {
    Q_OBJECT

public:
    static constexpr double kWordFadeDuration = 0.5;
    // The starts of one update's words are spread over this much time in all.
    static constexpr double kWordFadeStagger = 0.1;
    static constexpr double kViewFadeDuration = 0.5;

    struct FadeAnimationData {
        quint64 id = 0;
        double startTime = 0;
        double duration = kWordFadeDuration;
        TextRange range;
    };

    explicit ParagraphView(const MarkdownContext* context = nullptr, QWidget* parent = nullptr);
    ~ParagraphView() override;

    // What a block hands in at every update: the first call shows the text at once (the whole
    // view fades in when text animates); later calls re-set a changed text and, while the view is
    // shown and text animates, fade in what was appended.
    void setContents(const AttributedString& contents, std::optional<qreal> lineSpacing);
    void setParagraphContents(const AttributedString& contents, std::optional<qreal> lineSpacing,
                              bool animatedByWord);
    const AttributedString& paragraphContents() const { return m_contents; }
    std::optional<qreal> lineSpacing() const { return m_lineSpacing; }

    // Headings are announced as headings.
    void setHeading(bool heading);
    bool isHeading() const { return m_heading; }
    // A label that replaces the text's own (list items describe their position).
    void setAccessibilityLabelOverride(const std::optional<QString>& label);
    // The text as a screen reader reads it: a citation pill by its label, an inline formula by its
    // source in its place in the sentence.
    static QString spokenText(const AttributedString& text);
    // The label built from the text: citation pills read out by their labels.
    QString accessibilityLabel() const { return m_accessibilityLabel; }

    // The size of the text laid out at a width; (0, 0) for no text or an unusable width.
    QSizeF measureSize(qreal width) const;
    // Measured sizes cached per width rounded to a tenth; nothing for an unusable width.
    std::optional<QSizeF> sizeThatFits(std::optional<qreal> width) const;
    int measureCount() const { return m_measureCount; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The first line laid out at a width, from the top. Its baseline is the layout's; its middle
    // lies as far above the baseline as half the line height of the font the text starts with (a
    // citation pill's font when it starts with one; 17 pt without text) puts it in a line of that
    // font alone, so glyphs that lower the baseline (a taller fallback font, a formula) lower it too.
    FirstLine firstLine(qreal width) const;
    qreal firstLineCenter() const { return firstLine(width()).center; }

    // Selection, as the user makes it with the mouse or the keyboard.
    void select(qsizetype start, qsizetype end);
    void selectAll();
    void clearSelection();
    bool hasSelection() const { return m_anchor != m_position; }
    QString selectedText() const;
    // Puts the selected text on the clipboard as plain text.
    void copy() const;

    // The context menu: the standard one without a configured menu, else Copy and the host's items.
    QMenu* createContextMenu(QWidget* parent);

    // Opens a link that passed isOpenableLink(); anything else opens nothing.
    void activateLink(const QUrl& url);
    std::optional<QUrl> linkAt(const QPoint& point) const;
    // The rectangle of the character at a position, in widget coordinates.
    QRectF characterRect(qsizetype position) const;
    // The baseline of the line that holds a position, from the top of the view.
    qreal baselineAt(qsizetype position) const;

    // One frame of the fades: repaints the lines whose words fade, drops finished fades and stops
    // when none is left.
    void updateFadeAnimation();
    const std::vector<FadeAnimationData>& activeAnimations() const { return m_activeAnimations; }
    bool isAnimating() const;
    // The opacity a character is drawn with now (1 when it does not fade); the whole view's opacity.
    qreal fadeAlphaAt(qsizetype position) const;
    qreal viewOpacity() const;
    // The colour a character is drawn with now, fade included.
    QColor displayedColorAt(qsizetype position) const;

    // The alpha of a fade at progress p: a cubic Bézier with the control values 0, 0.1, 1 and 1.
    static double fadeCurve(double progress);

    const MarkdownContext& context() const { return *m_context; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class ParagraphObjectHandler;

    // Where the words still fading stand, grouped by the strength they are drawn at.
    struct FadeBand {
        int strength;  // 0 to 255
        QRegion region;
    };
    QList<FadeBand> fadeBands(const QRegion& within) const;
    // The line boxes a fading range covers, in widget coordinates, for the layout as it stands.
    const QList<QRect>& fadeBoxes(const FadeAnimationData& fade) const;
    QAbstractTextDocumentLayout::PaintContext paintContext() const;
    // The whole text at full strength, for the frames of a fade; drawn again only when the text or
    // how it is drawn has changed since.
    const QImage& fadeLayer(const QAbstractTextDocumentLayout::PaintContext& context) const;
    static void drawLayer(QPainter& painter, const QImage& layer, const QRegion& region, qreal opacity);
    void rebuildDocument();
    ParagraphDocument::Defaults documentDefaults() const;
    void ensureLayoutWidth(qreal width) const;
    void configureAccessibility();
    void startFrames();
    void stopFrames();
    // The band of whole lines that holds the characters from `start` to `end`, in widget coordinates.
    QRect linesBetween(qsizetype start, qsizetype end) const;
    qsizetype positionAt(const QPointF& point) const;
    QColor defaultColor() const;
    QFont firstFont() const;
    qreal baselineAt(qsizetype position, qreal width) const;
    const TextAttachment* attachmentAt(qsizetype position) const;

    const MarkdownContext* m_context;
    std::unique_ptr<QTextDocument> m_document;
    // What the document was last filled with besides the text: a longer text is appended only
    // where these have not changed since.
    AppAppearance m_documentAppearance = AppAppearance::light;
    ParagraphDocument::Defaults m_documentDefaults;
    std::unique_ptr<ParagraphObjectHandler> m_objects;
    AttributedString m_contents;
    std::optional<qreal> m_lineSpacing;
    bool m_hasContents = false;
    bool m_heading = false;
    std::optional<QString> m_labelOverride;
    QString m_accessibilityLabel;

    std::vector<FadeAnimationData> m_activeAnimations;
    quint64 m_nextFadeId = 1;
    std::optional<double> m_viewFadeStart;

    // Each fade's boxes, kept while the document and its width stay as they were measured: a
    // fade is drawn on many frames, and finding where its characters stand costs more than drawing.
    mutable QHash<quint64, QList<QRect>> m_fadeBoxes;
    mutable std::pair<int, qreal> m_fadeBoxesLayout{-1, -1};

    struct LayerKey {
        int revision = -1;
        qreal textWidth = -1;
        QSize size;
        qreal ratio = 0;
        qsizetype anchor = 0;
        qsizetype position = 0;
        QRgb text = 0;
        QRgb highlight = 0;
        QRgb highlightedText = 0;
        bool dark = false;
        bool operator==(const LayerKey&) const = default;
    };
    // Kept only while something fades.
    mutable QImage m_fadeLayer;
    mutable LayerKey m_fadeLayerKey;

    mutable QHash<qint64, QSizeF> m_sizeCache;
    // Layouts asks for the first line at several widths in one pass; the document holds the
    // layout of one width only, so each answer is kept until the text changes.
    mutable QHash<qreal, FirstLine> m_firstLineCache;
    mutable int m_measureCount = 0;

    qsizetype m_anchor = 0;
    qsizetype m_position = 0;
    bool m_selecting = false;
    std::optional<QUrl> m_pressedLink;
};

}  // namespace vontel::markdown
