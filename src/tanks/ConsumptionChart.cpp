/*
 * Draws a horizontal bar chart under a bold title: each row has a right-aligned name, a bar scaled
 * against the largest quantity, and the value text right after the bar. All geometry is computed
 * on demand from the font metrics, the current width and the bars, so the rect methods, the size
 * hints and paintEvent always agree. setBars and font changes only ask for a new layout and a
 * repaint.
 */
#include "tanks/ConsumptionChart.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qv::tanks {

namespace {

constexpr int Margin = 4;
// Between a name and its bar, and between a bar and its value.
constexpr int Gap = 6;
// The shortest room the longest bar gets before the chart asks for width.
constexpr int LeastBarRoom = 40;
// The room it likes to have.
constexpr int BarRoom = 160;

const QColor BarColour(188, 207, 19);

} // namespace

ConsumptionChart::ConsumptionChart(QWidget *parent) : QWidget(parent)
{
    // As wide as it is given, as tall as its bars need: in a resizable
    // scroll area it fills the width and scrolls down.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ConsumptionChart::setBars(const QString &title, const QVector<ConsumptionBar> &bars)
{
    m_title = title;
    m_bars = bars;
    // m_largest scales every bar; if no quantity is above 0 it stays 0, and barRect then draws no
    // bars at all.
    m_largest = 0;
    for (const ConsumptionBar &bar : m_bars)
        m_largest = std::max(m_largest, bar.quantity);
    // The height depends on the number of bars and the width on the widest texts, so the layout
    // must ask for new hints.
    updateGeometry();
    update();
}

QFont ConsumptionChart::titleFont() const
{
    QFont f = font();
    f.setBold(true);
    return f;
}

int ConsumptionChart::titleHeight() const
{
    // The Gap below the title is counted in its height, so the first row starts one gap under the
    // title text.
    return QFontMetrics(titleFont()).height() + Gap;
}

int ConsumptionChart::rowHeight() const
{
    // A line of text and a little air above and below it.
    return fontMetrics().height() + 6;
}

int ConsumptionChart::rowTop(int bar) const
{
    return Margin + titleHeight() + bar * rowHeight();
}

int ConsumptionChart::nameWidth() const
{
    int widest = 0;
    for (const ConsumptionBar &bar : m_bars)
        widest = std::max(widest, fontMetrics().horizontalAdvance(bar.name));
    return widest;
}

int ConsumptionChart::valueWidth() const
{
    int widest = 0;
    for (const ConsumptionBar &bar : m_bars)
        widest = std::max(widest, fontMetrics().horizontalAdvance(bar.value));
    return widest;
}

int ConsumptionChart::barRoom() const
{
    // Whatever width is left after the margins, the name and value columns and the two gaps, but
    // never less than LeastBarRoom.
    return std::max(LeastBarRoom, width() - 2 * Margin - nameWidth() - valueWidth() - 2 * Gap);
}

QRect ConsumptionChart::titleRect() const
{
    const int needed = QFontMetrics(titleFont()).horizontalAdvance(m_title);
    return QRect(Margin, Margin, std::max(width() - 2 * Margin, needed), titleHeight() - Gap);
}

QRect ConsumptionChart::nameRect(int bar) const
{
    return QRect(Margin, rowTop(bar), nameWidth(), rowHeight());
}

QRect ConsumptionChart::barRect(int bar) const
{
    const double quantity = m_bars.at(bar).quantity;
    // Example: quantity 25 with a largest of 100 and a bar room of 160 gives 40 pixels; any
    // positive quantity gets at least 1 pixel so it stays visible, zero or negative gets none.
    const int length
        = quantity > 0 && m_largest > 0 ? std::max(1, int(std::lround(quantity / m_largest * barRoom()))) : 0;
    // Inset by 2 pixels at top and bottom so that the bars of neighbouring rows do not touch.
    return QRect(Margin + nameWidth() + Gap, rowTop(bar) + 2, length, rowHeight() - 4);
}

QRect ConsumptionChart::valueRect(int bar) const
{
    const QRect drawn = barRect(bar);
    // The value follows the end of its own bar, not a shared column, so short bars have their
    // value close by.
    return QRect(drawn.left() + drawn.width() + Gap, rowTop(bar), valueWidth(), rowHeight());
}

QSize ConsumptionChart::sizeHint() const
{
    // rowTop of one past the last bar is the bottom of the last row; with no bars it is just below
    // the title.
    const int height = rowTop(int(m_bars.size())) + Margin;
    // Prefers BarRoom for the bars, or more width when the title is wider than the rows.
    return {std::max(2 * Margin + nameWidth() + valueWidth() + 2 * Gap + BarRoom, titleRect().width() + 2 * Margin),
        height};
}

QSize ConsumptionChart::minimumSizeHint() const
{
    return {2 * Margin + nameWidth() + valueWidth() + 2 * Gap + LeastBarRoom, sizeHint().height()};
}

void ConsumptionChart::changeEvent(QEvent *event)
{
    // Every measure comes from the font, so a font change changes both size hints.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

void ConsumptionChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(titleFont());
    painter.drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    painter.setFont(font());
    for (int i = 0; i < m_bars.size(); ++i) {
        painter.drawText(nameRect(i), Qt::AlignRight | Qt::AlignVCenter, m_bars.at(i).name);
        painter.fillRect(barRect(i), BarColour);
        painter.drawText(valueRect(i), Qt::AlignLeft | Qt::AlignVCenter, m_bars.at(i).value);
    }
}

} // namespace qv::tanks
