#pragma once

#include "pages/PageContext.h"

#include <memory>

namespace Ui {
class PageAdministration;
}
namespace qv::db {
class WorkstationOptions;
struct WorkstationRow;
} // namespace qv::db
namespace qv::device {
class DeviceLink;
}
namespace qv::orders {
class BarcodePrinter;
}
namespace qv::maintenance {
class UpdateCheck;
}

namespace qv::core {
struct Directories;
}

namespace qv::app {

class AdminPasswords;

// The administration page: password change, start-minimised option, the
// controller and label printer ports, the display unit and decimals, the
// order-check mode, the gateway option, the online update check, the
// program's folders (opened in the file manager on a click), the support
// page and the operating system.
class PageAdministration : public qv::pages::Page {
    Q_OBJECT
public:
    PageAdministration(const qv::pages::PageContext &context, AdminPasswords &passwords, qv::device::DeviceLink &link,
        qv::orders::BarcodePrinter &labelPrinter, qv::maintenance::UpdateCheck &updateCheck,
        const qv::core::Directories &folders, QWidget *parent = nullptr);
    ~PageAdministration() override;

    // The options as loaded for the workstation: the boxes show them and
    // their effects apply; nothing is written back.
    void applyStoredOptions(const qv::db::WorkstationRow &row);
    void setStartMinimised(bool minimised);
    void setSystemVersion(const QString &version);
    bool gatewayOption() const;
    // The gateway option's effects: the link's divisor and the preset limit.
    void applyGatewayOption();
    // Lists the serial ports and reconnects the ports that were connected
    // when the program last ran.
    void restorePortConnections();
    // The controller port has opened or closed.
    void SetDevicePortStatus(bool connected);
    // The controller port did not open: the brief reason in the port's box,
    // the whole message in its tool tip, until the port opens or closes.
    void showDevicePortError(const QString &brief, const QString &message);
    void placeTexts() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectHandlers();
    void devicePortFailed(const QString &message, const QString &brief);
    void ButtonSaveNewPasswordClick();
    void ButtonSaveNewPasswordExit();
    void CheckBoxMinimiertClick();
    void RadioButtonLitreClick();
    void RadioButtonKomma0Click();
    void RadioButtonCheckAllOrdersClick();
    void CheckBoxPelvorClick();
    void CheckBoxCheckForUpdateClick();
    void RadioButtonUpdateCheck7daysClick();
    void FillPortLists();
    void ButtonConnectToDeviceClick();
    void ButtonConnectBarcodeClick();
    // Opens the label printer's port, or closes it when it is open.
    void switchLabelPrinter();
    void SetBarcodePortStatus(bool connected);

    std::unique_ptr<Ui::PageAdministration> ui;
    AdminPasswords &m_passwords;
    qv::device::DeviceLink &m_link;
    qv::db::WorkstationOptions &m_options;
    qv::orders::BarcodePrinter &m_labelPrinter;
    qv::maintenance::UpdateCheck &m_updateCheck;
};

} // namespace qv::app
