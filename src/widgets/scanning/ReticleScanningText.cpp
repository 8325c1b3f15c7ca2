/*
 * Lays out and paints a text and moves a mark from word to word over it, driven by two separate
 * one-shot calls on the motion clock. m_scan holds the pending jump, which picks a word and hands
 * it to setTargetIndex; followTarget then aims the spring at that word's frame. m_frame holds the
 * pending repaint, renewed while the spring moves. Frames are not stored: layOut computes them
 * anew for sizing, for aiming and for painting, so all three agree for a given width. Both ids
 * belong to the current clock and must be cancelled on it before it is replaced.
 */
#include "widgets/scanning/ReticleScanningText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRandomGenerator>

#include <cmath>

namespace vontel::widgets {

using namespace ReticleGeometry;


ReticleScanningText::ReticleScanningText(const QString& text, const QFont& font, const Color& textColor,
                                         const Color& reticleColor, MotionClock::Seconds scanInterval, QWidget* parent)
    : QWidget(parent), m_text(text), m_lines(parsedLines(text)), m_font(font), m_textColor(textColor),
      m_reticleColor(reticleColor), m_scanInterval(std::max(scanInterval, MotionClock::Seconds(0))),
      m_clock(&MotionClock::system()),
      m_random([](int bound) { return int(QRandomGenerator::global()->bounded(bound)); }),
      m_mark(Spring(kSpringResponse, kSpringDampingFraction)) {
    // Without this flag layouts would not ask heightForWidth, and wrapped rows would get no extra
    // height.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(text);
}

void ReticleScanningText::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    m_lines = parsedLines(text);
    setAccessibleName(text);
    // The pending jump was timed for the old text, so it is dropped before the new one is measured
    // or scanned.
    stopScan();
    updateGeometry();
    if (isVisible())
        startScan();
    else
        followTarget(false);
    update();
}

// The order matters: whether a scan runs is read before stopScan clears it, and both pending calls
// are cancelled while m_clock is still the clock that issued their ids. A running motion was timed
// by the old clock, so the mark is set down at its target instead of carrying on.
void ReticleScanningText::setMotionClock(MotionClock* clock) {
    const bool scanning = isScanning();
    stopScan();
    if (m_frame)
        m_clock->cancel(*std::exchange(m_frame, std::nullopt));
    m_clock = clock != nullptr ? clock : &MotionClock::system();
    followTarget(false);
    if (scanning)
        startScan();
}

// An empty function is ignored, so m_random can be called without a check.
void ReticleScanningText::setRandomSource(RandomSource random) {
    if (random)
        m_random = std::move(random);
}

// The height is the font's, not the word's, so the words of a row share one baseline.
QSizeF ReticleScanningText::wordSize(const QString& word) const {
    const QFontMetricsF metrics(m_font);
    return {metrics.horizontalAdvance(word), metrics.height()};
}

// The width includes the margins; none means that lines never wrap. With words 16 high, the lines
// "a", empty and "b" put a at 2, the empty line from 24 to 32 and b at 38, for a height of 56.
ReticleScanningText::Laid ReticleScanningText::layOut(std::optional<qreal> outerWidth) const {
    std::optional<qreal> width;
    // A widget narrower than its two margins would give a negative width; at 0 each word simply
    // takes its own row.
    if (outerWidth)
        width = std::max<qreal>(0, *outerWidth - 2 * kMarginX);
    Laid laid;
    qreal y = kMarginY;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (i > 0)
            y += kLineSpacing;
        const QList<Word>& line = m_lines[i];
        if (line.isEmpty()) {
            y += kEmptyLineHeight;
            continue;
        }
        QList<QSizeF> sizes;
        for (const Word& word : line)
            sizes.append(wordSize(word.text));
        const QSizeF fitted = flowSizeThatFits(width, sizes);
        const QList<QPointF> origins = flowPlace(QRectF(QPointF(kMarginX, y), fitted), sizes);
        for (qsizetype w = 0; w < line.size(); ++w)
            laid.frames.insert(line[w].id, QRectF(origins[w], sizes[w]));
        y += fitted.height();
    }
    laid.height = y + kMarginY;
    return laid;
}

QHash<int, QRectF> ReticleScanningText::wordFrames() const { return layOut(qreal(width())).frames; }

QSize ReticleScanningText::sizeHint() const {
    // A line's words on one row each; the panel gives the real width.
    qreal widest = 0;
    for (const QRectF& frame : layOut(std::nullopt).frames)
        widest = std::max(widest, frame.right());
    // Rounded up, so that the longest line still fits on one row at the whole-number width.
    const int w = int(std::ceil(widest + kMarginX));
    return {w, heightForWidth(w)};
}

QSize ReticleScanningText::minimumSizeHint() const { return {0, heightForWidth(0)}; }

int ReticleScanningText::heightForWidth(int width) const { return int(std::ceil(layOut(qreal(width)).height)); }

std::optional<QRectF> ReticleScanningText::markRect() const {
    if (!m_markPlaced)
        return std::nullopt;
    return m_mark.valueAt(m_clock->now());
}

// A target without a frame, as when a new text has fewer words, leaves the mark unplaced, and
// markRect then returns nothing. A mark that was not placed has no position to start from, so it
// jumps even when animate is true.
void ReticleScanningText::followTarget(bool animate) {
    const QHash<int, QRectF> frames = wordFrames();
    const auto frame = frames.constFind(m_targetIndex);
    if (frame == frames.cend()) {
        m_markPlaced = false;
        return;
    }
    const QRectF target = ReticleGeometry::markRect(*frame);
    if (animate && m_markPlaced) {
        m_mark.animateTo(target, m_clock->now());
        scheduleFrame();
    } else {
        m_mark.jumpTo(target);
    }
    m_markPlaced = true;
    update();
}

void ReticleScanningText::setTargetIndex(int index) {
    if (index == m_targetIndex)
        return;
    m_targetIndex = index;
    followTarget(true);
}

void ReticleScanningText::scheduleFrame() {
    if (m_frame)
        return;
    m_frame = m_clock->callAfter(MotionClock::kFrameInterval, this, [this] {
        // Cleared first, since scheduleFrame does nothing while an id is held. The repaint is
        // asked for before the motion is tested, so the resting position is painted too.
        m_frame.reset();
        update();
        if (m_mark.isMovingAt(m_clock->now()))
            scheduleFrame();
    });
}

void ReticleScanningText::startScan() {
    stopScan();
    // With fewer than two words there is nowhere to jump, so no call is scheduled and isScanning
    // stays false.
    if (totalWordCount() < 2) {
        followTarget(false);
        return;
    }
    setTargetIndex(0);
    scheduleJump();
}

void ReticleScanningText::stopScan() {
    if (m_scan)
        m_clock->cancel(*std::exchange(m_scan, std::nullopt));
}

// Each call schedules the next one after its jump. When the widget is not visible the chain ends
// with m_scan empty, which lets showEvent start it again.
void ReticleScanningText::scheduleJump() {
    m_scan = m_clock->callAfter(m_scanInterval, this, [this] {
        m_scan.reset();
        jump();
        if (isVisible())
            scheduleJump();
    });
}

void ReticleScanningText::jump() {
    const int count = totalWordCount();
    if (count < 2)
        return;
    // Draws again until the number is a valid word other than the current one: with 3 words and
    // target 1, only 0 and 2 pass. The check for two words above guarantees that such a number
    // exists, but the random source must come to return it for the loop to end.
    int next = m_random(count);
    while (next == m_targetIndex || next < 0 || next >= count)
        next = m_random(count);
    setTargetIndex(next);
}

void ReticleScanningText::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Places the mark for the current width before the scan starts, so a move to the first word
    // has somewhere to start from.
    followTarget(false);
    if (!isScanning())
        startScan();
}

void ReticleScanningText::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Only the jumps stop here; a pending repaint ends by itself once the spring rests.
    stopScan();
}

void ReticleScanningText::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // New frames move the mark with the word, unless it is on its way somewhere already.
    followTarget(m_mark.isMovingAt(m_clock->now()));
}

void ReticleScanningText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(m_font);
    painter.setPen(m_textColor.resolved());
    const QFontMetricsF metrics(m_font);
    const QHash<int, QRectF> frames = wordFrames();
    for (const QList<Word>& line : m_lines) {
        for (const Word& word : line) {
            const QRectF frame = frames.value(word.id);
            // drawText takes the baseline, not the top, hence the ascent.
            painter.drawText(QPointF(frame.left(), frame.top() + metrics.ascent()), word.text);
        }
    }

    const std::optional<QRectF> mark = markRect();
    if (!mark)
        return;
    const QColor colour = m_reticleColor.resolved();
    // The corner length follows the target at once; only the frame springs.
    const qreal corner = cornerLength(m_mark.target());
    QPen pen(colour, kBracketLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(brackets(*mark, corner));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(mark->center(), kDotDiameter / 2, kDotDiameter / 2);
}

} // namespace vontel::widgets
