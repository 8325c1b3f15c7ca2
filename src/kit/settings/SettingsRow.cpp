/*
 * Lays out one settings row as an icon square, a column with the title line above the detail, and
 * a trailing slot for the control. The constructor makes the widgets first and then fills them
 * through setIcon, setDetail and setControl, so later changes take the same path as the first
 * values. Detail text goes through detailMarkup, which escapes it before adding tags, and an
 * activated link is handed to the platform's URL opener. A subordinate row also paints a connector
 * through its icon column. Each resize is passed on to the enclosing page, if there is one.
 */
#include "kit/settings/SettingsRow.h"

#include "core/Localization.h"
#include "kit/colors/VaskColor.h"
#include "kit/settings/KitLabel.h"
#include "kit/settings/SettingsPage.h"
#include "kit/settings/SettingsSymbol.h"
#include "kit/settings/SettingsTextField.h"
#include "kit/settings/SystemFont.h"
#include "kit/style/FocusRing.h"
#include "kit/tooltip/GlassTooltipEmitter.h"
#include "platform/UrlOpener.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

namespace vontel::kit {

namespace {

constexpr int kPadding = 12;
constexpr int kSpacing = 10;
constexpr int kTextSpacing = 2;
constexpr int kTitleSpacing = 5;
constexpr int kControlLeading = 16;
constexpr qreal kTextSize = 13;
constexpr qreal kIconSymbolSize = 13;
constexpr qreal kIconCornerRadius = 4;
constexpr qreal kInfoSymbolSize = 12;
constexpr qreal kInfoMaxWidth = 280;
constexpr const char* kInfoSymbolProperty = "vontelInfoSymbol";

// The info symbol is a picture to a screen reader, named as what it offers and described by its
// help, which its tooltip shows.
QAccessibleInterface* infoSymbolAccessible(const QString&, QObject* object) {
    // Only symbols marked by makeInfoSymbol are claimed here. Null for everything else lets Qt go
    // on to its other factories and its own interfaces.
    if (object && object->isWidgetType() && object->property(kInfoSymbolProperty).toBool())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    return nullptr;
}

// The icon square: an image scaled to fit and rounded, a symbol, or nothing.
class RowIconView : public QWidget {
public:
    explicit RowIconView(QWidget* parent) : QWidget(parent) {
        setFixedSize(SettingsRow::kIconSide, SettingsRow::kIconSide);
        // The picture takes no pointer events, so they reach the row beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setIcon(const std::optional<SettingsRowIcon>& icon) {
        m_icon = icon;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_icon)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF square(rect());
        if (m_icon->isSymbol()) {
            SettingsSymbol::paint(p, this, m_icon->symbolName(), square.center(), kIconSymbolSize, QFont::Medium,
                                  VaskColor::sand11().resolved());
            return;
        }
        const QImage image = m_icon->imageValue();
        if (image.isNull())
            return;
        // Sizes are in device-independent units, so a 64 by 32 pixel image with a ratio of 2
        // counts as 32 by 16. Fitted into the 16 by 16 square it becomes 16 by 8, and centring
        // puts it at (0, 4). A smaller image is enlarged in the same way.
        QSizeF fitted = image.deviceIndependentSize();
        fitted.scale(square.size(), Qt::KeepAspectRatio);
        const QRectF target(square.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        // The clip follows the fitted picture and not the square, so a wide or tall image gets its
        // own corners rounded.
        QPainterPath clip;
        clip.addRoundedRect(target, kIconCornerRadius, kIconCornerRadius);
        p.setClipPath(clip);
        p.drawImage(target, image);
    }

private:
    std::optional<SettingsRowIcon> m_icon;
};

} // namespace

SettingsSymbol* makeInfoSymbol(const QString& info, QWidget* parent) {
    return makeInfoSymbol(info, kInfoMaxWidth, kInfoSymbolSize, VaskColor::sand10(), parent);
}

SettingsSymbol* makeInfoSymbol(const QString& help, std::optional<qreal> maxWidth, qreal pointSize,
                               AdaptiveColor color, QWidget* parent) {
    // The static initialiser runs once, so the factory is installed with the first info symbol and
    // not again for later ones.
    static const bool accessibleInstalled = (QAccessible::installFactory(infoSymbolAccessible), true);
    Q_UNUSED(accessibleInstalled);
    auto* symbol = new SettingsSymbol(QStringLiteral("info.circle"), pointSize, QFont::Normal, color, parent);
    // With this attribute on, the pointer would pass through to the widget beneath, and hovering
    // could not bring up the tooltip.
    symbol->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    symbol->setFocusPolicy(Qt::TabFocus);
    FocusRing::follow(symbol);
    // Set before the name and description: those calls can already make Qt ask for the accessible
    // interface, and infoSymbolAccessible knows the symbol by this property alone.
    symbol->setProperty(kInfoSymbolProperty, true);
    symbol->setAccessibleName(L(QStringLiteral("settings.moreInfo")));
    symbol->setAccessibleDescription(help);
    vaskTooltip(symbol, help, maxWidth);
    return symbol;
}

SettingsRow::SettingsRow(const QString& title, std::optional<SettingsRowIcon> icon, std::optional<QString> detail,
                         std::optional<QString> info, bool subordinate, QWidget* control, QWidget* parent)
    : QWidget(parent), m_subordinate(subordinate) {
    setProperty(kSubordinateProperty, subordinate);
    setMinimumHeight(subordinate ? kSubordinateMinimumHeight : kMinimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout(this);
    // Both kinds of row leave 20 for the content at their minimum height: 44 - 12 - 12, or 32 - 0
    // - 12.
    row->setContentsMargins(0, subordinate ? 0 : kPadding, 0, kPadding);
    row->setSpacing(kSpacing);

    // The square takes its place even without an icon, so titles line up from row to row.
    auto* iconView = new RowIconView(this);
    m_iconView = iconView;
    row->addWidget(iconView, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(kTextSpacing);
    auto* titleLine = new QHBoxLayout;
    m_titleLine = titleLine;
    titleLine->setSpacing(kTitleSpacing);
    m_title = new KitLabel(title, systemFont(kTextSize), VaskColor::sand12(), this);
    titleLine->addWidget(m_title);
    if (info) {
        m_infoSymbol = makeInfoSymbol(*info, this);
        titleLine->addWidget(m_infoSymbol, 0, Qt::AlignVCenter);
    }
    // The stretch takes the spare width, which keeps the info symbol right beside the title.
    titleLine->addStretch(1);
    column->addLayout(titleLine);
    m_detailLabel = new KitLabel(QString(), systemFont(kTextSize), VaskColor::sand11(), this);
    // The text comes from detailMarkup as HTML. With the format left to detection, escaped text
    // without a tag could be taken for plain and show its entities.
    m_detailLabel->setTextFormat(Qt::RichText);
    m_detailLabel->setWordWrap(true);
    m_detailLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    {
        QPalette p = m_detailLabel->palette();
        p.setColor(QPalette::Link, VaskColor::blueA9().resolved());
        m_detailLabel->setPalette(p);
    }
    connect(m_detailLabel, &QLabel::linkActivated, this,
            [](const QString& link) { platform::UrlOpener::shared().open(QUrl(link)); });
    column->addWidget(m_detailLabel);
    row->addLayout(column, 1);

    m_controlLayout = new QHBoxLayout;
    m_controlLayout->setContentsMargins(kControlLeading, 0, 0, 0);
    row->addLayout(m_controlLayout);

    // These calls come last because they need the icon view, the detail label and the control
    // layout, and setControl reads the title through nameControl.
    setIcon(icon);
    setDetail(detail);
    setControl(control);
}

QString SettingsRow::title() const { return m_title->text(); }

void SettingsRow::setTitle(const QString& title) {
    m_title->setText(title);
    setAccessibleName(title);
    nameControl();
}

QLabel* SettingsRow::titleLabel() const { return m_title; }
QLabel* SettingsRow::detailLabel() const { return m_detailLabel; }

void SettingsRow::setDetail(const std::optional<QString>& detail) {
    m_detail = detail;
    m_detailLabel->setText(detail ? detailMarkup(*detail) : QString());
    // No detail hides the label, while an empty one leaves it visible without text.
    m_detailLabel->setVisible(detail.has_value());
    // Tab stops at a detail only for the links in it.
    m_detailLabel->setFocusPolicy(m_detailLabel->text().contains(QLatin1String("<a ")) ? Qt::StrongFocus : Qt::NoFocus);
}

void SettingsRow::setIcon(const std::optional<SettingsRowIcon>& icon) {
    m_icon = icon;
    // A subordinate row keeps its square empty, so the connector shows through it.
    static_cast<RowIconView*>(m_iconView)->setIcon(m_subordinate ? std::nullopt : icon);
}

void SettingsRow::setControl(QWidget* control) {
    // Without this check, setting the same control again would delete the widget that is about to
    // be added.
    if (control == m_control)
        return;
    // A deleted widget leaves its layout by itself, so the slot is empty for the next one. On the
    // first call the pointer is null and nothing happens.
    delete m_control;
    m_control = control;
    if (control)
        m_controlLayout->addWidget(control, 0, Qt::AlignVCenter);
    nameControl();
}

void SettingsRow::nameControl() {
    // A text field shows no label of its own: the row's title is its name, also where the field
    // stands with a hint or a button beside it.
    auto* field = qobject_cast<SettingsTextField*>(m_control);
    // When the control is a container, the first text field found inside it gets the title.
    if (!field && m_control)
        field = m_control->findChild<SettingsTextField*>();
    if (field)
        field->lineEdit()->setAccessibleName(title());
}

// Escaping comes before any tag is added, so the text's own angle brackets stay text: "a < b,
// *now*" becomes "a &lt; b, <i>now</i>".
QString SettingsRow::detailMarkup(const QString& detail) {
    QString text = Localization::lookup(detail).toHtmlEscaped();
    // The label may hold anything but a closing bracket, the address anything but white space and
    // a closing parenthesis.
    static const QRegularExpression link(QStringLiteral(R"(\[([^\]]+)\]\(([^)\s]+)\))"));
    QString linked;
    qsizetype last = 0;
    for (auto it = link.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        linked += text.mid(last, match.capturedStart() - last);
        // The address was escaped with the rest; unescape it to judge it, escape it again to write it.
        QString address = match.captured(2);
        address.replace(QLatin1String("&amp;"), QLatin1String("&"));
        const QUrl url(address);
        // Both values go through a single arg call, so an encoded sequence such as %2F in the
        // address is not taken for the placeholder %2. The label is already escaped and goes in as
        // it is.
        if (platform::UrlOpener::isWebAddress(url))
            linked += QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                                                  match.captured(1));
        else
            linked += match.captured(1);
        last = match.capturedEnd();
    }
    linked += text.mid(last);
    static const QRegularExpression strong(QStringLiteral(R"(\*\*(\S(?:.*?\S)?)\*\*)"));
    static const QRegularExpression emphasis(QStringLiteral(R"(\*(\S(?:.*?\S)?)\*)"));
    // The underscores must not touch a word character on their outer sides, so snake_case_name
    // keeps its own.
    static const QRegularExpression underscore(QStringLiteral(R"((?<![\w])_(\S(?:.*?\S)?)_(?![\w]))"));
    static const QRegularExpression code(QStringLiteral(R"(`([^`]+)`)"));
    linked.replace(code, QStringLiteral("<code>\\1</code>"));
    // Strong must come before emphasis. The emphasis pattern would match the first four characters
    // of **a** and leave <i>*a</i>* behind.
    linked.replace(strong, QStringLiteral("<b>\\1</b>"));
    linked.replace(emphasis, QStringLiteral("<i>\\1</i>"));
    linked.replace(underscore, QStringLiteral("<i>\\1</i>"));
    // Line breaks are converted last: the dots in the strong, emphasis and underscore patterns
    // stop at a newline, so none of the three runs from one line into the next.
    linked.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return linked;
}

QPainterPath SettingsRow::connectorPath(const QRectF& r) {
    // The horizontal run lies at the middle of the content, leaving out the bottom padding. In a
    // row 32 high m is (0 + 32 - 12) / 2 = 10, so the line goes from (8, 0) down to (8, 4), curves
    // to (14, 10) and ends at (22, 10). The 8 is the middle of the icon square and is not taken
    // from r, so r has to start at x = 0.
    const qreal m = (r.top() + r.bottom() - kPadding) * 0.5;
    const qreal e = r.right() - 4;
    QPainterPath path;
    path.moveTo(8, r.top());
    path.lineTo(8, m - 6);
    path.quadTo(QPointF(8, m), QPointF(14, m));
    path.lineTo(e, m);
    return path;
}

void SettingsRow::paintEvent(QPaintEvent*) {
    if (!m_subordinate)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(VaskColor::sand8().resolved(), 1, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    p.setPen(pen);
    p.drawPath(connectorPath(QRectF(0, 0, kIconColumn, height())));
}

int SettingsRow::alignedHeight() const {
    // Without a detail the actual height already is the aligned one.
    if (!m_detail)
        return height();
    const QMargins margins = layout()->contentsMargins();
    const int content = std::max({m_iconView->sizeHint().height(), m_titleLine->sizeHint().height(),
                                  m_controlLayout->sizeHint().height()});
    // The detail label is left out of the sum. In an ordinary row, content 24 high gives 12 + 24 +
    // 12 = 48, while 16 gives 40 and the minimum of 44 wins.
    return std::max(minimumHeight(), margins.top() + content + margins.bottom());
}

void SettingsRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (auto* page = SettingsPage::pageOf(this))
        page->rowResized();
}

} // namespace vontel::kit
