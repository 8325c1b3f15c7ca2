#pragma once

// The program's provider for the end-to-end tests: the custom service pointed at a loopback server,
// with its key in the session's keyring, and the answers that server gives.
#include "LoopbackHttpServer.h"

#include "providers/APIKeyStore.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QString>

namespace vontel::test {

// Writes the settings of the program run in `home` and puts the key where the program reads it.
inline bool useLoopbackProvider(const QString& home, const LoopbackHttpServer& server, const QString& model,
                                const QString& apiKey) {
    QSettings settings(QDir(home).filePath(QStringLiteral(".config/Vontel/Vontel.conf")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("llm_provider_kind"), QStringLiteral("custom"));
    settings.setValue(QStringLiteral("custom_base_url"), server.baseUrl().toString() + QStringLiteral("/v1"));
    settings.setValue(QStringLiteral("custom_model"), model);
    settings.sync();
    return providers::APIKeyStore::shared().saveAPIKey(apiKey, providers::LLMProviderKind::custom);
}

// The session's keyring outlives a suite: leaves the program's item as it was found.
inline void forgetLoopbackProvider() {
    providers::APIKeyStore::shared().saveAPIKey(QString(), providers::LLMProviderKind::custom);
}

// A grammar check's answer: the corrected text, its corrections (original, corrected, pattern,
// explanation), a translation and a tip.
inline ScriptedResponse grammarAnswerWith(const QString& correctedText, const QList<QStringList>& corrections,
                                          const QString& translation, const QString& tip) {
    QJsonArray list;
    for (const QStringList& c : corrections) {
        list.append(QJsonObject{{QStringLiteral("original"), c.value(0)},
                                {QStringLiteral("corrected"), c.value(1)},
                                {QStringLiteral("pattern"), c.value(2)},
                                {QStringLiteral("explanation"), c.value(3)}});
    }
    const QJsonObject answer{{QStringLiteral("corrected_text"), correctedText},
                             {QStringLiteral("has_corrections"), !corrections.isEmpty()},
                             {QStringLiteral("corrections"), list},
                             {QStringLiteral("translation"), translation},
                             {QStringLiteral("tip"), tip}};
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                              {QStringLiteral("content"),
                               QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact))}};
    const QJsonObject reply{
        {QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("index"), 0}, {QStringLiteral("message"), message}}}}};
    return ScriptedResponse::make(200, QJsonDocument(reply).toJson(QJsonDocument::Compact),
                                  {{"Content-Type", "application/json"}});
}

// A grammar check's answer with one correction, shown as a chip.
inline ScriptedResponse grammarAnswer() {
    const QJsonObject correction{{QStringLiteral("original"), QStringLiteral("go")},
                                 {QStringLiteral("corrected"), QStringLiteral("goes")},
                                 {QStringLiteral("pattern"), QStringLiteral("主谓一致")},
                                 {QStringLiteral("explanation"), QStringLiteral("第三人称单数主语后动词要加 -es。")}};
    const QJsonObject answer{{QStringLiteral("corrected_text"), QStringLiteral("She goes to school every day.")},
                             {QStringLiteral("has_corrections"), true},
                             {QStringLiteral("corrections"), QJsonArray{correction}},
                             {QStringLiteral("translation"), QStringLiteral("她每天去上学。")},
                             {QStringLiteral("tip"), QStringLiteral("主语是 she 时，一般现在时的动词要变形。")}};
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                              {QStringLiteral("content"),
                               QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact))}};
    const QJsonObject reply{
        {QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("index"), 0}, {QStringLiteral("message"), message}}}}};
    return ScriptedResponse::make(200, QJsonDocument(reply).toJson(QJsonDocument::Compact),
                                  {{"Content-Type", "application/json"}});
}

} // namespace vontel::test
