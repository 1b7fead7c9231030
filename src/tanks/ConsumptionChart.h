#pragma once

#include "tanks/ConsumptionOverview.h"

#include <QWidget>

namespace qv::tanks {

// A chart of the consumption overview: one horizontal bar per product or
// operator, each with its name before it and its quantity after it, under a
// title. Every bar keeps a readable height however many there are: the
// chart is as tall as its bars need (sizeHint and minimumSizeHint say so),
// and the scroll area it stands in scrolls.
class ConsumptionChart : public QWidget {
    Q_OBJECT
public:
    explicit ConsumptionChart(QWidget *parent = nullptr);

    // Bars from the top down, as given.
    void setBars(const QString &title, const QVector<ConsumptionBar> &bars);
    QString title() const { return m_title; }
    const QVector<ConsumptionBar> &bars() const { return m_bars; }

    // Where the title and each bar with its two texts are drawn, in the
    // chart's own coordinates.
    QRect titleRect() const;
    QRect nameRect(int bar) const;
    QRect barRect(int bar) const;
    QRect valueRect(int bar) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFont titleFont() const;
    int titleHeight() const;
    int rowHeight() const;
    int rowTop(int bar) const;
    int nameWidth() const;
    int valueWidth() const;
    // The length of the longest bar.
    int barRoom() const;

    QString m_title;
    QVector<ConsumptionBar> m_bars;
    double m_largest = 0;
};

} // namespace qv::tanks
