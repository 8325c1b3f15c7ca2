#pragma once

#include "markdown/ui/layout/FirstLine.h"

#include <QLayout>

#include <functional>
#include <optional>

namespace vontel::markdown {

// A list row: a marker beside the item's first block, on the block's first baseline when both
// have one, else the marker's middle on the middle of the block's first line. The marker keeps
// its own size (or a fixed column width, centred in it); the block takes the rest of the width
// after the spacing and its height for that width.
class ListRowLayout : public QLayout {
    Q_OBJECT

public:
    // Where the first line of the marker or the content lies, laid out at a size.
    using Guide = std::function<FirstLine(QWidget* view, int width, int height)>;

    ListRowLayout(QWidget* parent, int spacing, std::optional<int> markerColumnWidth, Guide guide);
    ~ListRowLayout() override;

    void setMarker(QWidget* marker);
    // Replaces the content; the old content widget is returned to the caller, which deletes it.
    QWidget* setContent(QWidget* content);
    QWidget* marker() const;
    QWidget* content() const;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

    struct Placement {
        QRect marker;
        QRect content;
        int height = 0;
        // The row's first line: the marker's middle, the content's baseline (or the marker's).
        FirstLine firstLine;
    };
    Placement place(const QRect& rect) const;

private:
    int markerWidth() const;

    QLayoutItem* m_marker = nullptr;
    QLayoutItem* m_content = nullptr;
    int m_spacing;
    std::optional<int> m_markerColumnWidth;
    Guide m_guide;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};

}  // namespace vontel::markdown
