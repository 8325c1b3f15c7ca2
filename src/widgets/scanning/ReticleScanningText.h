#pragma once

#include "widgets/motion/MotionClock.h"
#include "widgets/motion/SpringValue.h"
#include "widgets/scanning/ReticleGeometry.h"
#include "widgets/theme/Color.h"

#include <QFont>
#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

namespace vontel::widgets {

// The grammar check's loading animation: the text under check word by word, and a reticle (four
// corner brackets and a dot) that springs to another word, chosen at random and never the one it
// is on, once per scan interval. Lines follow the line feeds (6 points apart, an empty one 8
// high); a line's words wrap into rows 4 points apart, inside a margin of 4 points left and right
// and 2 above and below that leaves the mark room around any word. The loop runs while shown and
// starts again at the first word when the text changes; with fewer than two words the reticle
// stays put. Reduced motion is not consulted. Main thread.
class ReticleScanningText : public QWidget {
    Q_OBJECT

public:
    // A number from 0 to bound − 1.
    using RandomSource = std::function<int(int bound)>;

    static constexpr double kSpringResponse = 0.38;
    static constexpr double kSpringDampingFraction = 0.72;
    // Room around the words for the mark, which overhangs its word and is stroked half outside
    // its frame; a widget cannot draw beyond its own bounds.
    static constexpr qreal kMarginX = ReticleGeometry::kMarkHorizontalOverhang + 1;
    static constexpr qreal kMarginY = ReticleGeometry::kMarkVerticalOverhang + 1;

    ReticleScanningText(const QString& text, const QFont& font, const Color& textColor, const Color& reticleColor,
                        MotionClock::Seconds scanInterval, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    void setMotionClock(MotionClock* clock);
    void setRandomSource(RandomSource random);

    int targetIndex() const { return m_targetIndex; }
    int totalWordCount() const { return ReticleGeometry::totalWordCount(m_lines); }
    bool isScanning() const { return m_scan.has_value(); }
    // Where each word stands for the current width, by word number.
    QHash<int, QRectF> wordFrames() const;
    // The mark as drawn now; none until the target word has a frame.
    std::optional<QRectF> markRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Laid {
        qreal height = 0;
        QHash<int, QRectF> frames;
    };
    Laid layOut(std::optional<qreal> width) const;
    QSizeF wordSize(const QString& word) const;

    void startScan();
    void stopScan();
    void scheduleJump();
    void jump();
    void setTargetIndex(int index);
    // Follows the target word's frame: at once, or bending the running motion toward it.
    void followTarget(bool animate);
    void scheduleFrame();

    QString m_text;
    QList<QList<ReticleGeometry::Word>> m_lines;
    QFont m_font;
    Color m_textColor;
    Color m_reticleColor;
    MotionClock::Seconds m_scanInterval;
    MotionClock* m_clock;
    RandomSource m_random;

    int m_targetIndex = 0;
    SpringRect m_mark;
    bool m_markPlaced = false;
    std::optional<MotionClock::CallID> m_scan;
    std::optional<MotionClock::CallID> m_frame;
};

} // namespace vontel::widgets
