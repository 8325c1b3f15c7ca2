#include "PopupPanel.h"

#include "kit/colors/WindowMaterial.h"
#include "platform/InputShape.h"
#include "platform/SystemMove.h"
#include "widgets/theme/LayeredShadowModifier.h"

#include <QMouseEvent>
#include <QWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>
#include <utility>

namespace vontel::panel {

namespace {

constexpr double kTintOpacity = 0.7;
constexpr QColor kDarkHairline{255, 255, 255, 26};
constexpr QColor kLightHairline{0, 0, 0, 20};
constexpr const char* kScrollBarStyle =
    "QScrollBar:vertical { background: transparent; width: 10px; margin: 16px 3px 16px 0; }"
    "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 140); border-radius: 3px; min-height: 24px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }";

// The shadow a floating window casts: a faint rim close by and a soft shade falling below.
constexpr double kShadowBlur = 7;
constexpr double kShadowDrop = 8;
constexpr double kRimBlur = 0.75;
constexpr double kRimDrop = 0.5;
// Where the shade fades out: three deviations of each blur, and the rim's drop.
constexpr int kShadowReach = 24;
constexpr QMargins kShadowMargins{kShadowReach, kShadowReach - int(kShadowDrop), kShadowReach,
                                  kShadowReach + int(kShadowDrop)};

widgets::ShadowLayers shadowLayers(bool dark) {
    return {{QColor(0, 0, 0, dark ? 110 : 46), kRimBlur, 0, kRimDrop},
            {QColor(0, 0, 0, dark ? 130 : 72), kShadowBlur, 0, kShadowDrop}};
}

QPainterPath roundedOutline(const QRect& rect) {
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect), PopupPanel::kCornerRadius, PopupPanel::kCornerRadius);
    return outline;
}

// The shadow of a panel just large enough that its middle rows and columns repeat the straight
// edges' shade, the panel itself cut out: no shade shows through its translucent body.
QPixmap shadowTile(bool dark, qreal scale) {
    const int side = 2 * (int(PopupPanel::kCornerRadius) + kShadowReach) + 1;
    const QRect body(kShadowMargins.left(), kShadowMargins.top(), side, side);
    const QSize size = body.marginsAdded(kShadowMargins).size();
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    painter.fillPath(roundedOutline(body), Qt::black);
    painter.end();
    image = widgets::LayeredShadowModifier::composite(image, shadowLayers(dark), scale);
    painter.begin(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(roundedOutline(body), Qt::black);
    painter.end();
    QPixmap tile = QPixmap::fromImage(image);
    tile.setDevicePixelRatio(scale);
    return tile;
}

// Qt hands a translucent fill of more than about a hundred device rows to its worker threads; for
// the thin strips repainted while text streams in, waking them costs far more than the fill.
void fillInBands(QPainter& painter, const QRect& area, const QColor& color) {
    const int rows = std::max(1, int(64 / painter.device()->devicePixelRatioF()));
    for (int top = area.top(); top <= area.bottom(); top += rows)
        painter.fillRect(QRect(area.left(), top, area.width(), std::min(rows, area.bottom() + 1 - top)), color);
}

} // namespace

QColor PopupPanel::tintColor(bool dark) {
    QColor tint = dark ? QColor(27, 27, 26) : QColor(246, 244, 240);
    tint.setAlphaF(kTintOpacity);
    return tint;
}

QColor PopupPanel::backgroundColor(bool dark) {
    // The tint alone would let 30 % of the desktop through; a blur, where a desktop has one, is what
    // makes that unreadable.
    return kit::WindowMaterial::behind(tintColor(dark), dark);
}

PopupPanel::PopupPanel(std::unique_ptr<QWidget> content, bool dark)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_content(content.get()),
      m_scrollArea(new QScrollArea(this)) {
    setDark(dark);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("PopupPanel"));

    m_scrollArea->setFrameShape(QFrame::NoFrame);
    // Only the content's controls take the keyboard, never the frame around them.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setAutoFillBackground(false);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    m_scrollArea->setWidget(content.release());
    // The scroll area paints its widget's background; the panel's own background shows instead.
    m_content->setAutoFillBackground(false);
    // A slim bar that stays clear of the rounded corners.
    m_scrollArea->verticalScrollBar()->setStyleSheet(QString::fromLatin1(kScrollBarStyle));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scrollArea);
}

void PopupPanel::setContentOverflows(bool overflows) {
    m_scrollArea->setVerticalScrollBarPolicy(overflows ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void PopupPanel::setDark(bool dark) {
    m_fill = backgroundColor(dark);
    m_hairline = dark ? kDarkHairline : kLightHairline;
    if (std::exchange(m_dark, dark) != dark)
        m_shadowTile = QPixmap();
    update();
}

void PopupPanel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect panel = panelRect();
    // Where the outline runs straight, plain rectangles paint the same pixels as the shape: the
    // parts repainted there at every snapshot (new text, the scroll bar's strip down the edge) are
    // filled without clipping a curved path against them. Only on whole device pixels per point:
    // elsewhere the edges fall between device pixels and the shape's smoothing shows.
    const qreal scale = painter.device()->devicePixelRatioF();
    QRegion straight;
    if (scale == std::round(scale)) {
        const int corner = int(std::ceil(kCornerRadius)) + 1;
        straight = QRegion(rect().left(), panel.top() + corner, rect().width(), panel.height() - 2 * corner) +
                   QRegion(panel.left() + corner, rect().top(), panel.width() - 2 * corner, rect().height());
    }
    const QRegion plain = event->region().intersected(straight);
    if (!plain.isEmpty()) {
        if (const QRegion shade = plain.subtracted(panel); !shade.isEmpty()) {
            painter.save();
            painter.setClipRegion(shade);
            paintShadow(painter);
            painter.restore();
        }
        const QRect edges[] = {QRect(panel.left(), panel.top(), panel.width(), 1),
                               QRect(panel.left(), panel.bottom(), panel.width(), 1),
                               QRect(panel.left(), panel.top(), 1, panel.height()),
                               QRect(panel.right(), panel.top(), 1, panel.height())};
        for (const QRect& area : plain) {
            const QRect body = area.intersected(panel);
            if (body.isEmpty())
                continue;
            fillInBands(painter, body, m_fill);
            for (const QRect& edge : edges)
                fillInBands(painter, body.intersected(edge), m_hairline);
        }
    }
    const QRegion curved = event->region().subtracted(straight);
    if (curved.isEmpty())
        return;
    if (!plain.isEmpty())
        painter.setClipRegion(curved);
    if (panel != rect())
        paintShadow(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = roundedOutline(panel);
    painter.fillPath(shape, m_fill);
    QPainterPath border;
    border.addRoundedRect(QRectF(panel).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5, kCornerRadius - 0.5);
    painter.setPen(QPen(m_hairline, 1));
    painter.drawPath(border);
}

void PopupPanel::paintShadow(QPainter& painter) {
    const qreal scale = devicePixelRatioF();
    if (m_shadowTile.isNull() || m_shadowTile.devicePixelRatio() != scale)
        m_shadowTile = shadowTile(m_dark, scale);
    // Each corner piece holds the rounded corner and the shade around it whole; the edges between
    // them stretch, and the middle, the panel itself, stays clear.
    const int inner = int(kCornerRadius) + kShadowReach;
    const QMargins pieces = kShadowMargins + QMargins(inner, inner, inner, inner);
    const QRect target = rect();
    const qreal xs[] = {qreal(target.left()), qreal(target.left() + pieces.left()),
                        qreal(target.right() + 1 - pieces.right()), qreal(target.right() + 1)};
    const qreal ys[] = {qreal(target.top()), qreal(target.top() + pieces.top()),
                        qreal(target.bottom() + 1 - pieces.bottom()), qreal(target.bottom() + 1)};
    // The tile's own pixels, at its device pixel ratio.
    const qreal width = m_shadowTile.width();
    const qreal height = m_shadowTile.height();
    const qreal sourceXs[] = {0, pieces.left() * scale, width - pieces.right() * scale, width};
    const qreal sourceYs[] = {0, pieces.top() * scale, height - pieces.bottom() * scale, height};
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            if (column == 1 && row == 1)
                continue;
            painter.drawPixmap(QRectF(xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row]),
                               m_shadowTile,
                               QRectF(sourceXs[column], sourceYs[row], sourceXs[column + 1] - sourceXs[column],
                                      sourceYs[row + 1] - sourceYs[row]));
        }
    }
}

void PopupPanel::mousePressEvent(QMouseEvent* event) {
    // The shadow is no part of the panel: where the window system cannot let presses there
    // through, they do nothing.
    if (!panelRect().contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    emit dragStarted();
    // The window manager moves the panel where it can; elsewhere the panel follows the mouse.
    if (QWindow* window = windowHandle()) {
        if (m_watchedWindow != window) {
            // Every press and release of the window, whichever widget ends up with it.
            window->installEventFilter(this);
            m_watchedWindow = window;
        }
        if (window->startSystemMove()) {
            m_systemMoveAsked = true;
            return;
        }
    }
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void PopupPanel::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragOffset && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - *m_dragOffset);
    else
        QWidget::mouseMoveEvent(event);
}

void PopupPanel::mouseReleaseEvent(QMouseEvent* event) {
    m_dragOffset.reset();
    QWidget::mouseReleaseEvent(event);
}

bool PopupPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle()) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_systemMoveAsked = false;
        } else if (event->type() == QEvent::MouseButtonRelease && m_systemMoveAsked) {
            // The button came up before the window manager took the pointer (a tap, a press and
            // release in the same instant): the move it is about to start would never see a release.
            m_systemMoveAsked = false;
            platform::cancelSystemMove(*windowHandle());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PopupPanel::setComposited(bool composited) {
    if (composited == m_composited)
        return;
    m_composited = composited;
    layout()->setContentsMargins(shadowMargins());
    applyShape();
    update();
}

QMargins PopupPanel::shadowMargins() const { return isComposited() ? kShadowMargins : QMargins(); }

void PopupPanel::applyShape() {
    if (!m_composited)
        return;
    if (*m_composited) {
        clearMask();
        if (QWindow* window = windowHandle())
            platform::setInputShape(*window, roundedOutline(panelRect()));
        return;
    }
    if (QWindow* window = windowHandle())
        platform::setInputShape(*window, std::nullopt);
    setMask(QRegion(roundedOutline(rect()).toFillPolygon().toPolygon()));
}

void PopupPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyShape();
}

void PopupPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The input shape belongs to the native window, which exists from the first show.
    applyShape();
}

void PopupPanel::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    emit moved();
}

} // namespace vontel::panel
