#pragma once

#include "panel/ToolPanelModel.h"
#include "../state/AppStateFixture.h"
#include "widgets/translation/TranslationMarkdownStreamSource.h"

#include <chrono>
#include <ostream>

namespace vontel::panel {

inline void PrintTo(const ToolPanelModel::TranslationPhase& phase, std::ostream* os) {
    static const char* const names[] = {"idle", "translating", "finished", "failed"};
    *os << names[static_cast<int>(phase.state())];
    if (!phase.message().isEmpty())
        *os << "(" << phase.message().toStdString() << ")";
}

} // namespace vontel::panel

namespace vontel::test {

// A real panel model over the application-state fixture: its providers answer when the test
// says, its clock moves by hand, its settings and keys are the fixture's.
class ToolPanelModelFixture : public AppStateFixture {
protected:
    using Model = panel::ToolPanelModel;
    using Phase = Model::TranslationPhase;
    using State = Phase::State;

    Model& model() {
        if (!m_model) {
            Model::Services services;
            services.openSettings = [this] { return openSettings(); };
            services.provider = [this](Kind kind) -> providers::LLMProvider& {
                return translationClient ? *translationClient : provider(kind);
            };
            services.loadAPIKey = [this](Kind kind) { return keyStore.loadAPIKey(kind); };
            services.clock = [this] { return m_now; };
            services.clipboard = &clipboard;
            m_model = std::make_unique<Model>(state(), services);
        }
        return *m_model;
    }

    void destroyModel() { m_model.reset(); }
    void advance(std::chrono::milliseconds by) { m_now += by; }
    void setSetting(const QString& key, const QString& value) { openSettings()->setValue(key, value); }
    QString setting(const QString& key) { return openSettings()->value(key).toString(); }
    // What the Markdown views would read now.
    QString pushed() { return model().translationMarkdownSource()->latestSnapshot(); }

    // Translation mode with the text, submitted with Gemini configured; returns its stream index.
    size_t startTranslating(const QString& text = QStringLiteral("Hallo Welt")) {
        configure(Kind::gemini);
        model().activate(Model::Mode::translation, text, true);
        model().submit();
        return provider(Kind::gemini).streamCalls.size() - 1;
    }
    void piece(size_t stream, const QString& text) { provider(Kind::gemini).yieldPiece(stream, text); }
    void end(size_t stream, const std::optional<providers::LLMError>& error = std::nullopt) {
        provider(Kind::gemini).endStream(stream, error);
    }
    const FakeProvider::StreamCall& streamCall(size_t index) { return provider(Kind::gemini).streamCalls.at(index); }

    std::chrono::steady_clock::time_point m_now{std::chrono::seconds(1000)};
    // When set before the model is made, the model's client of every kind (a real client talking
    // to a loopback server) instead of the scripted ones.
    providers::LLMProvider* translationClient = nullptr;

private:
    std::unique_ptr<Model> m_model;
};

} // namespace vontel::test
