#pragma once

#include "db/TUsername.h"
#include "pages/FollowedMoment.h"
#include "pages/PageContext.h"
#include "tanks/ConsumptionOverview.h"

#include <memory>
#include <optional>

class QScrollArea;
class QTimer;

namespace Ui {
class ConsumptionOverviewBox;
}

namespace qv::db {
class BackgroundWork;
}

namespace qv::masterdata {
class MasterDataStore;
}

namespace qv::tanks {

// The consumption overview of the overview tab: the dispensed quantity of a
// period per product and per operator, the count and the total, as text that
// can be copied, and beside it as two bar charts, largest first.
//
// Once computed, it follows what it shows: a change of display language
// writes it anew at once; a change of display unit or decimals or of a
// product's name, and dispensings stored while its period includes today,
// read it anew on the worker (when the tab is shown, or on its next showing).
class ConsumptionOverviewBox : public qv::pages::Page {
    Q_OBJECT
public:
    ConsumptionOverviewBox(
        const qv::pages::PageContext &context, qv::masterdata::MasterDataStore &masterData, QWidget *parent = nullptr);
    ~ConsumptionOverviewBox() override;

    // Nothing computed yet: the tab computes it on its first showing.
    bool isEmpty() const;
    // Rebuilds the text and the charts for the chosen period, read on a
    // worker; overviewShown() follows when they are shown (or the read
    // failed, which error.dat notes). Nothing happens while a read runs.
    void ShowConsumptionOverview();
    bool isBusy() const;
    // The period is this month up to today again, unless the user set it.
    void followClock();
    void placeTexts() override;

    // Stored dispensings are read at most once in this time, so that a burst
    // of them costs one read.
    static constexpr int DispensingDelayMs = 1000;

signals:
    void overviewShown();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // What was read, and in which unit, so that a change of language writes
    // the same figures anew.
    struct Shown {
        ConsumptionOverview overview;
        qv::db::TUmrechnungsEinheit unit;
    };

    void showBusy(bool busy);
    void ButtonDataRefreshClick();
    void ButtonKopieDataClick();
    void showOverview();
    void writeText(const Shown &shown);
    void showCharts(const Shown &shown);
    // A chart's scroll area is no taller than the chart needs.
    static void fitHeight(QScrollArea *area);
    // What is shown no longer matches the database or the settings: read
    // anew now, after the running read, or on the next showing.
    void readAgain();
    void followDispensing();

    std::unique_ptr<Ui::ConsumptionOverviewBox> ui;
    qv::pages::FollowedMoment *m_period = nullptr;
    qv::db::BackgroundWork *m_reader = nullptr;
    QTimer *m_dispensingDelay = nullptr;
    std::optional<Shown> m_shown;
    bool m_readAfterRunning = false;
    bool m_readWhenShown = false;
};

} // namespace qv::tanks
