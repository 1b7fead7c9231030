// The main window's side of the serial ports: the controller port box and
// its status, the label printer's port box, restoring both connections at
// start-up, and the refresh hook through which the link's changes reach the
// views.

#include "app/IniFile.h"
#include "app/PageAdministration.h"
#include "app/TFormMain.h"
#include "app/UserInteraction.h"
#include "db/TDatenmodul.h"
#include "device/TFormConnection.h"
#include "orders/PageOrders.h"

#include <QFileInfo>
#include <QSerialPortInfo>

namespace qv::app {

namespace {
const QString ComSection = QStringLiteral("COM");
const QString BarcodeSection = QStringLiteral("Barcode");

// Selects the entry equal to text (without regard to case); -1 when none.
int selectEntry(QComboBox *box, const QString &text)
{
    const int index = text.isEmpty() ? -1 : box->findText(text, Qt::MatchFixedString);
    box->setCurrentIndex(index);
    if (index < 0 && box->isEditable())
        box->setEditText(QString());
    return index;
}

// Selects the port stored in section when it was connected at the last run
// and says so; otherwise selects the first entry. A stored port that no
// longer exists leaves the box without a selection.
bool restoreStoredPort(const QString &ini, const QString &section, QComboBox *box)
{
    if (!IniReadBool(ini, section, QStringLiteral("Connect"), false)) {
        if (box->count() > 0)
            box->setCurrentIndex(0);
        return false;
    }
    const QString port = IniReadString(ini, section, QStringLiteral("Port"), QString());
    // Pseudo-terminals and devices plugged in late are not listed; a stored
    // one that exists is offered all the same.
    if (!port.isEmpty() && box->findText(port, Qt::MatchFixedString) < 0 && QFileInfo::exists(port))
        box->addItem(port);
    selectEntry(box, port);
    return true;
}
} // namespace

void TFormMain::ActualizeTableData(bool OpenOrder, bool ResultData)
{
    if (!m_db)
        return;
    // A refresh that fails leaves the grid showing what it showed.
    if (OpenOrder)
        RefreshOpenOrders();
    if (ResultData && m_db->QueryGridResultData()->isOpen()) {
        try {
            m_db->QueryGridResultData()->refresh();
        } catch (const std::exception &e) {
            if (m_debugMonitorActive)
                DebugAnzeigeLog(
                    QStringLiteral("result data: refresh failed - ") + QString::fromUtf8(e.what()).simplified(), true);
        }
    }
}

void TFormMain::RefreshOpenOrders()
{
    // The grid keeps its cursor on its order, and shows its last rows when
    // the refresh fails.
    TabSheetOrders->RefreshGrid();
}

void TFormMain::FillPortLists()
{
    // The same list for the controllers and the label printer.
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (QComboBox *box : {TabSheetAdministration->ui.ComboBoxCOM, TabSheetAdministration->ui.ComboBoxPortBarcode}) {
        box->clear();
        for (const QSerialPortInfo &info : ports)
            box->addItem(info.systemLocation());
    }
}

void TFormMain::RestorePortConnections()
{
    const QString ini = SettingsIniFile();
    auto &ui = TabSheetAdministration->ui;
    // Without a selection (the stored port is gone) nothing is attempted.
    if (restoreStoredPort(ini, ComSection, ui.ComboBoxCOM)) {
        selectEntry(ui.ComboBoxBaudrate,
            IniReadString(ini, ComSection, QStringLiteral("Baudrate"), QStringLiteral("9600")));
        if (ui.ComboBoxCOM->currentIndex() >= 0)
            ButtonConnectToDeviceClick();
    }
    if (restoreStoredPort(ini, BarcodeSection, ui.ComboBoxPortBarcode) && ui.ComboBoxPortBarcode->currentIndex() >= 0)
        ButtonConnectBarcodeClick();
}

void TFormMain::ButtonConnectToDeviceClick()
{
    if (!m_connection)
        return;
    if (m_connection->isOpen()) {
        m_connection->DisconnectFromDevicePort();
        return;
    }
    const QString port = TabSheetAdministration->ui.ComboBoxCOM->currentText().trimmed();
    if (port.isEmpty())
        return;
    bool ok = false;
    int baudrate = TabSheetAdministration->ui.ComboBoxBaudrate->currentText().toInt(&ok);
    if (!ok)
        baudrate = 9600;
    m_connection->ConnectToDevicePort(port, baudrate);
}

void TFormMain::SetDevicePortStatus(bool Connect)
{
    auto &ui = TabSheetAdministration->ui;
    ui.ButtonConnectToDevice->setText(Connect ? m_texts.TEXT_DISCONNECT : m_texts.TEXT_CONNECT);
    ui.ComboBoxCOM->setEnabled(!Connect);
    ui.ComboBoxBaudrate->setEnabled(!Connect);
    const QString ini = SettingsIniFile();
    IniWriteBool(ini, ComSection, QStringLiteral("Connect"), Connect);
    const QString port = ui.ComboBoxCOM->currentText();
    if (Connect) {
        IniWriteString(ini, ComSection, QStringLiteral("Port"), port);
        IniWriteString(ini, ComSection, QStringLiteral("Baudrate"), ui.ComboBoxBaudrate->currentText());
    }
    if (m_debugMonitorActive)
        DebugAnzeigeLog(port + (Connect ? QStringLiteral(" OPEN") : QStringLiteral(" CLOSE")), true);
    StatusAnzeige(1, QString());
    StatusAnzeige(2, QString());
}

void TFormMain::ShowPortError(const QString &message)
{
    UserInteraction::warning(this, windowTitle(), message);
}

// --- The label printer's port --------------------------------------------------

void TFormMain::ButtonConnectBarcodeClick()
{
    if (m_labelPrinter.isOpen()) {
        m_labelPrinter.close();
        return;
    }
    const QString port = TabSheetAdministration->ui.ComboBoxPortBarcode->currentText().trimmed();
    if (port.isEmpty())
        return;
    if (!m_labelPrinter.open(port))
        ShowError(m_labelPrinter.errorText());
}

void TFormMain::SetBarcodePortStatus(bool connected)
{
    auto &ui = TabSheetAdministration->ui;
    ui.ButtonConnectBarcode->setText(connected ? m_texts.TEXT_DISCONNECT : m_texts.TEXT_CONNECT);
    ui.ComboBoxPortBarcode->setEnabled(!connected);
    TabSheetOrders->SetLabelControlsVisible(connected);
    if (m_programmstart)
        return;
    const QString ini = SettingsIniFile();
    IniWriteBool(ini, BarcodeSection, QStringLiteral("Connect"), connected);
    if (connected)
        IniWriteString(ini, BarcodeSection, QStringLiteral("Port"), ui.ComboBoxPortBarcode->currentText());
}

} // namespace qv::app
