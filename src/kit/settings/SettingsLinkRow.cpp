/*
 * Turns a whole settings row into one link button: a SettingsRow child fills it edge to edge, and
 * the button itself paints just the focus ring. Entering and leaving set the target of an
 * EasedValue, whose changes repaint the row's control, and the arrow asks the link for
 * arrowColor() whenever it paints. A click hands the stored address to the shared UrlOpener.
 * Screen readers reach the row through a factory that the first row built installs.
 */
#include "kit/settings/LiteralTitle.h"
#include "kit/settings/SettingsLinkRow.h"

#include "kit/colors/VaskColor.h"
#include "kit/settings/EasedValue.h"
#include "kit/settings/SettingsRow.h"
#include "kit/settings/SettingsSymbol.h"
#include "kit/style/FocusRing.h"
#include "platform/UrlOpener.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QVBoxLayout>

namespace vontel::kit {

namespace {

constexpr qreal kArrowSize = 11;
constexpr int kArrowTrailing = 4;
constexpr int kHoverMs = 100;
constexpr qreal kFocusCornerRadius = 8;
const QString kArrow = QStringLiteral("arrow.up.right");

class LinkArrow : public QWidget {
public:
    explicit LinkArrow(const SettingsLinkRow* link) : m_link(link) {
        const QSizeF size = SettingsSymbol::symbolSize(link, kArrow, kArrowSize);
        // Rounds the symbol's size up so that none of it is cut, then adds the trailing gap: a
        // symbol 9.3 wide gives 10 + 4 = 14, and paintEvent centres it in the first 10.
        setFixedSize(int(std::ceil(size.width())) + kArrowTrailing, int(std::ceil(size.height())));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box(0, 0, width() - kArrowTrailing, height());
        SettingsSymbol::paint(p, this, kArrow, box.center(), kArrowSize, QFont::DemiBold, m_link->arrowColor());
    }

private:
    const SettingsLinkRow* m_link;
};

// Screen readers announce the row as a link named by its title.
QAccessibleInterface* linkRowAccessible(const QString& className, QObject* object) {
    // Qt offers a factory the class names up the object's inheritance chain, so this match is what
    // makes the static_cast below valid. Null lets Qt go on looking.
    if (className != QLatin1String("vontel::kit::SettingsLinkRow") || !object || !object->isWidgetType())
        return nullptr;
    auto* link = static_cast<SettingsLinkRow*>(object);
    return new QAccessibleWidget(link, QAccessible::Link, link->text());
}

} // namespace

SettingsLinkRow::SettingsLinkRow(const QString& title, std::optional<SettingsRowIcon> icon, const QUrl& url,
                                 QWidget* parent)
    : QAbstractButton(parent), m_url(url), m_hover(new EasedValue(kHoverMs, this)) {
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(linkRowAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setLiteralTitle(this, title);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::follow(this);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The arrow receives a link that is still being built, so its constructor may only measure
    // with it. Painting comes later and needs m_hover, which the initialiser list has already set.
    m_row = new SettingsRow(title, icon, std::nullopt, std::nullopt, false, new LinkArrow(this), this);
    // The whole row is the button: its parts take no clicks of their own.
    m_row->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_row);
    connect(m_hover, &EasedValue::changed, m_row->control(), qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, [this] { platform::UrlOpener::shared().open(m_url); });
}

QColor SettingsLinkRow::arrowColor() const {
    return mix(VaskColor::sand11().resolved(), VaskColor::sand12().resolved(), m_hover->value());
}

// The layout has no margins, so the row's own hints are the size of the whole button.
QSize SettingsLinkRow::sizeHint() const { return m_row->sizeHint(); }
QSize SettingsLinkRow::minimumSizeHint() const { return m_row->minimumSizeHint(); }

void SettingsLinkRow::paintEvent(QPaintEvent*) {
    if (!FocusRing::isShown(this))
        return;
    QPainter p(this);
    FocusRing::paint(p, QRectF(rect()), kFocusCornerRadius);
}

void SettingsLinkRow::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    m_hover->setTarget(true);
    QAbstractButton::enterEvent(event);
}

void SettingsLinkRow::leaveEvent(QEvent* event) {
    m_hovered = false;
    m_hover->setTarget(false);
    QAbstractButton::leaveEvent(event);
}

} // namespace vontel::kit
