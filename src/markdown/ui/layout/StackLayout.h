#pragma once

#include <QLayout>
#include <QList>

#include <functional>

namespace vontel::markdown {

// A vertical stack for height-for-width content: every item takes the full width (an item
// aligned Qt::AlignHCenter keeps its own width, centred) and its height for that width;
// neighbours are exactly spacing() apart. Heights are cached per width until the layout is
// invalidated, so an update that changes one block measures that block only.
class StackLayout : public QLayout {
    Q_OBJECT

public:
    explicit StackLayout(QWidget* parent = nullptr);
    ~StackLayout() override;

    void addItem(QLayoutItem* item) override;
    void insertWidget(int index, QWidget* widget);
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

    // The height an item takes at a width (its height for width, or its size hint's height).
    static int itemHeight(QLayoutItem* item, int width);
    // Gives an item a place. A widget that may grow and shrink into any place is moved there at
    // once: QWidgetItem would ask it for its size hint first, and a stack's size hint lays out all
    // its text at its natural width, a width nobody shows it at.
    static void placeItem(QLayoutItem* item, const QRect& place);

private:
    QList<QLayoutItem*> m_items;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};

}  // namespace vontel::markdown
