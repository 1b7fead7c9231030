// The main window's side of the orders: the display unit, decimals,
// order-check mode and gateway option on the administration page, and what
// the orders tab asks of the window.

#include "app/InputDialog.h"
#include "app/PageAdministration.h"
#include "app/PageLog.h"
#include "app/TFormMain.h"
#include "app/UserInteraction.h"
#include "db/SqlQuery.h"
#include "db/TDatenmodul.h"
#include "device/TFormConnection.h"
#include "masterdata/DisplayUnit.h"
#include "orders/PageOrders.h"
#include "results/ResultDataQuery.h"

namespace qv::app {

namespace {
// Checks one button of a group of exclusive radio buttons, or none.
void checkOnly(const std::initializer_list<QRadioButton *> &group, QRadioButton *chosen)
{
    // Auto-exclusion is switched off while setting each button, because an exclusive button that
    // is checked cannot be unchecked directly; with it off, a null chosen leaves every button of
    // the group unchecked, and switching it back on restores the group's usual behaviour.
    for (QRadioButton *b : group) {
        b->setAutoExclusive(false);
        b->setChecked(b == chosen);
        b->setAutoExclusive(true);
    }
}
} // namespace

// Replaces the data module; a null one attaches nothing and leaves the orders grid on whatever
// model it had.
void TFormMain::setDatenmodul(qv::db::TDatenmodul *datenmodul)
{
    m_db = datenmodul;
    if (m_db)
        TabSheetOrders->attachGrid(m_db->QueryGridOpenOrders());
}

void TFormMain::connectOptionHandlers()
{
    auto &ui = TabSheetAdministration->ui;
    // toggled fires for the button losing the check as well as for the one gaining it, so only the
    // on edge calls the handler, once per change of choice.
    auto whenChecked = [this](QRadioButton *button, void (TFormMain::*handler)()) {
        connect(button, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on)
                (this->*handler)();
        });
    };
    // All buttons of a group share one handler, which finds the checked button itself rather than
    // being told which one was clicked.
    for (QRadioButton *b : {ui.RadioButtonLitre, ui.RadioButtonGallons, ui.RadioButtonPints, ui.RadioButtonQuarts})
        whenChecked(b, &TFormMain::RadioButtonLitreClick);
    for (QRadioButton *b : {ui.RadioButtonKomma0, ui.RadioButtonKomma1, ui.RadioButtonKomma2, ui.RadioButtonKomma3})
        whenChecked(b, &TFormMain::RadioButtonKomma0Click);
    for (QRadioButton *b : {ui.RadioButtonCheckAllOrders, ui.RadioButtonAllowAllOrders, ui.RadioButtonRefuseAllOrdres})
        whenChecked(b, &TFormMain::RadioButtonCheckAllOrdersClick);
    connect(ui.CheckBoxPelvor, &QCheckBox::toggled, this, &TFormMain::CheckBoxPelvorClick);

    // The port box and button follow the printer's opened and closed signals, not the click, so
    // they show the printer's real state whatever opened or closed it.
    connect(ui.ButtonConnectBarcode, &QPushButton::clicked, this, &TFormMain::ButtonConnectBarcodeClick);
    connect(&m_labelPrinter, &qv::orders::BarcodePrinter::opened, this, [this] { SetBarcodePortStatus(true); });
    connect(&m_labelPrinter, &qv::orders::BarcodePrinter::closed, this, [this] { SetBarcodePortStatus(false); });
}

void TFormMain::applyStoredOptions()
{
    auto &ui = TabSheetAdministration->ui;
    const qv::db::WorkstationRow &row = m_workstationRow;
    // The stored integers become flags: any non-zero value counts as on.
    TabSheetOrders->ApplyOrderOptions({row.orderNumberZero != 0, row.orderPosition != 0, row.orderPreselection != 0,
        row.orderText != 0, row.orderQuality != 0});
    // Only the value 1 selects that label model; every other value selects the other one.
    TabSheetOrders->ApplyLabelModel(row.barcode == 1);

    const auto modes = {ui.RadioButtonCheckAllOrders, ui.RadioButtonAllowAllOrders, ui.RadioButtonRefuseAllOrdres};
    const int mode = m_username.OrderCheckValue;
    // The list's order matches the values RadioButtonCheckAllOrdersClick stores (0 check, 1 allow,
    // 2 refuse); a stored 5 or -1 leaves all three buttons unchecked.
    checkOnly(modes, mode >= 0 && mode <= 2 ? std::data(modes)[mode] : nullptr);

    const QString unit = m_username.Einheit.Einheit;
    // Any unit other than "gal", "pt" or "qt" shows as litres, so a stored "ltr" or an unknown
    // text both check the litre button.
    QRadioButton *unitButton = unit == QLatin1String("gal") ? ui.RadioButtonGallons
        : unit == QLatin1String("pt")                       ? ui.RadioButtonPints
        : unit == QLatin1String("qt")                       ? ui.RadioButtonQuarts
                                                            : ui.RadioButtonLitre;
    // Checking a button fires its toggled handler; those handlers store nothing while
    // m_programmstart is set.
    unitButton->setChecked(true);
    ui.CheckBoxPelvor->setChecked(row.pelvor != 0);
    const int decimals = m_username.Einheit.Nachkommastellen;
    // Stored decimals outside 0, 1 and 3 show as two places: 2, 5 or -1 all check the two-place
    // button.
    QRadioButton *decimalsButton = decimals == 0 ? ui.RadioButtonKomma0
        : decimals == 1                          ? ui.RadioButtonKomma1
        : decimals == 3                          ? ui.RadioButtonKomma3
                                                 : ui.RadioButtonKomma2;
    decimalsButton->setChecked(true);
}

// --- Display unit, decimals, order-check mode, gateway option ----------------

void TFormMain::RadioButtonLitreClick()
{
    // While the stored options are being applied at start-up, the checks they make must not be
    // written back.
    if (m_programmstart)
        return;
    auto &ui = TabSheetAdministration->ui;
    // The reverse of the mapping in applyStoredOptions, with litres as the fallback, so a unit
    // written here reads back as the same button.
    const QString unit = ui.RadioButtonGallons->isChecked() ? QStringLiteral("gal")
        : ui.RadioButtonPints->isChecked()                  ? QStringLiteral("pt")
        : ui.RadioButtonQuarts->isChecked()                 ? QStringLiteral("qt")
                                                            : QStringLiteral("ltr");
    m_username.Einheit.setUnit(unit);
    // What is stored is the unit object's value after setUnit, not the local text.
    Datenmodul().UpdateOneTableDataRecord(QStringLiteral("SETTINGS"), QStringLiteral("UNIT"),
        m_username.Einheit.Einheit, QStringLiteral("IDENTIFICATIONNUMBER"), m_username.WorkstationKey);
    // The largest preset depends on the unit's factor, so it is recomputed with the new unit; this
    // also writes the gateway option again.
    CheckBoxPelvorClick();
    ShowOpenOrders();
    ShowResultData();
}

void TFormMain::RadioButtonKomma0Click()
{
    if (m_programmstart)
        return;
    auto &ui = TabSheetAdministration->ui;
    // Two places is the fallback when none of the other three buttons is checked.
    const int decimals = ui.RadioButtonKomma3->isChecked() ? 3
        : ui.RadioButtonKomma1->isChecked()                ? 1
        : ui.RadioButtonKomma0->isChecked()                ? 0
                                                           : 2;
    m_username.Einheit.setDecimals(decimals);
    Datenmodul().UpdateOneTableDataRecord(QStringLiteral("SETTINGS"), QStringLiteral("DECIMALPLACE"), qint64(decimals),
        QStringLiteral("IDENTIFICATIONNUMBER"), m_username.WorkstationKey);
    ShowOpenOrders();
    ShowResultData();
}

void TFormMain::RadioButtonCheckAllOrdersClick()
{
    if (m_programmstart)
        return;
    auto &ui = TabSheetAdministration->ui;
    const int value = ui.RadioButtonRefuseAllOrdres->isChecked() ? 2
        : ui.RadioButtonAllowAllOrders->isChecked()              ? 1
                                                                 : 0;
    // The mode is written with bound parameters; if exec throws, the in-memory mode keeps its old
    // value.
    qv::db::SqlQuery q(Datenmodul().connection(),
        QStringLiteral("UPDATE SETTINGS SET ORDERCHECK = :ORDERCHECK WHERE "
                       "IDENTIFICATIONNUMBER = :IDENTIFICATIONNUMBER"));
    q.bind(QStringLiteral("ORDERCHECK"), value).bind(QStringLiteral("IDENTIFICATIONNUMBER"), m_username.WorkstationKey);
    q.exec();
    // Only once it is stored does the next request see the new mode.
    m_username.OrderCheckValue = value;
}

void TFormMain::CheckBoxPelvorClick()
{
    // The gateway option is read from the check box, so the controller divisor, the preset limit
    // and the stored value all follow what the box shows.
    const bool gateway = GatewayOption();
    if (m_connection)
        m_connection->SetPelvorDivisor(qv::masterdata::GatewayDivisor(gateway));
    // For example, switching the unit changes FaktorZahl, and the new maximum comes from that
    // factor together with the gateway flag.
    MaxAbgabeWert = qv::masterdata::MaxPresetFor(gateway, m_username.Einheit.FaktorZahl);
    ShowAbgabeLimits();
    // At start-up the box is only set from the stored row, so nothing is written back.
    if (!m_programmstart)
        Datenmodul().UpdateOneTableDataRecord(QStringLiteral("SETTINGS"), QStringLiteral("PELVOR"),
            qint64(gateway ? 1 : 0), QStringLiteral("IDENTIFICATIONNUMBER"), m_username.WorkstationKey);
}

bool TFormMain::GatewayOption() const
{
    return TabSheetAdministration->ui.CheckBoxPelvor->isChecked();
}

void TFormMain::ShowAbgabeLimits()
{
    TabSheetOrders->ShowAbgabeLimits(MinAbgabeWert, MaxAbgabeWert);
}

void TFormMain::ShowOpenOrders()
{
    // After a change of unit or decimals a view that cannot be rebuilt keeps
    // what it shows until it is next rebuilt.
    try {
        // With no data module or no connection the orders view is left as it is.
        if (m_db && m_db->isConnected())
            TabSheetOrders->ShowOpenOrders();
    } catch (const std::exception &) { }
}

void TFormMain::ShowResultData()
{
    if (!m_db || !m_db->isConnected())
        return;
    try {
        // Not closed first: a statement that fails leaves the grid open on
        // its old rows, and the next refresh tries again.
        qv::db::GridModel *grid = m_db->QueryGridResultData();
        // The order matters: the new statement for the current unit, then the old bound parameters
        // cleared, then the open, and only then the output format set on the opened grid.
        grid->setStatement(qv::results::ShowResultDataStatement(m_username.Einheit));
        grid->clearParameters();
        grid->open(m_db->connection());
        m_db->QueryGridResultDataAfterOpen(m_username.Einheit.Ausgabeformat);
    } catch (const std::exception &) { }
}

// --- What the orders tab asks of the window ---------------------------------------

void TFormMain::StatusMonitorLine(const QString &line)
{
    TabSheetLog->appendStatusLine(line);
}

bool TFormMain::DevicePortOpen() const
{
    // False when no connection object exists, so callers need no null check of their own.
    return m_connection && m_connection->isOpen();
}

void TFormMain::NewOrderData(const QString &order)
{
    // Order data is dropped when no connection object exists.
    if (m_connection)
        m_connection->NewOrderData(order);
}

void TFormMain::ShowError(const QString &text)
{
    UserInteraction::warning(this, windowTitle(), text);
}

bool TFormMain::ConfirmDeletion()
{
    // The confirmation's texts are looked up by tag in the current language.
    return ConfirmByTypedWord(this, [this](int tag) { return GetSpeechText(tag); });
}

void TFormMain::PageControlMainChange()
{
    // The orders tab is set up only when it becomes current, the database is connected and the
    // window is not in its no-database state.
    if (PageControlMain->currentWidget() == TabSheetOrders && m_db && m_db->isConnected() && !m_noDatabase)
        TabSheetOrders->TabSheetOrdersShow();
}

} // namespace qv::app
