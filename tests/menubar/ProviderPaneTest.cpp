/*
 * Drives the provider settings pane through its own fields, menus and buttons, and checks what it
 * stores, what it sends for validation and what it shows. Settings go in through the fixture's
 * throwaway file, usually before the pane is built, because it reads them on opening. Validations
 * for the built-in providers stop at scripted fakes until the test answers them, so the state in
 * between can be examined. The custom provider is a real client, which talks to a loopback server
 * or fails by itself, and its result has to be waited for. Help delays run on the fixture's
 * hand-moved clock.
 */
#include "PaneFixture.h"

#include "LoopbackHttpServer.h"
#include "kit/settings/KitLabel.h"
#include "kit/settings/SettingsButton.h"
#include "kit/settings/SettingsIconButton.h"
#include "kit/settings/SettingsMenuButton.h"
#include "kit/settings/SettingsRow.h"
#include "kit/settings/SettingsSymbol.h"
#include "kit/settings/SettingsTextField.h"
#include "kit/tooltip/GlassTooltipEmitter.h"
#include "menubar/ProviderPane.h"
#include "platform/fake/FakeUrlOpener.h"

#include <QApplication>
#include <QEnterEvent>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

namespace vontel::test {
namespace {

using menubar::ProviderPane;

// Distinctive enough to be searched for in the result texts, where it must never turn up.
const QString kKey = QStringLiteral("sk-live-5f0c2b9e11");

// The smallest chat completion reply these tests need: the text sits at
// choices[0].message.content.
QByteArray completion(const QString& content) {
    return QJsonDocument(QJsonObject{{"choices", QJsonArray{QJsonObject{{"message", QJsonObject{{"content", content}}}}}}})
        .toJson(QJsonDocument::Compact);
}

class ProviderPaneTest : public PaneFixture {
protected:
    // Builds a fresh pane over the same application state, so stored values must be in place
    // before the call. The previous pane is destroyed once the new one exists, which leaves
    // references from an earlier call dangling.
    ProviderPane& shownPane() {
        m_pane = std::make_unique<ProviderPane>(state());
        m_pane->resize(520, 480);
        m_pane->show();
        return *m_pane;
    }

    // Not meant for Kind::custom, which the fixture answers with its real client instead of an
    // entry of this array.
    FakeProvider& fake(Kind kind) { return fakes[static_cast<size_t>(kind)]; }

    // Waits for the running validation's result, which a real client delivers on the main thread.
    bool waitForResult(ProviderPane& pane) {
        // Keeps the event loop running while it waits, for without that the result could not be
        // delivered. Returns false if the validation is still running after 10 seconds.
        return QTest::qWaitFor([&] { return !pane.isValidating(); }, 10000);
    }

    // Being a member of the derived class, the pane is destroyed before the fixture's state, fakes
    // and clock that it works with.
    std::unique_ptr<ProviderPane> m_pane;
};

TEST_F(ProviderPaneTest, OpeningShowsWhatIsStoredWithGeminiAndCnForUnknownValues) {
    struct Case {
        const char* name;
        std::optional<QString> kind;
        std::optional<QString> cluster;
        QString shownKind;
        QString shownCluster;
        QString model;
    };
    // An absent value and an unknown one must look the same: with "openai" and "mars" stored, the
    // pane still shows gemini and cn.
    const std::vector<Case> cases = {
        {"nothing stored", std::nullopt, std::nullopt, "gemini", "cn", "gemini-3-flash-preview"},
        {"unknown values", "openai", "mars", "gemini", "cn", "gemini-3-flash-preview"},
        {"deepseek and ams", "deepseek", "ams", "deepseek", "ams", "deepseek-v4-flash"},
        {"custom has no default model", "custom", "sgp", "custom", "sgp", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one settings file, so each starts by emptying it.
        settings()->clear();
        if (c.kind)
            settings()->setValue("llm_provider_kind", *c.kind);
        if (c.cluster)
            settings()->setValue("mimo_cluster", *c.cluster);
        // Opening may show fallbacks and default models but must not add or remove stored keys.
        // The key names are compared again at the end of the case.
        const QStringList before = settings()->allKeys();
        ProviderPane& pane = shownPane();
        EXPECT_EQ(pane.providerMenu()->selection().toString(), c.shownKind);
        EXPECT_EQ(pane.clusterMenu()->selection().toString(), c.shownCluster);
        // The default model is the field's value, not only its placeholder.
        EXPECT_EQ(pane.modelField()->text(), c.model);
        EXPECT_EQ(pane.apiKeyField()->text(), "");
        EXPECT_TRUE(pane.apiKeyField()->isSecure());
        // With no key typed or stored there is nothing to validate.
        EXPECT_FALSE(pane.validateButton()->isEnabled());
        EXPECT_EQ(settings()->allKeys(), before);
    }
}

TEST_F(ProviderPaneTest, RowsFollowTheChosenProvider) {
    // Only deepseek gets a stored key and model, so a value that leaks into another provider's
    // fields shows up in the cases below.
    keyStore.saveAPIKey("ds-key", Kind::deepseek);
    settings()->setValue("deepseek_model", "deepseek-reasoner");
    settings()->setValue("mimo_cluster", "sgp");
    ProviderPane& pane = shownPane();
    struct Case {
        QString kind;
        bool cluster;
        bool baseURL;
        bool hintAndKeyPage;
        QString key;
        QString model;
        QString placeholder;
    };
    // A stored model fills the field while the placeholder keeps the default, as for deepseek.
    // Custom has only a placeholder and an empty field. Gemini, which the pane opens on, comes
    // last, so each step really changes the selection.
    const std::vector<Case> cases = {
        {"deepseek", false, false, true, "ds-key", "deepseek-reasoner", "deepseek-v4-flash"},
        {"mimo", true, false, true, "", "mimo-v2.5", "mimo-v2.5"},
        {"custom", false, true, false, "", "", "gpt-4o-mini"},
        {"gemini", false, false, true, "", "gemini-3-flash-preview", "gemini-3-flash-preview"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        pane.providerMenu()->setSelection(c.kind);
        // The choice is stored at once, without validating or saving.
        EXPECT_EQ(settings()->value("llm_provider_kind").toString(), c.kind);
        // Visibility is asked relative to the pane, so the answer depends on which rows it hides
        // and not on the window being on screen.
        EXPECT_EQ(pane.clusterRow()->isVisibleTo(&pane), c.cluster);
        EXPECT_EQ(pane.baseURLRow()->isVisibleTo(&pane), c.baseURL);
        EXPECT_EQ(pane.endpointHint()->isVisibleTo(&pane), c.hintAndKeyPage);
        EXPECT_EQ(pane.keyPageButton()->isVisibleTo(&pane), c.hintAndKeyPage);
        EXPECT_EQ(pane.apiKeyField()->text(), c.key);
        EXPECT_EQ(pane.modelField()->text(), c.model);
        EXPECT_EQ(pane.modelField()->lineEdit()->placeholderText(), c.placeholder);
        // MiMo's cluster is kept whatever the provider.
        EXPECT_EQ(pane.clusterMenu()->selection().toString(), "sgp");
    }
    QStringList clusterLabels;
    for (const QVariant& option : pane.clusterMenu()->options())
        clusterLabels << pane.clusterMenu()->labelOf(option);
    // The labels are compared as a list, which fixes both the number of clusters and their order.
    EXPECT_EQ(clusterLabels, (QStringList{L("cluster.cn"), L("cluster.sg"), L("cluster.eu")}));
    pane.clusterMenu()->setSelection("ams");
    EXPECT_EQ(settings()->value("mimo_cluster").toString(), "ams");
}

TEST_F(ProviderPaneTest, KeyPageButtonOpensTheProvidersPage) {
    platform::FakeUrlOpener opener;
    // The opener is shared by the process and must be in place before the click, or the fake would
    // not receive the address.
    platform::UrlOpener::setShared(&opener);
    ProviderPane& pane = shownPane();
    pane.providerMenu()->setSelection("deepseek");
    pane.keyPageButton()->click();
    // Taken out before the assertions: a failing ASSERT leaves the test at once, and the shared
    // pointer would then refer to a destroyed local.
    platform::UrlOpener::setShared(nullptr);
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened.first(), ProviderPane::apiKeyPage(Kind::deepseek));
    EXPECT_EQ(opener.opened.first().scheme(), "https");
}

TEST_F(ProviderPaneTest, ValidateSavesFirstThenTestsWithTheDefaultModelAndShowsTheResult) {
    // An older stored model, so that emptying the field can be seen to remove it.
    settings()->setValue("gemini_model", "old-model");
    ProviderPane& pane = shownPane();
    // The blanks in front of the key are deliberate: the call and the key store must both get the
    // key exactly as typed.
    pane.apiKeyField()->setText("  " + kKey);
    pane.modelField()->setText("");
    EXPECT_TRUE(pane.validateButton()->isEnabled());

    pane.validateButton()->click();
    // Return in a field while a validation runs starts nothing more.
    emit pane.modelField()->submitted();
    // The click and the submitted signal together give one call, because the second arrives while
    // the first is unanswered.
    ASSERT_EQ(fake(Kind::gemini).validateCalls.size(), 1u);
    const auto& call = fake(Kind::gemini).validateCalls[0];
    EXPECT_EQ(call.apiKey, "  " + kKey);
    // An empty field is tested with the default model, yet that default is not written down: the
    // stored entry is removed instead.
    EXPECT_EQ(call.model, "gemini-3-flash-preview");
    EXPECT_FALSE(settings()->contains("gemini_model"));
    EXPECT_EQ(keyStore.loadAPIKey(Kind::gemini), "  " + kKey);
    EXPECT_TRUE(pane.isValidating());
    EXPECT_TRUE(pane.validateButton()->isBusy());
    EXPECT_EQ(pane.validateButton()->text(), L("settings.provider.validating"));
    // No result line while the answer is pending; the busy button is the only sign of progress.
    EXPECT_FALSE(pane.statusLine()->isVisibleTo(&pane));

    // The fake delivers its answer within this call, so the checks that follow need no waiting.
    fake(Kind::gemini).answerValidate(0, L("provider.connected", "gemini-3-flash-preview"));
    EXPECT_FALSE(pane.isValidating());
    EXPECT_EQ(pane.validateButton()->text(), L("settings.provider.validateAndSave"));
    ASSERT_TRUE(pane.validateResult());
    EXPECT_TRUE(pane.validateResult()->success);
    EXPECT_TRUE(pane.statusLine()->isVisibleTo(&pane));
    EXPECT_EQ(pane.validateResult()->text, L("provider.connected", "gemini-3-flash-preview"));
    // The last character shown is left out of the comparison, so a message cut with an ellipsis
    // passes as well as a whole one.
    EXPECT_TRUE(L("provider.connected", "gemini-3-flash-preview").startsWith(pane.statusText()->text().chopped(1)));
    // Markup inside a message must appear as text and not be rendered.
    EXPECT_EQ(pane.statusText()->textFormat(), Qt::PlainText);

    // A new provider clears the line.
    pane.providerMenu()->setSelection("mimo");
    EXPECT_FALSE(pane.validateResult());
    EXPECT_FALSE(pane.statusLine()->isVisibleTo(&pane));
}

TEST_F(ProviderPaneTest, TheResultLineFadesInWhetherItsFadeEndsOrANewResultCutsIt) {
    ProviderPane& pane = shownPane();
    pane.apiKeyField()->setText(kKey);
    pane.validateAndSave();
    fake(Kind::gemini).answerValidate(0, providers::LLMError::noAPIKey());
    ASSERT_TRUE(pane.statusLine()->isVisibleTo(&pane));
    // The fade is carried by a graphics effect on the line, so an effect being present means that
    // it is still running.
    EXPECT_NE(pane.statusLine()->graphicsEffect(), nullptr);
    // A second result while the first still fades in takes its place.
    pane.validateAndSave();
    // Index 1 is the second call; the first was answered above, which is what let a second
    // validation start.
    fake(Kind::gemini).answerValidate(1, L("provider.connected", "gemini-3-flash-preview"));
    ASSERT_TRUE(pane.statusLine()->isVisibleTo(&pane));
    // At its end the fade leaves the line plain, and the pane goes on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane.statusLine()->graphicsEffect() == nullptr; }, 5000));
    // The event loop runs on a little after the effect is gone, so work left queued by the end of
    // the fade is done while the pane is still alive.
    QTest::qWait(50);
    EXPECT_TRUE(pane.validateResult()->success);
}

TEST_F(ProviderPaneTest, ModelIsStoredTrimmedButTestedAsTypedAndEmptyKeyDoesNothing) {
    ProviderPane& pane = shownPane();
    pane.modelField()->setText(" gemini-pro ");
    // Emitting the signal stands for pressing Return in the field. Without a key this neither
    // calls the provider nor stores the model.
    emit pane.apiKeyField()->submitted();
    EXPECT_TRUE(fake(Kind::gemini).validateCalls.empty());
    EXPECT_FALSE(settings()->contains("gemini_model"));

    pane.apiKeyField()->setText(kKey);
    emit pane.apiKeyField()->submitted();
    ASSERT_EQ(fake(Kind::gemini).validateCalls.size(), 1u);
    // " gemini-pro " goes to the provider with its blanks, while the settings receive
    // "gemini-pro".
    EXPECT_EQ(fake(Kind::gemini).validateCalls[0].model, " gemini-pro ");
    EXPECT_EQ(settings()->value("gemini_model").toString(), "gemini-pro");
}

TEST_F(ProviderPaneTest, MiMoIsTestedOnTheChosenCluster) {
    ProviderPane& pane = shownPane();
    pane.providerMenu()->setSelection("mimo");
    pane.clusterMenu()->setSelection("sgp");
    pane.apiKeyField()->setText(kKey);
    pane.validateAndSave();
    ASSERT_EQ(fake(Kind::mimo).validateCalls.size(), 1u);
    // The cluster is read from the settings passed with the call, so this shows that the choice
    // reached the provider and not just the menu.
    EXPECT_EQ(fake(Kind::mimo).validateCalls[0].settings.mimoCluster, providers::MiMoCluster::sgp);
}

TEST_F(ProviderPaneTest, SwitchingProviderDuringValidationClearsTheLineAndTheEarlierResultStillArrives) {
    ProviderPane& pane = shownPane();
    pane.apiKeyField()->setText(kKey);
    pane.validateAndSave();
    pane.providerMenu()->setSelection("deepseek");
    EXPECT_FALSE(pane.validateResult());
    // Changing the provider does not cancel the running call: the pane stays busy until gemini
    // answers, and that answer is shown although deepseek is now selected.
    EXPECT_TRUE(pane.isValidating());
    fake(Kind::gemini).answerValidate(0, providers::LLMError::noAPIKey());
    EXPECT_FALSE(pane.isValidating());
    ASSERT_TRUE(pane.validateResult());
    EXPECT_FALSE(pane.validateResult()->success);
    EXPECT_EQ(pane.validateResult()->text, L("error.noAPIKey"));
}

TEST_F(ProviderPaneTest, ALongResultIsShownWholeBesideTheButton) {
    ProviderPane& pane = shownPane();
    pane.apiKeyField()->setText(kKey);
    pane.validateAndSave();
    const QString message = QStringLiteral("API key not valid. Please pass a valid API key. You can find your API key "
                                           "in the console of your account, under Keys, where new keys are made.");
    fake(Kind::gemini).answerValidate(0, providers::LLMError::apiError(message));
    ASSERT_TRUE(pane.validateResult());
    ASSERT_TRUE(pane.statusLine()->isVisibleTo(&pane));
    // Every word shows, wrapped into as many lines as it takes; nothing is cut.
    const QString shown = pane.statusText()->text();
    // simplified() turns line breaks into single spaces, so wrapping makes no difference here
    // while a missing word does.
    EXPECT_EQ(shown.simplified(), pane.validateResult()->text.simplified());
    // The wrapping is done with real line breaks in the label's text, which is what lets the lines
    // be measured one by one below.
    EXPECT_GT(shown.count(QLatin1Char('\n')), 0);
    const QFontMetricsF metrics(pane.statusText()->font());
    // Each line is measured in the label's own font; one wider than the label would be clipped or
    // wrapped again.
    for (const QString& line : shown.split(QLatin1Char('\n')))
        EXPECT_LE(metrics.horizontalAdvance(line), pane.statusText()->width()) << line.toStdString();
}

TEST_F(ProviderPaneTest, CustomEndpointAgainstALoopbackServer) {
    LoopbackHttpServer server;
    const QString base = server.baseUrl().toString() + "/v1";
    settings()->setValue("llm_provider_kind", "custom");
    ProviderPane& pane = shownPane();
    // The surrounding blanks, the final slash and the /chat/completions suffix must all go,
    // leaving just the base address.
    pane.baseURLField()->setText("  " + base + "/chat/completions/ ");
    pane.apiKeyField()->setText(kKey);
    pane.modelField()->setText("local-model");

    struct Case {
        const char* name;
        ScriptedResponse response;
        bool success;
        QString text;
    };
    // The refused case puts the key and the address into the server's own error message. Its exact
    // wording is not compared, so the expected text stays empty.
    const std::vector<Case> cases = {
        {"connected", ScriptedResponse::make(200, completion("OK")), true, L("provider.connected", "local-model")},
        {"refused key echoed by the server",
         ScriptedResponse::make(401, QJsonDocument(QJsonObject{{"error", QJsonObject{{"message", "Incorrect API key " + kKey + " for " + base}}}})
                                         .toJson(QJsonDocument::Compact)),
         false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply is queued before validating, so it is ready when the request comes in.
        server.enqueue(c.response);
        pane.validateAndSave();
        // The address is stored and shown without blanks, slashes and the pasted suffix.
        EXPECT_EQ(settings()->value("custom_base_url").toString(), base);
        // On the second pass the field already holds the cleaned address, so this also shows that
        // cleaning it again changes nothing.
        EXPECT_EQ(pane.baseURLField()->text(), base);
        ASSERT_TRUE(waitForResult(pane));
        ASSERT_TRUE(pane.validateResult());
        EXPECT_EQ(pane.validateResult()->success, c.success);
        if (c.success) {
            EXPECT_EQ(pane.validateResult()->text, c.text);
        }
        EXPECT_FALSE(pane.validateResult()->text.isEmpty());
        EXPECT_FALSE(pane.validateResult()->text.contains(kKey));
        // Searched for without the /v1 part, so the bare server address is caught as well as the
        // full base.
        EXPECT_FALSE(pane.validateResult()->text.contains(server.baseUrl().toString()));
        EXPECT_FALSE(pane.statusText()->text().contains(kKey));
    }
    const QList<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    // The client adds the path itself. Had the pasted suffix been kept, it would appear twice in
    // the target.
    EXPECT_EQ(requests[0].target, "/v1/chat/completions");
}

TEST_F(ProviderPaneTest, CustomEndpointWithoutModelOrAddressFailsInTheClient) {
    settings()->setValue("llm_provider_kind", "custom");
    ProviderPane& pane = shownPane();
    pane.apiKeyField()->setText(kKey);
    pane.validateAndSave();
    ASSERT_TRUE(waitForResult(pane));
    // Address and model are both missing here, and the address is the one reported, so it is
    // checked first.
    EXPECT_EQ(pane.validateResult()->text, providers::LLMError::apiError(L("error.baseURLEmpty")).localizedDescription());

    // Nothing needs to listen on this address: the expected error is the missing model, not a
    // failed connection.
    pane.baseURLField()->setText("http://127.0.0.1:1/v1");
    pane.validateAndSave();
    ASSERT_TRUE(waitForResult(pane));
    EXPECT_EQ(pane.validateResult()->text, providers::LLMError::apiError(L("error.modelEmpty")).localizedDescription());
}

} // namespace
} // namespace vontel::test

namespace vontel::test {
namespace {

// Every help the pane carries (the endpoint and address hints, the key page and eye buttons, the
// model field's note) shows on hover and when Tab reaches it.
TEST_F(ProviderPaneTest, EveryHelpShowsOnHoverAndOnKeyboardFocus) {
    keyStore.saveAPIKey("ds-key", Kind::deepseek);
    struct Case {
        const char* kind;
        qsizetype helps;
    };
    // DeepSeek: the endpoint hint, the key page button, the eye button, the model's note. Custom:
    // the address hint instead of the first two.
    for (const Case& c : {Case{"deepseek", 4}, Case{"custom", 3}}) {
        SCOPED_TRACE(c.kind);
        settings()->setValue("llm_provider_kind", QString::fromLatin1(c.kind));
        ProviderPane& pane = shownPane();
        // Tab moves the focus only in an active window, and the key presses below go to whichever
        // widget has the focus.
        QApplication::setActiveWindow(&pane);
        QApplication::processEvents();
        QList<kit::GlassTooltipEmitter*> helps;
        // Rows of other providers stay in the pane but hidden, so their helps are filtered out by
        // visibility.
        for (QWidget* widget : pane.findChildren<QWidget*>()) {
            if (auto* emitter = kit::GlassTooltipEmitter::of(widget); emitter && widget->isVisibleTo(&pane))
                helps << emitter;
        }
        ASSERT_EQ(helps.size(), c.helps);
        const auto symbols = pane.findChildren<kit::SettingsSymbol*>();
        for (kit::SettingsSymbol* symbol : symbols) {
            // The check in the other direction: a visible info symbol without an emitter is
            // missing from the list above, and its null emitter fails here.
            if (symbol->name() == QLatin1String("info.circle") && symbol->isVisibleTo(&pane)) {
                EXPECT_TRUE(helps.contains(kit::GlassTooltipEmitter::of(symbol))) << "an info symbol without help";
            }
        }

        for (kit::GlassTooltipEmitter* help : helps) {
            QWidget* anchor = help->anchor();
            SCOPED_TRACE(help->content().text.toStdString());
            // The widget found at the anchor's centre must be the anchor or something inside it.
            // Another widget lying on top would keep the pointer from the help even though the
            // event sent below still worked.
            QWidget* hit = pane.childAt(anchor->mapTo(&pane, anchor->rect().center()));
            EXPECT_TRUE(hit == anchor || anchor->isAncestorOf(hit)) << "the pointer reaches it";
            const QPointF local = QRectF(anchor->rect()).center();
            QEnterEvent enter(local, local, anchor->mapToGlobal(local));
            QApplication::sendEvent(anchor, &enter);
            // The help appears only after a delay, and time passes only when the test moves the
            // clock; 600 ms is enough for it to show.
            clock.advance(std::chrono::milliseconds(600));
            EXPECT_TRUE(help->isShown()) << "on hover";
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(anchor, &leave);
            // Gives the help time to go away before the next anchor is entered.
            clock.advance(std::chrono::milliseconds(180));
        }

        QSet<kit::GlassTooltipEmitter*> shownByTab;
        pane.providerMenu()->setFocus(Qt::TabFocusReason);
        // Twenty presses are far more than the four helps at most, since fields and buttons
        // without help take the focus in between. The set collects what was seen after each press,
        // so the order of the stops does not matter.
        for (int press = 0; press < 20; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            clock.advance(std::chrono::milliseconds(600));
            for (kit::GlassTooltipEmitter* help : helps) {
                if (help->isShown())
                    shownByTab << help;
            }
        }
        for (kit::GlassTooltipEmitter* help : helps)
            EXPECT_TRUE(shownByTab.contains(help)) << "never shown by Tab: " << help->content().text.toStdString();
        // Destroys this pane before the next case builds its own, so two windows never compete for
        // the focus. The emitters collected above belong to it and must not be used after this.
        m_pane.reset();
    }
}

} // namespace
} // namespace vontel::test
