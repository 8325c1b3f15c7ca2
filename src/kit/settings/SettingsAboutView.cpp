/*
 * Builds the page from top to bottom in the constructor: a header with icon and name, a card with
 * the version row, then a card for each link list that has entries. setAction() runs from the
 * constructor and again for later changes; the first action creates the row and its button, and
 * later calls change those same widgets. A click reaches the current callback through m_run, which
 * setAction() replaces.
 */
#include "kit/settings/SettingsAboutView.h"

#include "kit/colors/VaskColor.h"
#include "kit/settings/KitLabel.h"
#include "kit/accessibility/AccessibleTree.h"
#include "kit/settings/SettingsButton.h"
#include "kit/settings/SettingsGroup.h"
#include "kit/settings/SettingsLinkRow.h"
#include "kit/settings/SettingsRow.h"
#include "kit/settings/SettingsValue.h"
#include "kit/settings/SystemFont.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>

namespace vontel::kit {

namespace {

constexpr int kHeaderSpacing = 10;
constexpr int kHeaderTop = 8;
constexpr int kHeaderBottom = 4;

// The icon square: the whole 56-point square takes taps. To a screen reader it is the program's
// name where a tap does something, and decoration above that name where it does not.
class AboutIcon : public QAbstractButton {
public:
    AboutIcon(QImage image, const QString& name, bool tappable, QWidget* parent)
        : QAbstractButton(parent), m_image(std::move(image)) {
        setFixedSize(SettingsAboutView::kIconSide, SettingsAboutView::kIconSide);
        setFocusPolicy(Qt::NoFocus);
        if (tappable)
            setAccessibleName(name);
        else
            setDecorative(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Scaled to fit without distortion: a 100 x 50 image becomes 56 x 28 and is centred, with
        // 14 points free above and below it.
        QSizeF fitted = m_image.deviceIndependentSize();
        fitted.scale(QSizeF(size()), Qt::KeepAspectRatio);
        p.drawImage(QRectF(QRectF(rect()).center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), m_image);
    }

private:
    QImage m_image;
};

SettingsGroup* linkGroup(const std::optional<QString>& title, const QList<SettingsAboutView::Link>& links) {
    auto* group = new SettingsGroup(title, std::nullopt, std::nullopt);
    for (const auto& link : links)
        group->addEntry(new SettingsLinkRow(link.title, link.icon, link.url));
    return group;
}

} // namespace

// Only an absent version falls back to bundleVersion(); an empty string that is passed in is kept
// and shown as empty.
SettingsAboutView::SettingsAboutView(const QString& name, std::optional<QImage> icon, std::optional<QString> version,
                                     const QString& versionLabel, std::optional<Action> action,
                                     const QString& actionLabel, std::optional<QString> status, QList<Link> links,
                                     QList<Link> more, std::optional<QString> moreTitle,
                                     std::function<void()> onIconTap, QWidget* parent)
    : SettingsPage(parent), m_icon(std::move(icon)), m_version(version ? *version : bundleVersion()),
      m_actionLabel(actionLabel) {
    // With no icon given, the application's window icon stands in. It is asked for at 112, twice
    // the drawn side, so that it stays sharp on a 2x screen. If that icon is null too, the header
    // holds only the name.
    if (!m_icon && qApp) {
        const QIcon appIcon = QApplication::windowIcon();
        if (!appIcon.isNull())
            m_icon = appIcon.pixmap(kIconSide * 2).toImage();
    }

    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, kHeaderTop, 0, kHeaderBottom);
    column->setSpacing(kHeaderSpacing);
    if (m_icon) {
        // One test of onIconTap decides both the accessible name and the connection below, so the
        // two have to stay in step.
        auto* iconView = new AboutIcon(*m_icon, name, bool(onIconTap), header);
        if (onIconTap)
            connect(iconView, &QAbstractButton::clicked, this, onIconTap);
        column->addWidget(iconView, 0, Qt::AlignHCenter);
    }
    column->addWidget(new KitLabel(name, systemFont(13, QFont::Medium), VaskColor::sand12(), header), 0,
                      Qt::AlignHCenter);
    addGroup(header);

    m_versionGroup = new SettingsGroup(std::nullopt, std::nullopt, std::nullopt);
    m_versionGroup->addEntry(
        new SettingsRow(versionLabel, std::nullopt, std::nullopt, std::nullopt, false, new SettingsValue(m_version)));
    // Has to follow the creation of m_versionGroup, because setAction() adds its row there. The
    // version row goes in before it and so stays on top.
    setAction(std::move(action), std::move(status));
    addGroup(m_versionGroup);
    if (!links.isEmpty())
        addGroup(linkGroup(std::nullopt, links));
    if (!more.isEmpty())
        addGroup(linkGroup(moreTitle, more));
}

void SettingsAboutView::setAction(std::optional<Action> action, std::optional<QString> status) {
    if (!action) {
        // The group keeps its entries: the row is hidden, not removed.
        if (m_actionRow)
            m_actionRow->hide();
        // With an empty m_run the button's click handler does nothing, and whatever the old
        // callback had captured is let go.
        m_run = {};
        return;
    }
    m_run = std::move(action->run);
    if (!m_actionRow) {
        m_actionButton = new SettingsButton(action->title, std::nullopt, SettingsButtonProminence::primary, action->isBusy);
        // Reads m_run at the time of the click, so this one connection serves every later
        // callback.
        connect(m_actionButton, &QAbstractButton::clicked, this, [this] {
            if (m_run)
                m_run();
        });
        m_actionRow = new SettingsRow(m_actionLabel, std::nullopt, status, std::nullopt, false, m_actionButton);
        m_versionGroup->addEntry(m_actionRow);
        return;
    }
    // The row exists from an earlier call, so it is updated in place. The show() below also brings
    // back a row that a call without an action had hidden; the group notices this through its
    // event filter and sets its hairlines again.
    m_actionButton->setTitle(action->title);
    m_actionButton->setBusy(action->isBusy);
    m_actionRow->setDetail(status);
    m_actionRow->show();
}

QString SettingsAboutView::composeVersion(const QString& shortVersion, const std::optional<QString>& build) {
    // "2.1" with build "407" gives "2.1 (407)"; with build "2.1", an empty build or none it gives
    // "2.1".
    if (build && !build->isEmpty() && *build != shortVersion)
        return shortVersion + QStringLiteral(" (") + *build + QStringLiteral(")");
    return shortVersion;
}

QString SettingsAboutView::bundleVersion() {
    if (!QCoreApplication::instance())
        return QString();
    // A property that was never set comes back invalid and is passed on as no build, which leaves
    // the version alone.
    const QVariant build = QCoreApplication::instance()->property("buildVersion");
    return composeVersion(QCoreApplication::applicationVersion(),
                          build.isValid() ? std::optional(build.toString()) : std::nullopt);
}

} // namespace vontel::kit
