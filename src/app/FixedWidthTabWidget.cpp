#include "app/FixedWidthTabWidget.h"

#include <QResizeEvent>

#include <algorithm>

namespace qv::app {

FixedWidthTabWidget::FixedWidthTabWidget(QWidget *parent) : QTabWidget(parent), m_bar(new Bar)
{
    setTabBar(m_bar);
    m_bar->setElideMode(Qt::ElideNone);
    m_bar->setExpanding(false);
}

void FixedWidthTabWidget::setTabWidth(int width)
{
    m_bar->width = width;
    m_bar->relayout();
}

int FixedWidthTabWidget::tabWidth() const
{
    return m_bar->width;
}

void FixedWidthTabWidget::resizeEvent(QResizeEvent *event)
{
    // The frame's edge on both sides stays free.
    m_bar->room = std::max(0, event->size().width() - 4);
    m_bar->relayout();
    QTabWidget::resizeEvent(event);
}

void FixedWidthTabWidget::Bar::relayout()
{
    // Make the bar lay its tabs out again.
    setIconSize(iconSize());
    updateGeometry();
    update();
}

QSize FixedWidthTabWidget::Bar::tabSizeHint(int index) const
{
    const QSize caption = QTabBar::tabSizeHint(index);
    int wanted = std::max(width, caption.width());
    if (room > 0) {
        int total = 0;
        int captions = 0;
        int shown = 0;
        for (int i = 0; i < count(); ++i) {
            if (!isTabVisible(i))
                continue;
            const int need = captionWidth(i);
            total += std::max(width, need);
            captions += need;
            ++shown;
        }
        // Too wide together: each tab its caption and an even share of what
        // is left.
        if (total > room && shown > 0)
            wanted = caption.width() + std::max(0, room - captions) / shown;
    }
    return {wanted, caption.height()};
}

} // namespace qv::app
