#pragma once

#include "ui_PageOrders.h"

#include "orders/BarcodeLabel.h"
#include "orders/OpenOrdersQuery.h"

#include <QTimer>
#include <QWidget>

namespace qv::app {
class MainServices;
}
namespace qv::db {
class GridModel;
}

namespace qv::orders {

class PresetFilter;

// The orders tab: the open-orders grid above, and below it the pages that
// create an order, search the grid and change an order's status. It also
// prints the order labels.
class PageOrders : public QWidget {
    Q_OBJECT
public:
    explicit PageOrders(qv::app::MainServices &main, QWidget *parent = nullptr);

    Ui::PageOrders ui;

    // The grid shows the data module's open-orders query; the data module is
    // created after the window.
    void attachGrid(qv::db::GridModel *model);
    qv::db::GridModel *grid() const { return m_grid; }

    // The five order options as stored for the workstation: their effects
    // are applied, nothing is written back.
    struct OrderOptions {
        bool blanks = false;
        bool position = false;
        bool preset = true;
        bool additional = false;
        bool quality = true;
    };
    void ApplyOrderOptions(const OrderOptions &options);
    // The label model as stored ("VRK 2" when true); nothing is written back.
    void ApplyLabelModel(bool vrk2);
    // The label controls are there only while the label port is open.
    void SetLabelControlsVisible(bool visible);
    // The preset limits beside the preset field; the field is reset to the minimum.
    void ShowAbgabeLimits(double min, double max);
    // The dates of the search page: the first of the month up to today.
    void ResetSearchDates();

    // --- Order entry
    void ButtonAuftragSendenClick();
    void ButtonAuftragSendenExit();
    void EditAuftragsnummerExit();
    void EditPositionExit();
    void EditVorwahlmengeExit();
    void ComboBoxQualityChange();
    void CheckBoxLeerzeichenClick();
    void CheckBoxPositionClick();
    void CheckBoxVorwahlmengeClick();
    void CheckBoxZusatztextClick();
    void CheckBoxQualityClick();
    void FillOrderQualityList();
    void TabSheetOrdersShow();
    void PageControlOrderChange();

    // --- Open orders
    void ShowOpenOrders();
    void SearchOpenOrders();
    // Re-runs the grid's statement as it stands; the cursor stays on its row.
    void RefreshGrid();
    void EditSearchOrderChange();
    void TimerSearchOrderTimer();
    void CheckBoxSearchDateClick();
    void ButtonResetSearchClick();
    void dsOpenOrdersDataChange();
    void ButtonNewOrderStatusClick();
    void ButtonFinishedOrderClick();
    void ButtonDeleteOrderClick();
    void ButtonDeleteAllNewOrdersClick();
    // The grid's cursor row, -1 when it has none.
    int currentRow() const;
    bool selectKey(qint64 dispensing);

    // --- Labels
    void PrintOrderLabel(
        const QString &orderNumber, const QString &quality, const QString &position, double litres, double display);
    void ButtonBarcodeClick();
    void RadioButtonBarcodeVrk3Click(bool checked);

    // The search gate: while false, control changes start no search.
    bool boolAuftragSuchen = true;
    QTimer TimerSearchOrder;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupGrid();
    void connectHandlers();
    void storeOption(const char *column, bool value);
    void setStatusOfCurrent(int status);
    OrderSearch currentSearch() const;
    void openGrid(const QString &sql, const QVector<QPair<QString, QVariant>> &parameters);
    LabelOrder labelForRow(int row) const;
    OrderLabel buildLabel(const LabelOrder &order);
    void updatePreview();

    qv::app::MainServices &m_main;
    qv::db::GridModel *m_grid = nullptr;
    // Every text the program puts into the preset field goes through it.
    PresetFilter *m_presetFilter = nullptr;
    // The cursor across a refresh: the row's key, and its place.
    qint64 m_keptKey = -1;
    int m_keptRow = -1;
};

} // namespace qv::orders
