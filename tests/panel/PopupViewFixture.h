#pragma once

#include "FakePanelClock.h"
#include "ToolPanelModelFixture.h"

#include "kit/colors/Contrast.h"
#include "markdown/parser/LaTexPreProcessor.h"
#include "markdown/ui/MarkdownPipeline.h"
#include "markdown/ui/StreamedMarkdownController.h"
#include "markdown/ui/StreamedMarkdownView.h"
#include "panel/PopupPanel.h"
#include "panel/PopupWindow.h"
#include "panel/content/PopupResultArea.h"
#include "platform/Appearance.h"
#include "platform/Compositing.h"
#include "platform/fake/FakeOutsideClickMonitor.h"
#include "panel/content/PopupView.h"
#include "panel/PopupPanel.h"
#include "widgets/motion/ManualMotionClock.h"
#include "widgets/translation/StreamingTranslationMarkdownView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>

#include <algorithm>
#include <vector>

namespace vontel::test {

// Counts the paint events of the widgets it filters.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// The panel's content over a real panel model and the application-state fixture, shown offscreen
// at the panel's width, on a hand-moved motion clock, recording every height it reports.
class PopupViewFixture : public ToolPanelModelFixture {
protected:
    static constexpr int kWidth = 440;

    void TearDown() override {
        m_view.reset();
        platform::AppearanceValue::shared().setReduceMotion(false);
    }

    panel::PopupView& view(double maximumPanelHeight = 800) {
        if (!m_view) {
            panel::PanelContentContext context;
            context.maximumPanelHeight = maximumPanelHeight;
            context.onContentHeightChange = [this](double height) { reported.push_back(height); };
            m_view = std::make_unique<panel::PopupView>(state(), model(), context);
            m_view->setMotionClock(&motion);
            m_view->resize(kWidth, m_view->height());
            m_view->show();
            settle();
        }
        return *m_view;
    }

    panel::PopupResultArea& area() { return *view().resultArea(); }

    // A compositing manager present or not, for the whole test.
    class FixedCompositing : public platform::CompositingWatch {
    public:
        explicit FixedCompositing(bool active) : m_active(active) {}
        bool isActive() const override { return m_active; }

    private:
        bool m_active;
    };

    // The real panel window over the fixture's screens and settings, `width` wide, its content a
    // View (a PopupView or a probe made like one) on the hand-moved motion clock, kept in `made`;
    // under a compositor or not as `composited` says, else as the platform says.
    template <typename View>
    std::unique_ptr<panel::PopupWindow> makePopupWindow(double width, View*& made,
                                                        std::optional<bool> composited = std::nullopt) {
        panel::PopupWindow::Services services;
        services.toolPanelWidth = [width] { return width; };
        services.isPinned = [] { return false; };
        services.makeContent = [this, &made](const panel::PanelContentContext& context) {
            auto content = std::make_unique<View>(state(), model(), context);
            content->setMotionClock(&motion);
            made = content.get();
            return content;
        };
        services.screens = &screens;
        services.clickMonitor = std::make_unique<platform::FakeOutsideClickMonitor>();
        services.clock = std::make_unique<FakePanelClock>();
        if (composited)
            services.compositing = std::make_unique<FixedCompositing>(*composited);
        services.openSettings = [this] { return openSettings(); };
        return std::make_unique<panel::PopupWindow>(std::move(services));
    }

    // Runs the queued measuring and fitting.
    static void settle() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
    }

    template <typename T = QWidget>
    T* find(const char* name) {
        return view().findChild<T*>(QString::fromLatin1(name));
    }
    // Visible to the user, not merely existing.
    bool shown(const char* name) {
        QWidget* widget = find(name);
        return widget && widget->isVisibleTo(&view());
    }
    void click(const char* name) {
        auto* button = find<QAbstractButton>(name);
        ASSERT_TRUE(button) << name;
        ASSERT_TRUE(button->isVisibleTo(&view())) << name;
        button->click();
        settle();
    }
    // The texts of every visible label in the content, in creation order.
    QStringList labelTexts(QWidget* root) {
        QStringList texts;
        for (QLabel* label : root->findChildren<QLabel*>()) {
            if (label->isVisibleTo(root))
                texts << label->text();
        }
        return texts;
    }

    // Waits until the streamed view shows the document of `text`.
    bool waitForDocument(const QString& text) {
        widgets::StreamingTranslationMarkdownView* streaming = area().markdownView();
        if (!streaming)
            return false;
        markdown::StreamedMarkdownController* controller = streaming->markdownView()->controller();
        const markdown::LaTexPreProcessorImpl preprocessor;
        const markdown::RenderableDocument expected = markdown::renderMarkdown(preprocessor, text, controller->config());
        QElapsedTimer waited;
        waited.start();
        while (!(controller->markdownToRender() == expected) && waited.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        settle();
        return controller->markdownToRender() == expected;
    }

    // How well the content's pixels in `area` stand out from the pixel at `background`, the content
    // drawn on the panel of the appearance over a white and over a black desktop: the weaker of the
    // two, for the pixel of `area` that stands out most (the text's own colour, where text covers
    // whole pixels).
    static double contrastOnPanel(QWidget& content, const QRect& area, const QPoint& background) {
        const bool dark = platform::AppearanceValue::isDark();
        double weakest = 21;
        for (const QColor desktop : {QColor(Qt::white), QColor(Qt::black)}) {
            const QColor panel = panel::PopupPanel::backgroundColor(dark);
            const double a = panel.alphaF();
            QImage image(content.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor::fromRgbF(float(panel.redF() * a + desktop.redF() * (1 - a)),
                                        float(panel.greenF() * a + desktop.greenF() * (1 - a)),
                                        float(panel.blueF() * a + desktop.blueF() * (1 - a))));
            content.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            const QColor ground = image.pixelColor(background);
            double best = 1;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x)
                    best = std::max(best, kit::contrastRatio(image.pixelColor(x, y), ground));
            }
            weakest = std::min(weakest, best);
        }
        return weakest;
    }

    static CorrectionResult corrected(const QString& text, const QString& original, const QString& replacement) {
        CorrectionResult r;
        r.correctedText = text;
        r.hasCorrections = true;
        r.corrections = {{original, replacement, QStringLiteral("pattern"), QStringLiteral("说明")}};
        return r;
    }

    // Grammar mode with the text submitted through the panel's button; Gemini configured.
    void submitGrammar(const QString& text = QStringLiteral("Their going home.")) {
        configure(Kind::gemini);
        model().activate(panel::ToolPanelModel::Mode::grammar, text, true);
        view();
        click("submitButton");
    }
    void answerGrammar(providers::LLMResult<CorrectionResult> result) {
        provider(Kind::gemini).answerGrammar(provider(Kind::gemini).grammarCalls.size() - 1, std::move(result));
        settle();
    }

    widgets::ManualMotionClock motion;
    std::vector<double> reported;

private:
    std::unique_ptr<panel::PopupView> m_view;
};

} // namespace vontel::test
