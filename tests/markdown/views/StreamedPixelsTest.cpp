#include "ViewTestSupport.h"

#include "markdown/ui/AnimationClock.h"
#include "markdown/ui/DocumentView.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTemporaryDir>

#include <memory>

using namespace vontel::markdown;
using namespace vontel::markdown::testing;

namespace {

constexpr int kWidth = 440;
constexpr int kMargin = 10;
// Shorter than the answer, so that part of it grows below the window's edge.
constexpr int kWindowHeight = 1250;
constexpr qsizetype kPieceLength = 48;
// Longer than any fade, so the grab sees the settled text.
constexpr double kSettleSeconds = 5;

QString answerPart() {
    QFile file(QStringLiteral(VONTEL_MARKDOWN_CORPUS_DIR "/answer_16k.md"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString answer = QString::fromUtf8(file.readAll());
    // Headings, paragraphs with inline formulas, Chinese text, nested and ordered lists and a
    // table, before the first code block (its colours arrive from another thread).
    const qsizetype start = answer.indexOf(QStringLiteral("In practice"));
    return answer.mid(start, answer.indexOf(QStringLiteral("### 1.4")) - start);
}

// A window with a document view at the top, sized as a host sizes it at every snapshot.
struct Window {
    QWidget window;
    DocumentView* view;

    Window(const AnimationClock& clock, const QPoint& at)
        : view(new DocumentView(RenderableDocument{}, viewConfig(true), nullptr, &window)) {
        view->setAnimationClock(&clock);
        window.setGeometry(QRect(at, QSize(kWidth, kWindowHeight)));
        window.show();
    }
    void show(const QString& markdown) {
        view->setDocument(render(markdown, viewConfig(true)));
        const int width = kWidth - 2 * kMargin;
        view->setGeometry(kMargin, kMargin, width, view->heightForWidth(width));
    }
    // What the screen holds for the window: the pixels its repaints left, not a fresh rendering.
    QImage onScreen() const {
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_ARGB32);
    }
};

}  // namespace

TEST(StreamedPixelsTest, AStreamedAnswerEndsWithThePixelsOfTheSameTextRenderedAtOnce) {
    const QString answer = answerPart();
    ASSERT_GT(answer.size(), 1000);
    ManualAnimationClock clock;

    Window streamed(clock, {0, 0});
    for (qsizetype length = kPieceLength; length < answer.size() + kPieceLength; length += kPieceLength) {
        streamed.show(answer.left(length));
        // Fades are midway at each snapshot, and frames are drawn between snapshots.
        clock.advance(0.045);
        QTest::qWait(20);
    }
    clock.advance(kSettleSeconds);
    QTest::qWait(100);

    Window atOnce(clock, {kWidth + 20, 0});
    atOnce.show(answer);
    clock.advance(kSettleSeconds);
    QTest::qWait(100);

    const QImage expected = atOnce.onScreen();
    const QImage actual = streamed.onScreen();
    ASSERT_EQ(actual.size(), expected.size());
    if (actual != expected) {
        QTemporaryDir dir;
        dir.setAutoRemove(false);
        expected.save(QDir(dir.path()).filePath(QStringLiteral("at-once.png")));
        actual.save(QDir(dir.path()).filePath(QStringLiteral("streamed.png")));
        ADD_FAILURE() << "the streamed answer's pixels differ; both images are in " << dir.path().toStdString();
    }
}
