/*
 * Runs the administration page: it shows the stored workstation options, stores a change only when
 * the user clicks a control, and opens or closes the controller link and the label printer ports.
 * applyStoredOptions sets the controls in code; the store handlers hang on clicked signals, which
 * setChecked does not emit, so loading writes nothing. The gateway box's toggled signal still
 * applies its divisor. restorePortConnections lists the ports and reopens the ones connected at
 * the last run. From then on, the link's and the printer's own signals set the buttons, boxes and
 * error labels, so the page follows the ports whoever opened or closed them.
 */
#include "app/PageAdministration.h"

#include "ui_PageAdministration.h"

#include "app/AdminPasswords.h"
#include "app/StoredPorts.h"
#include "core/Directories.h"
#include "core/HandlerErrors.h"
#include "db/TUsername.h"
#include "db/WorkstationOptions.h"
#include "db/WorkstationSettings.h"
#include "device/DeviceLink.h"
#include "language/SpeechTable.h"
#include "maintenance/UpdateCheck.h"
#include "masterdata/DisplayUnit.h"
#include "orders/BarcodePrinter.h"
#include "pages/LinkLabel.h"

#include <QEvent>
#include <QFileInfo>
#include <QSerialPortInfo>

namespace qv::app {

namespace {

// Checks one button of a group of exclusive radio buttons, or none.
void checkOnly(const std::initializer_list<QRadioButton *> &group, QRadioButton *chosen)
{
    // Auto-exclusivity is switched off around setChecked because an auto-exclusive radio button
    // that is checked refuses to be unchecked. Without this, chosen == nullptr could not clear the
    // group.
    for (QRadioButton *b : group) {
        b->setAutoExclusive(false);
        b->setChecked(b == chosen);
        b->setAutoExclusive(true);
    }
}

// Selects the entry equal to text (without regard to case); -1 when none.
int selectEntry(QComboBox *box, const QString &text)
{
    // An empty text gives -1 without searching. MatchFixedString compares without regard to case,
    // so a stored "com3" selects an entry "COM3".
    const int index = text.isEmpty() ? -1 : box->findText(text, Qt::MatchFixedString);
    box->setCurrentIndex(index);
    // An editable box also gets its edit text cleared, so it never shows a port or rate that is
    // not selected.
    if (index < 0 && box->isEditable())
        box->setEditText(QString());
    return index;
}

// Selects the stored port when it was connected at the last run and says
// so; otherwise selects the first entry. A stored port that no longer exists
// leaves the box without a selection.
bool restoreStoredPort(const StoredPort &stored, QComboBox *box)
{
    // The port was not connected at the last run: the first entry is preselected and false tells
    // the caller not to connect or restore the baud rate.
    if (!stored.connect) {
        if (box->count() > 0)
            box->setCurrentIndex(0);
        return false;
    }
    // Pseudo-terminals and devices plugged in late are not listed; a stored
    // one that exists is offered all the same.
    if (!stored.port.isEmpty() && box->findText(stored.port, Qt::MatchFixedString) < 0
        && QFileInfo::exists(stored.port))
        box->addItem(stored.port);
    // When the stored port neither is listed nor exists, this leaves index -1 yet still returns
    // true; the callers check currentIndex before connecting.
    selectEntry(box, stored.port);
    return true;
}

} // namespace

PageAdministration::PageAdministration(const qv::pages::PageContext &context, AdminPasswords &passwords,
    qv::device::DeviceLink &link, qv::orders::BarcodePrinter &labelPrinter, qv::maintenance::UpdateCheck &updateCheck,
    const qv::core::Directories &folders, QWidget *parent)
    : Page(context, parent),
      ui(std::make_unique<Ui::PageAdministration>()),
      m_passwords(passwords),
      m_link(link),
      m_options(context.options),
      m_labelPrinter(labelPrinter),
      m_updateCheck(updateCheck)
{
    // setupUi must run first, because every ui-> member used below is created here.
    ui->setupUi(this);
    ui->LabelProgrammverzeichnis->setText(folders.ExeProgramDirectory);
    ui->LabelUserDir->setText(folders.ProgramDataDirectory);
    // The folders open in the file manager, the support page in the browser.
    using qv::pages::LinkLabel;
    for (QLabel *folder : {ui->LabelProgrammverzeichnis, ui->LabelUserDir})
        LinkLabel::install(folder, LinkLabel::Kind::Folder, [folder] { return QUrl::fromLocalFile(folder->text()); });
    const QString ini = context.shell.SettingsIniFile();
    ui->LabelOnlineUpdate->setText(qv::maintenance::UpdateAddresses::read(ini).support);
    LinkLabel::install(ui->LabelOnlineUpdate, LinkLabel::Kind::Web,
        [ini] { return QUrl(qv::maintenance::UpdateAddresses::read(ini).support); });
    // The filter watches for the button losing focus, which puts its caption back from OK to save.
    ui->ButtonSaveNewPassword->installEventFilter(this);
    connectHandlers();
    // What the controllers' port did, whoever asked for it.
    connect(&link, &qv::device::DeviceLink::portStatusChanged, this, &PageAdministration::SetDevicePortStatus);
    connect(&link, &qv::device::DeviceLink::portError, this, &PageAdministration::devicePortFailed);
}

PageAdministration::~PageAdministration() = default;

void PageAdministration::connectHandlers()
{
    connect(ui->ButtonSaveNewPassword, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonSaveNewPassword, this, &PageAdministration::ButtonSaveNewPasswordClick));
    // The controls show what is stored; only the user's click stores (and
    // the gateway box's effect follows it either way).
    connect(ui->CheckBoxMinimiert, &QCheckBox::clicked, this,
        qv::core::guarded(ui->CheckBoxMinimiert, this, &PageAdministration::CheckBoxMinimiertClick));

    // Only a click that leaves the button checked runs the handler. Since setChecked emits no
    // clicked signal, the checks made in applyStoredOptions store nothing.
    auto whenChecked = [this](QRadioButton *button, void (PageAdministration::*handler)()) {
        connect(button, &QRadioButton::clicked, this, [button, this, handler](bool on) {
            if (on)
                qv::core::guarded(button, this, handler)();
        });
    };
    // All buttons of a group share one handler, which works out the choice from whichever button
    // is checked, not from the sender.
    for (QRadioButton *b : {ui->RadioButtonLitre, ui->RadioButtonGallons, ui->RadioButtonPints, ui->RadioButtonQuarts})
        whenChecked(b, &PageAdministration::RadioButtonLitreClick);
    for (QRadioButton *b : {ui->RadioButtonKomma0, ui->RadioButtonKomma1, ui->RadioButtonKomma2, ui->RadioButtonKomma3})
        whenChecked(b, &PageAdministration::RadioButtonKomma0Click);
    for (QRadioButton *b :
        {ui->RadioButtonCheckAllOrders, ui->RadioButtonAllowAllOrders, ui->RadioButtonRefuseAllOrdres})
        whenChecked(b, &PageAdministration::RadioButtonCheckAllOrdersClick);
    // toggled fires for changes made in code as well as by the user, and only when the state
    // actually changes. So the divisor follows applyStoredOptions, while clicked alone stores.
    connect(ui->CheckBoxPelvor, &QCheckBox::toggled, this,
        qv::core::guarded(ui->CheckBoxPelvor, this, &PageAdministration::applyGatewayOption));
    connect(ui->CheckBoxPelvor, &QCheckBox::clicked, this,
        qv::core::guarded(ui->CheckBoxPelvor, this, &PageAdministration::CheckBoxPelvorClick));

    connect(ui->CheckBoxCheckForUpdate, &QCheckBox::clicked, this,
        qv::core::guarded(ui->CheckBoxCheckForUpdate, this, &PageAdministration::CheckBoxCheckForUpdateClick));
    for (QRadioButton *b : {ui->RadioButtonUpdateCheck7days, ui->RadioButtonUpdateCheck31days})
        whenChecked(b, &PageAdministration::RadioButtonUpdateCheck7daysClick);

    connect(ui->ButtonConnectToDevice, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonConnectToDevice, this, &PageAdministration::ButtonConnectToDeviceClick));
    connect(ui->ButtonConnectBarcode, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonConnectBarcode, this, &PageAdministration::ButtonConnectBarcodeClick));
    // The printer's opened and closed signals drive the button and box state, whether the user or
    // the start-up changed the port.
    connect(&m_labelPrinter, &qv::orders::BarcodePrinter::opened, this, [this] { SetBarcodePortStatus(true); });
    connect(&m_labelPrinter, &qv::orders::BarcodePrinter::closed, this, [this] { SetBarcodePortStatus(false); });
}

bool PageAdministration::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->ButtonSaveNewPassword && event->type() == QEvent::FocusOut)
        ButtonSaveNewPasswordExit();
    return QWidget::eventFilter(watched, event);
}

void PageAdministration::placeTexts()
{
    const auto &texts = context().texts;
    // The caption is derived from the port box's state, which SetDevicePortStatus sets: an enabled
    // box means the port is closed, so the button offers to connect.
    ui->ButtonConnectToDevice->setText(ui->ComboBoxCOM->isEnabled() ? texts.TEXT_CONNECT : texts.TEXT_DISCONNECT);
    ui->ButtonConnectBarcode->setText(
        ui->ComboBoxPortBarcode->isEnabled() ? texts.TEXT_CONNECT : texts.TEXT_DISCONNECT);
    qv::pages::placeCaptionAndValue(ui->LabelVersionText, ui->LabelVersion);
    qv::pages::placeCaptionAndValue(ui->LabelOnlineHilfe, ui->LabelOnlineUpdate);
}

void PageAdministration::setStartMinimised(bool minimised)
{
    ui->CheckBoxMinimiert->setChecked(minimised);
}

void PageAdministration::setSystemVersion(const QString &version)
{
    ui->LabelVersion->setText(version + QLatin1Char(' '));
}

// --- Password and start option -----------------------------------------------

void PageAdministration::ButtonSaveNewPasswordClick()
{
    const auto result
        = m_passwords.change(ui->EditPasswort->text(), ui->EditNewPass->text(), ui->EditConfirmPass->text());
    // A wrong old password leaves all three fields as typed. A mismatch puts the focus on the new
    // password.
    switch (result) {
    case AdminPasswords::ChangeResult::WrongOldPassword:
        return;
    case AdminPasswords::ChangeResult::Mismatch:
        ui->EditNewPass->setFocus();
        return;
    case AdminPasswords::ChangeResult::Changed:
        ui->EditPasswort->clear();
        ui->EditNewPass->clear();
        ui->EditConfirmPass->clear();
        // The OK caption stays until the button loses focus; eventFilter then calls
        // ButtonSaveNewPasswordExit.
        ui->ButtonSaveNewPassword->setText(context().texts.TEXT_OK);
        return;
    }
}

void PageAdministration::ButtonSaveNewPasswordExit()
{
    ui->ButtonSaveNewPassword->setText(context().texts.TEXT_SAVE);
}

void PageAdministration::CheckBoxMinimiertClick()
{
    m_options.storeStartMinimised(ui->CheckBoxMinimiert->isChecked());
}

// --- Display unit, decimals, order-check mode, gateway option ----------------

void PageAdministration::applyStoredOptions(const qv::db::WorkstationRow &row)
{
    const qv::db::TUsername &u = context().username;
    const auto modes = {ui->RadioButtonCheckAllOrders, ui->RadioButtonAllowAllOrders, ui->RadioButtonRefuseAllOrdres};
    const int mode = u.OrderCheckValue;
    // Modes 0, 1 and 2 pick check, allow and refuse in that order, so mode 1 checks
    // RadioButtonAllowAllOrders. Any other value leaves all three unchecked.
    checkOnly(modes, mode >= 0 && mode <= 2 ? std::data(modes)[mode] : nullptr);

    const QString unit = u.Einheit.Einheit;
    // Any unit other than gal, pt or qt, including an empty one, shows as litre.
    QRadioButton *unitButton = unit == QLatin1String("gal") ? ui->RadioButtonGallons
        : unit == QLatin1String("pt")                       ? ui->RadioButtonPints
        : unit == QLatin1String("qt")                       ? ui->RadioButtonQuarts
                                                            : ui->RadioButtonLitre;
    unitButton->setChecked(true);
    ui->CheckBoxPelvor->setChecked(row.pelvor != 0);
    const int decimals = u.Einheit.Nachkommastellen;
    // Decimals other than 0, 1 and 3 show as two; a stored 5 checks RadioButtonKomma2, matching
    // the fallback in RadioButtonKomma0Click.
    QRadioButton *decimalsButton = decimals == 0 ? ui->RadioButtonKomma0
        : decimals == 1                          ? ui->RadioButtonKomma1
        : decimals == 3                          ? ui->RadioButtonKomma3
                                                 : ui->RadioButtonKomma2;
    decimalsButton->setChecked(true);

    // The update check: the first look 10 seconds after the start when it
    // is switched on; any interval but 31 days is the 7 days.
    const bool updateCheck = row.updateCheck == 1;
    const int interval = row.updateInterval == 31 ? 31 : 7;
    ui->CheckBoxCheckForUpdate->setChecked(updateCheck);
    (interval == 31 ? ui->RadioButtonUpdateCheck31days : ui->RadioButtonUpdateCheck7days)->setChecked(true);
    m_updateCheck.setIntervalDays(interval);
    m_updateCheck.schedule(updateCheck);
}

void PageAdministration::RadioButtonLitreClick()
{
    const QString unit = ui->RadioButtonGallons->isChecked() ? QStringLiteral("gal")
        : ui->RadioButtonPints->isChecked()                  ? QStringLiteral("pt")
        : ui->RadioButtonQuarts->isChecked()                 ? QStringLiteral("qt")
                                                             : QStringLiteral("ltr");
    // Nothing is stored when the chosen unit equals the one in effect, such as a click on the
    // already checked button.
    if (unit == context().username.Einheit.Einheit)
        return;
    m_options.storeUnit(unit);
}

void PageAdministration::RadioButtonKomma0Click()
{
    // With no button checked the result is 2, the same default that applyStoredOptions shows.
    const int decimals = ui->RadioButtonKomma3->isChecked() ? 3
        : ui->RadioButtonKomma1->isChecked()                ? 1
        : ui->RadioButtonKomma0->isChecked()                ? 0
                                                            : 2;
    if (decimals == context().username.Einheit.Nachkommastellen)
        return;
    m_options.storeDecimals(decimals);
}

void PageAdministration::RadioButtonCheckAllOrdersClick()
{
    // With neither refuse nor allow checked, the mode is 0 (check all orders).
    const int mode = ui->RadioButtonRefuseAllOrdres->isChecked() ? 2
        : ui->RadioButtonAllowAllOrders->isChecked()             ? 1
                                                                 : 0;
    m_options.storeOrderCheck(mode);
}

bool PageAdministration::gatewayOption() const
{
    return ui->CheckBoxPelvor->isChecked();
}

void PageAdministration::applyGatewayOption()
{
    const bool gateway = gatewayOption();
    m_link.SetPelvorDivisor(qv::masterdata::GatewayDivisor(gateway));
}

void PageAdministration::CheckBoxPelvorClick()
{
    m_options.storeGateway(gatewayOption());
}

// --- The online update check ----------------------------------------------------

void PageAdministration::CheckBoxCheckForUpdateClick()
{
    const bool on = ui->CheckBoxCheckForUpdate->isChecked();
    // The choice is stored and the check is scheduled or cancelled at once, with no restart
    // needed.
    m_options.storeUpdateCheck(on);
    m_updateCheck.schedule(on);
}

void PageAdministration::RadioButtonUpdateCheck7daysClick()
{
    // Counts from the timer's next tick.
    const int days = ui->RadioButtonUpdateCheck31days->isChecked() ? 31 : 7;
    m_options.storeUpdateInterval(days);
    m_updateCheck.setIntervalDays(days);
}

// --- The controller port and the label printer's port -------------------------

void PageAdministration::FillPortLists()
{
    // The same list for the controllers and the label printer.
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (QComboBox *box : {ui->ComboBoxCOM, ui->ComboBoxPortBarcode}) {
        // Each box is cleared first, so calling this again does not duplicate entries; each entry
        // is the port's full system location.
        box->clear();
        for (const QSerialPortInfo &info : ports)
            box->addItem(info.systemLocation());
    }
}

void PageAdministration::restorePortConnections()
{
    FillPortLists();
    const QString ini = context().shell.SettingsIniFile();
    // Without a selection (the stored port is gone) nothing is attempted.
    const StoredPort controllers = StoredPort::read(ini, StoredPort::ControllerSection);
    // The baud rate is restored only for a port that was connected. The connection is attempted
    // only when a port is actually selected.
    if (restoreStoredPort(controllers, ui->ComboBoxCOM)) {
        selectEntry(ui->ComboBoxBaudrate, controllers.baudrate);
        if (ui->ComboBoxCOM->currentIndex() >= 0)
            ButtonConnectToDeviceClick();
    }
    // Calls switchLabelPrinter rather than the click handler, so reopening the printer port at
    // start writes nothing to the settings file.
    if (restoreStoredPort(StoredPort::read(ini, StoredPort::LabelPrinterSection), ui->ComboBoxPortBarcode)
        && ui->ComboBoxPortBarcode->currentIndex() >= 0)
        switchLabelPrinter();
}

void PageAdministration::ButtonConnectToDeviceClick()
{
    // The button toggles: an open link is closed. The resulting portStatusChanged signal resets
    // the button and boxes through SetDevicePortStatus.
    if (m_link.isOpen()) {
        m_link.DisconnectFromDevicePort();
        return;
    }
    const QString port = ui->ComboBoxCOM->currentText().trimmed();
    if (port.isEmpty())
        return;
    bool ok = false;
    // A baud rate that is not a number, such as empty text, falls back to 9600.
    int baudrate = ui->ComboBoxBaudrate->currentText().toInt(&ok);
    if (!ok)
        baudrate = 9600;
    m_link.ConnectToDevicePort(port, baudrate);
}

void PageAdministration::SetDevicePortStatus(bool connected)
{
    const auto &texts = context().texts;
    ui->ButtonConnectToDevice->setText(connected ? texts.TEXT_DISCONNECT : texts.TEXT_CONNECT);
    ui->ComboBoxCOM->setEnabled(!connected);
    ui->ComboBoxBaudrate->setEnabled(!connected);
    const QString port = ui->ComboBoxCOM->currentText();
    // The controller section is rewritten on every open or close, whoever caused it, so a
    // reconnection at start also stores its state.
    StoredPort::write(context().shell.SettingsIniFile(), StoredPort::ControllerSection, connected, port,
        ui->ComboBoxBaudrate->currentText());
    if (context().shell.DebugMonitorActive())
        context().shell.DebugAnzeigeLog(port + (connected ? QStringLiteral(" OPEN") : QStringLiteral(" CLOSE")), true);
    // Panels 1 and 2 are cleared because their contents belonged to the previous state of the
    // port.
    context().shell.StatusAnzeige(1, QString());
    context().shell.StatusAnzeige(2, QString());
    // Any open or close ends a shown error, which matches the header's promise.
    showDevicePortError(QString(), QString());
}

void PageAdministration::showDevicePortError(const QString &brief, const QString &message)
{
    ui->LabelComPortError->setText(brief);
    ui->LabelComPortError->setToolTip(message);
}

// Said where the user looks: in the port's box, on the status bar, and in
// the message.
void PageAdministration::devicePortFailed(const QString &message, const QString &brief)
{
    // The signal gives the message first and the brief second; showDevicePortError takes them the
    // other way round.
    context().shell.StatusAnzeigeWithReason(3, brief, message);
    showDevicePortError(brief, message);
    context().user.warning(window()->windowTitle(), message);
}

void PageAdministration::ButtonConnectBarcodeClick()
{
    const bool wasOpen = m_labelPrinter.isOpen();
    switchLabelPrinter();
    // The user's choice is kept for the next start; the start-up's own
    // reconnection writes nothing back.
    if (m_labelPrinter.isOpen() != wasOpen)
        StoredPort::write(context().shell.SettingsIniFile(), StoredPort::LabelPrinterSection, m_labelPrinter.isOpen(),
            ui->ComboBoxPortBarcode->currentText());
}

void PageAdministration::switchLabelPrinter()
{
    if (m_labelPrinter.isOpen()) {
        m_labelPrinter.close();
        return;
    }
    const QString port = ui->ComboBoxPortBarcode->currentText().trimmed();
    if (port.isEmpty())
        return;
    // A failed open writes the brief reason to the printer's error label and the full text to its
    // tool tip, then reports it on status panel 3 and in a warning.
    if (!m_labelPrinter.open(port)) {
        // Said where the user looks: in the port's box, on the status bar,
        // and in the message.
        ui->LabelBarcodePortError->setText(m_labelPrinter.errorBrief());
        ui->LabelBarcodePortError->setToolTip(m_labelPrinter.errorText());
        context().shell.StatusAnzeigeWithReason(3, m_labelPrinter.errorBrief(), m_labelPrinter.errorText());
        context().user.warning(window()->windowTitle(), m_labelPrinter.errorText());
    }
}

void PageAdministration::SetBarcodePortStatus(bool connected)
{
    const auto &texts = context().texts;
    ui->ButtonConnectBarcode->setText(connected ? texts.TEXT_DISCONNECT : texts.TEXT_CONNECT);
    ui->ComboBoxPortBarcode->setEnabled(!connected);
    // Any open or close clears an earlier open error and its tool tip.
    ui->LabelBarcodePortError->clear();
    ui->LabelBarcodePortError->setToolTip(QString());
}

} // namespace qv::app
