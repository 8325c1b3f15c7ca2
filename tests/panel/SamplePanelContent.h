#pragma once

#include "panel/PanelContentContext.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace vontel::test {

// Panel content of a chosen height with a text field, standing in for the real content: it fixes
// its own vertical size and reports its height to the window, as the real one does.
class SamplePanelContent : public QWidget {
public:
    SamplePanelContent(panel::PanelContentContext context, int height) : m_context(std::move(context)), m_height(height) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* layout = new QVBoxLayout(this);
        m_field = new QLineEdit(this);
        layout->addWidget(m_field);
        layout->addStretch();
    }

    QSize sizeHint() const override { return {300, m_height}; }
    QSize minimumSizeHint() const override { return {200, m_height}; }

    void report(int height) {
        m_height = height;
        updateGeometry();
        m_context.onContentHeightChange(height);
    }

    const panel::PanelContentContext& context() const { return m_context; }
    QLineEdit* field() const { return m_field; }

private:
    panel::PanelContentContext m_context;
    int m_height;
    QLineEdit* m_field;
};

} // namespace vontel::test
