// Chinese text has the same weight in the dark appearance as in the light one: the settings window
// and the tooltips ask for the same fonts, weights and hinting in both, so the glyphs the
// rasteriser makes for them carry the same ink before they are blended onto either background.
// The blended pixels do differ, and not by our choice: Qt blends the glyphs of fonts with CFF
// outlines (Noto Sans CJK) in linear light, which leaves light strokes on dark about a quarter
// heavier than dark ones on light, while TrueType glyphs (DejaVu Sans) are blended as they are.
#include "PaneFixture.h"
#include "ProgramAppearance.h"

#include "app/FakeUpdateChecker.h"
#include "kit/settings/SettingsShell.h"
#include "kit/settings/SettingsWindow.h"
#include "kit/tooltip/GlassTooltipBubble.h"
#include "menubar/SettingsWindowController.h"
#include "menubar/UpdaterController.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRawFont>
#include <QTextItem>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <map>

namespace vontel::test {
namespace {

using platform::Appearance;

// A paint device that draws nothing and keeps every run of text a view asks it to draw, with the
// font the run asks for.
class TextRecorder : public QPaintDevice {
public:
    // Text runs that hold Chinese, keyed by where they were drawn and what they say.
    std::map<std::pair<QString, QString>, QFont> runs;
    QString where;

    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
        case PdmHeight: return 2000;
        case PdmWidthMM:
        case PdmHeightMM: return 500;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder& recorder) : QPaintEngine(AllFeatures), m_recorder(recorder) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override {
            const QString text = item.text();
            if (std::any_of(text.cbegin(), text.cend(),
                            [](QChar c) { return c.script() == QChar::Script_Han; }))
                m_recorder.runs[{m_recorder.where, text}] = item.font();
        }
        Type type() const override { return User; }

    private:
        TextRecorder& m_recorder;
    };

    mutable Engine m_engine{*this};
};

// The ink of a run: the sum of the coverage of the glyphs the rasteriser makes for it, whatever
// colour they are later blended in.
double glyphInk(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    double ink = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        for (const quint32 glyph : run.glyphIndexes()) {
            const QImage coverage = raw.alphaMapForGlyph(glyph, QRawFont::PixelAntialiasing);
            for (int y = 0; y < coverage.height(); ++y) {
                for (int x = 0; x < coverage.width(); ++x)
                    ink += qAlpha(coverage.pixel(x, y)) / 255.0;
            }
        }
    }
    return ink;
}

std::string describe(const QFont& font) {
    return (font.families().join(QLatin1Char('/')) + QLatin1Char(' ') + font.toString()).toStdString();
}

class TextWeightTest : public PaneFixture {
protected:
    TextWeightTest() {
        UpdaterController::Services updaterServices;
        updaterServices.checker = &checker;
        updaterServices.openSettings = [this] { return settings(); };
        updaterServices.schedule = [](std::chrono::milliseconds, std::function<void()>) {};
        updater = std::make_unique<UpdaterController>(std::move(updaterServices));
        Localization::apply(AppLanguage::zhHans);
        platform::AppearanceValue::shared().setReduceMotion(true);
    }
    ~TextWeightTest() override { platform::AppearanceValue::shared().setReduceMotion(false); }

    using UpdaterController = menubar::UpdaterController;
    FakeUpdateChecker checker;
    std::unique_ptr<UpdaterController> updater;
};

TEST_F(TextWeightTest, ChineseWeighsTheSameInTheSettingsWindowAndTooltipsInDarkAsInLight) {
    ProgramAppearance appearance;
    menubar::SettingsWindowController controller(
        state(), {.shortcuts = &shortcuts, .accessibility = &accessibilityClient, .updater = updater.get()});
    controller.showWindow(std::nullopt);
    QWidget* window = controller.window().window();
    kit::SettingsShell* shell = controller.window().shell();
    ASSERT_TRUE(shell);

    const auto record = [&](Appearance shown) {
        appearance.set(shown);
        TextRecorder recorder;
        for (const kit::SettingsPane& pane : shell->panes()) {
            shell->setSelection(pane.id);
            QCoreApplication::processEvents();
            recorder.where = QStringLiteral("settings pane ") + pane.id;
            window->render(&recorder);
        }
        for (const auto& content : {kit::GlassTooltipContent::makeText(L("settings.provider.getKey")),
                                    kit::GlassTooltipContent::makeNote(L("settings.permissions.help"))}) {
            kit::GlassTooltipBubble bubble(content, nullptr);
            bubble.resize(bubble.sizeHint());
            bubble.appear();
            QCoreApplication::processEvents();
            recorder.where = QStringLiteral("tooltip");
            bubble.render(&recorder);
        }
        return recorder.runs;
    };
    const auto light = record(Appearance::light);
    const auto dark = record(Appearance::dark);
    ASSERT_FALSE(light.empty()) << "no Chinese text drawn";
    ASSERT_EQ(light.size(), dark.size());
    for (const auto& [key, font] : light) {
        const auto& [where, text] = key;
        SCOPED_TRACE((where + QStringLiteral(": ") + text).toStdString());
        const auto other = dark.find(key);
        ASSERT_NE(other, dark.end()) << "not drawn in dark";
        EXPECT_TRUE(other->second == font) << "asks for " << describe(other->second) << " in dark, "
                                           << describe(font) << " in light";
        EXPECT_DOUBLE_EQ(glyphInk(text, other->second), glyphInk(text, font));
    }
    controller.window().close();
}

} // namespace
} // namespace vontel::test
