#pragma once

#include "pages/FollowedMoment.h"
#include "pages/PageContext.h"

#include <QStringList>
#include <QVector>

#include <memory>

class QChartView;

namespace Ui {
class ConsumptionOverviewBox;
}

namespace qv::db {
class BackgroundRead;
}

namespace qv::tanks {

struct ConsumptionOverview;

// The consumption overview of the overview tab: the dispensed quantity of a
// period per product and per operator, the count and the total, as text that
// can be copied, and beside it as a bar chart.
class ConsumptionOverviewBox : public qv::pages::Page {
    Q_OBJECT
public:
    explicit ConsumptionOverviewBox(const qv::pages::PageContext &context, QWidget *parent = nullptr);
    ~ConsumptionOverviewBox() override;

    // Nothing computed yet: the tab computes it on its first showing.
    bool isEmpty() const;
    // Rebuilds the text and the chart for the chosen period, read on a
    // worker; overviewShown() follows when they are shown (or the read
    // failed, which error.dat notes). Nothing happens while a read runs.
    void ShowConsumptionOverview();
    bool isBusy() const;
    // The period is this month up to today again, unless the user set it.
    void followClock();

signals:
    void overviewShown();

private:
    void showBusy(bool busy);
    void ButtonDataRefreshClick();
    void ButtonKopieDataClick();
    void writeText(const ConsumptionOverview &overview);
    void showCharts(const ConsumptionOverview &overview);
    // The two charts share the height beside the text by their number of bars.
    void placeCharts(int productBars, int operatorBars);
    void fillChart(QChartView *view, const QString &title, const QStringList &names, const QVector<double> &values);

    std::unique_ptr<Ui::ConsumptionOverviewBox> ui;
    QChartView *m_productChart;
    QChartView *m_operatorChart;
    qv::pages::FollowedMoment *m_period = nullptr;
    qv::db::BackgroundRead *m_reader = nullptr;
};

} // namespace qv::tanks
