#pragma once

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace vontel::kit {

class KitLabel;
class SettingsSymbol;

// A rounded card of rows 24 pt inside the page's edges, with an optional title above it, an info
// symbol at its top right and a footnote below. Entries are separated by hairlines that start at
// the rows' title column, except before a subordinate row; hidden entries take no part.
// Main thread.
class SettingsGroup : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 16;

    SettingsGroup(std::optional<QString> title, std::optional<QString> info, std::optional<QString> footnote,
                  QWidget* parent = nullptr);

    void addEntry(QWidget* entry);
    QList<QWidget*> entries() const { return m_entries; }
    // The hairlines now in the card, in order; for tests.
    // After an entry is shown or hidden, the hairlines follow on the next turn of the event loop.
    int hairlineCount() const;
    // The entries each hairline follows.
    QList<QWidget*> entriesFollowedByHairlines() const;

    SettingsSymbol* infoSymbol() const { return m_infoSymbol; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();

    QWidget* m_card;
    QVBoxLayout* m_cardLayout;
    QWidget* m_infoStrip = nullptr;
    SettingsSymbol* m_infoSymbol = nullptr;
    QList<QWidget*> m_entries;
    QList<QWidget*> m_hairlines;
    QList<QWidget*> m_hairlineAfter;
    bool m_relayoutPending = false;
};

} // namespace vontel::kit
