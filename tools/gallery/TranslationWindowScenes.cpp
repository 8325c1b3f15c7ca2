// The page-translation window, loaded through its plugin like the program would: a short e-mail
// while it is being translated, once translated in place, and when the provider failed, and the
// same mail as text without markup once translated. The
// window's host answers from a fixed table instead of a provider.
#include "Gallery.h"

#include "panel/TranslationWindowLoader.h"
#include "panel/TranslationWindowPlugin.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <unistd.h>

using namespace vontel;
using namespace vontel::panel;

namespace {

// Shows the page-translation window in four states by giving it a host that plays both the program
// and the provider. The build step picks the host's behaviour from the variant, gets the window
// from the plugin's factory and wraps the two in a scene widget. The window asks the host for
// translations, the answer arrives through the event loop, and state written back to the host
// wakes its observer. The prepare step keeps that loop running until the host reports the expected
// state, then a little longer for painting.
constexpr double kContentHeight = 300;
// The page renders in another process: give it time to load and paint.
constexpr int kSettleLimitMs = 20000;
// Waited after the host has settled, since its state says nothing about whether the page has been
// drawn yet.
constexpr int kPaintMs = 600;

// The wording is tied to the translation table, whose keys are the text runs between the tags. The
// bold tag splits the second paragraph into three runs: the part before it with its trailing
// space, "launch date" and the full stop.
const QString kMail = QStringLiteral(
    "<!DOCTYPE html><html><head><meta charset='utf-8'><style>"
    "body { font-family: 'Noto Sans', 'Noto Sans CJK SC', sans-serif; font-size: 15px; line-height: 1.6;"
    " margin: 20px 24px; color: #1f2328; }"
    "</style></head><body>\n"
    "<p>Hi Anna,</p>\n"
    "<p>Thanks for sending the notes from Tuesday. I read them on the train and added two comments about the "
    "<b>launch date</b>.</p>\n"
    "<p>Could we move the review to Friday afternoon?</p>\n"
    "<p>Best,<br>Tom</p>\n"
    "</body></html>");

const QString kMailText = QStringLiteral(
    "Hi Anna,\n\nThanks for sending the notes from Tuesday. I read them on the train and added two comments "
    "about the launch date.\n\nCould we move the review to Friday afternoon?\n\nBest,\nTom");

// Built on the first call, by which time the mail text used as a key has been initialised. Lookup
// is exact, so a changed word or space in either mail needs the same change here. The last entry
// serves the variant without markup, where the whole mail is one fragment.
const QHash<QString, QString>& translationTable() {
    static const QHash<QString, QString> table{
        {QStringLiteral("Hi Anna,"), QStringLiteral("安娜你好：")},
        {QStringLiteral("Thanks for sending the notes from Tuesday. I read them on the train and added two "
                        "comments about the "),
         QStringLiteral("谢谢你发来周二的笔记。我在火车上读完了，并就")},
        {QStringLiteral("launch date"), QStringLiteral("发布日期")},
        {QStringLiteral("."), QStringLiteral("补充了两条意见。")},
        {QStringLiteral("Could we move the review to Friday afternoon?"), QStringLiteral("我们能把评审改到周五下午吗？")},
        {QStringLiteral("Best,"), QStringLiteral("祝好，")},
        {QStringLiteral("Tom"), QStringLiteral("汤姆")},
        {kMailText, QStringLiteral("安娜你好：\n\n谢谢你发来周二的笔记。我在火车上读完了，并就发布日期补充了两条意见。\n\n"
                                   "我们能把评审改到周五下午吗？\n\n祝好，\n汤姆")},
    };
    return table;
}

// The state of one picture, with a provider that answers at once, fails or never answers.
class GalleryHost final : public TranslationWindowHost {
public:
    enum class Answer { never, translate, fail };

    GalleryHost(Answer answer, bool dark, bool markup) : m_answer(answer), m_dark(dark), m_markup(markup) {}

    // Tells the scene when the picture is ready. The translating flag alone would not do: it is
    // also false before the work begins, so a result or an error must be present too. A host that
    // never answers is ready as soon as it has been asked, because nothing further will come.
    bool settled() const {
        switch (m_answer) {
        case Answer::never: return m_asked;
        case Answer::translate: return !m_translating && m_plainText.has_value();
        case Answer::fail: return !m_translating && m_error.has_value();
        }
        return true;
    }

    bool exists() const override { return true; }
    bool isTranslating() const override { return m_translating; }
    void setIsTranslating(bool translating) override { set(m_translating, translating); }
    std::optional<QString> translationError() const override { return m_error; }
    void setTranslationError(const std::optional<QString>& error) override { set(m_error, error); }
    // Exactly one original carries the mail: this one without markup, the HTML one with it.
    QString translationOriginalText() const override { return m_markup ? QString() : kMailText; }
    std::optional<QString> translationOriginalHTML() const override {
        return m_markup ? std::optional<QString>(kMail) : std::nullopt;
    }
    std::optional<QString> translatedPlainText() const override { return m_plainText; }
    void setTranslatedPlainText(const std::optional<QString>& text) override { set(m_plainText, text); }
    double translationContentHeight() const override { return kContentHeight; }
    // Ignores the reported height, so the content height stays at 300 whatever the page measures.
    void setTranslationContentHeight(double) override {}

    // Strings come back in the order of the fragments, one for each; on failure there is only the
    // error. The returned handle is a mere placeholder: letting it go does not stop a pending
    // answer.
    CallHandle translateStrings(const QStringList& fragments, TranslationsDone done) override {
        m_asked = true;
        // Drops the callback uncalled, which leaves the window in its translating state for the
        // picture.
        if (m_answer == Answer::never)
            return std::make_shared<int>(0);
        Translations answer;
        if (m_answer == Answer::fail) {
            answer.error = localized(QStringLiteral("error.apiError"), {QStringLiteral("quota exceeded")});
        } else {
            // A fragment that is not in the table comes back untranslated, so a mismatch shows up
            // as English text in the picture.
            for (const QString& fragment : fragments)
                answer.strings << translationTable().value(fragment, fragment);
        }
        // Defers the answer to the next turn of the event loop, so the caller has its handle
        // before the callback runs, as with a real request.
        QTimer::singleShot(0, [done = std::move(done), answer] { done(answer); });
        return std::make_shared<int>(0);
    }

    QString localized(const QString& key, const QStringList& arguments) const override {
        return Localization::format(Localization::lookup(key), arguments);
    }
    bool isDark() const override { return m_dark; }

    // The caller holds the only strong reference to the callback, so dropping the subscription
    // ends the notifications. There is room for one observer; a second call replaces the first.
    Subscription observe(std::function<void()> changed) override {
        auto token = std::make_shared<std::function<void()>>(std::move(changed));
        m_observer = token;
        return token;
    }

private:
    template <typename T>
    void set(T& member, const T& value) {
        // Writing an equal value wakes no one, so an observer that writes the same state back does
        // not set off an endless round.
        if (member == value)
            return;
        member = value;
        // The value is stored first, so the observer reads the new state. The lock keeps the
        // callback alive while it runs, even if it gives up its own subscription.
        if (const auto observer = m_observer.lock())
            (*observer)();
    }

    Answer m_answer;
    bool m_dark;
    bool m_markup;
    bool m_asked = false;
    bool m_translating = false;
    std::optional<QString> m_error;
    std::optional<QString> m_plainText;
    std::weak_ptr<std::function<void()>> m_observer;
};

// Holds the window and shows its panel inside itself, so the gallery can size and render it.
class WindowScene : public QWidget {
public:
    WindowScene(std::shared_ptr<GalleryHost> host, std::unique_ptr<AbstractTranslationWindow> window)
        : m_host(std::move(host)), m_window(std::move(window)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_window->show();
        QWidget* panel = m_window->panelWidget();
        // Turns the panel from a window of its own into a child of the scene. Changing the parent
        // hides a widget, hence the show() after it.
        panel->setParent(this, Qt::Widget);
        layout->addWidget(panel);
        panel->show();
    }
    // Taking the panel out first keeps the QWidget destructor from deleting it as a child, which
    // would be a second deletion.
    ~WindowScene() override {
        // The window lets its panel go itself.
        if (QWidget* panel = m_window->panelWidget())
            panel->setParent(nullptr);
        m_window.reset();
    }

    // Checks every 50 ms for up to 20 seconds. Running out of time is not reported: the scene is
    // then pictured in whatever state it has reached.
    void waitUntilSettled() {
        QElapsedTimer clock;
        clock.start();
        while (!m_host->settled() && clock.elapsed() < kSettleLimitMs)
            spin(50);
        spin(kPaintMs);
    }

private:
    // A nested event loop instead of a plain sleep, because the host's answers and the page's
    // loading and painting all need events to be handled meanwhile.
    static void spin(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    std::shared_ptr<GalleryHost> m_host;
    std::unique_ptr<AbstractTranslationWindow> m_window;
};

} // namespace

VONTEL_GALLERY_SCENES(translationwindow) {
    scenes.add({.name = "page",
                .variants = {"translating", "translated", "error", "text"},
                .build = [](const gallery::SceneState& state) -> QWidget* {
                    // Chromium will not start its sandbox as root, where the gallery often runs.
                    if (geteuid() == 0)
                        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
                    TranslationWindowFactory* factory = TranslationWindowLoader::factory();
                    if (!factory)
                        return nullptr;
                    // The text variant also gets a translation and differs from the translated one
                    // only in the host's markup flag.
                    const bool text = state.variant == QLatin1String("text");
                    const auto answer = state.variant == QLatin1String("translated") || text
                                            ? GalleryHost::Answer::translate
                                        : state.variant == QLatin1String("error") ? GalleryHost::Answer::fail
                                                                                   : GalleryHost::Answer::never;
                    auto host = std::make_shared<GalleryHost>(answer, state.isDark(), !text);
                    // Scene and window work with the same host, which is how the scene can see the
                    // progress the window makes.
                    return new WindowScene(host, factory->makeTranslationWindow(host));
                },
                .prepare = [](QWidget* view, const gallery::SceneState&) {
                    static_cast<WindowScene*>(view)->waitUntilSettled();
                }});
}
