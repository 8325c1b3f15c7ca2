#pragma once

#include "kit/settings/SettingsPage.h"
#include "providers/LLMCall.h"
#include "providers/LLMProviderKind.h"
#include "providers/MiMoCluster.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>


namespace vontel {

class AppState;

namespace kit {
class KitLabel;
class SettingsButton;
class SettingsIconButton;
class SettingsMenuButton;
class SettingsRow;
class SettingsSymbol;
class SettingsTextField;
} // namespace kit

namespace menubar {

// The provider settings: the provider and MiMo's cluster (stored as soon as they are picked), the
// custom endpoint's base address, the API key in a secure field and the model, all saved by the
// validate button (or Return in a field), which then sends the provider's test request and shows
// its confirmation or its error beside the button, in up to two lines with the whole text as tooltip. Every value lives behind the application state.
// Main thread.
class ProviderPane : public kit::SettingsPage {
    Q_OBJECT
public:
    using Kind = providers::LLMProviderKind;
    using Cluster = providers::MiMoCluster;

    struct ValidateResult {
        bool success = false;
        QString text;
        bool operator==(const ValidateResult&) const = default;
    };

    static constexpr int kFieldWidth = 260;
    static constexpr qreal kTooltipWidth = 200;
    static constexpr qreal kStatusTooltipWidth = 280;
    // Shorter keys or addresses are not looked for in a reply: they would match ordinary words.
    static constexpr qsizetype kMinimumSecretLength = 8;

    explicit ProviderPane(AppState& appState, QWidget* parent = nullptr);
    ~ProviderPane() override;

    // The page of a kind where its keys are made; none for the custom endpoint.
    static std::optional<QUrl> apiKeyPage(Kind kind);
    static QString providerLabel(Kind kind);
    static QString clusterLabel(Cluster cluster);
    // The reply with every whole occurrence of the key and every occurrence of the address as "…".
    static QString withoutSecrets(QString text, const QString& apiKey, const QString& baseURL);
    // The result text in lines of `width`, as many as it takes: the whole message is read there.
    static QStringList statusLines(const QString& text, const QFont& font, qreal width);

    Kind providerKind() const { return m_providerKind; }
    bool isValidating() const { return m_isValidating; }
    const std::optional<ValidateResult>& validateResult() const { return m_validateResult; }

    void validateAndSave();

    kit::SettingsMenuButton* providerMenu() const { return m_providerMenu; }
    kit::SettingsMenuButton* clusterMenu() const { return m_clusterMenu; }
    kit::SettingsRow* clusterRow() const { return m_clusterRow; }
    kit::SettingsRow* baseURLRow() const { return m_baseURLRow; }
    kit::SettingsTextField* baseURLField() const { return m_baseURLField; }
    kit::SettingsTextField* apiKeyField() const { return m_apiKeyField; }
    kit::SettingsTextField* modelField() const { return m_modelField; }
    kit::SettingsIconButton* keyPageButton() const { return m_keyPageButton; }
    kit::SettingsSymbol* endpointHint() const { return m_endpointHint; }
    kit::SettingsButton* validateButton() const { return m_validateButton; }
    QWidget* statusLine() const { return m_statusLine; }
    kit::KitLabel* statusText() const { return m_statusText; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void providerChanged(Kind kind);
    void clusterChanged(Cluster cluster);
    void finishValidation(const ValidateResult& result);
    void setValidateResult(const std::optional<ValidateResult>& result);
    void refresh();
    void layoutStatusText();

    AppState& m_appState;
    Kind m_providerKind = Kind::gemini;
    Cluster m_mimoCluster = Cluster::cn;
    bool m_isValidating = false;
    std::optional<ValidateResult> m_validateResult;
    bool m_loading = false;
    providers::LLMCall m_validation;

    kit::SettingsMenuButton* m_providerMenu = nullptr;
    kit::SettingsMenuButton* m_clusterMenu = nullptr;
    kit::SettingsSymbol* m_endpointHint = nullptr;
    kit::SettingsRow* m_clusterRow = nullptr;
    kit::SettingsRow* m_baseURLRow = nullptr;
    kit::SettingsTextField* m_baseURLField = nullptr;
    kit::SettingsIconButton* m_keyPageButton = nullptr;
    kit::SettingsTextField* m_apiKeyField = nullptr;
    kit::SettingsTextField* m_modelField = nullptr;
    kit::SettingsButton* m_validateButton = nullptr;
    QWidget* m_actionRow = nullptr;
    QWidget* m_statusLine = nullptr;
    QWidget* m_statusIcon = nullptr;
    kit::KitLabel* m_statusText = nullptr;
};

} // namespace menubar
} // namespace vontel
