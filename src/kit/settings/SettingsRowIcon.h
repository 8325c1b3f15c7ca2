#pragma once

#include <QImage>
#include <QString>

#include <optional>
#include <variant>

namespace vontel::kit {

// The icon of a row, a link or a pane: a symbol name (drawn by SettingsSymbol in rows) or an image.
class SettingsRowIcon {
public:
    static SettingsRowIcon symbol(const QString& name) { return SettingsRowIcon(name); }
    static SettingsRowIcon image(const QImage& image) { return SettingsRowIcon(image); }
    // A symbol icon when a name is given, none otherwise.
    static std::optional<SettingsRowIcon> fromSymbol(const std::optional<QString>& name) {
        return name ? std::optional(symbol(*name)) : std::nullopt;
    }

    bool isSymbol() const { return std::holds_alternative<QString>(m_value); }
    QString symbolName() const { return isSymbol() ? std::get<QString>(m_value) : QString(); }
    QImage imageValue() const { return isSymbol() ? QImage() : std::get<QImage>(m_value); }

private:
    explicit SettingsRowIcon(QString name) : m_value(std::move(name)) {}
    explicit SettingsRowIcon(QImage image) : m_value(std::move(image)) {}

    std::variant<QString, QImage> m_value;
};

} // namespace vontel::kit
