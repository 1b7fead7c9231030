#pragma once

#include "app/AdminPasswords.h"
#include "core/Directories.h"
#include "db/DispensingTable.h"
#include "db/TDatenmodul.h"
#include "db/TUsername.h"
#include "db/WorkstationOptions.h"
#include "language/DisplayTexts.h"
#include "language/SpeechLanguages.h"
#include "maintenance/DatabaseBackups.h"
#include "masterdata/MasterDataStore.h"
#include "orders/BarcodePrinter.h"
#include "results/PrintingSchedule.h"
#include "tanks/TankStore.h"

#include <QObject>

#include <exception>
#include <memory>

namespace qv::device {
class DeviceLink;
}
namespace qv::maintenance {
class UpdateCheck;
}

namespace qv::app {

// One workstation of the dispensing system, without a window: the database
// connection, the settings, the texts of the display language, the orders
// table's owner, the stores of the tanks, the master data and the printing
// schedule, the device link on its thread, the label printer and the update
// check. main() builds it and hands it to the window; tests and
// benchmarks build it the same way, with or without a window.
//
// It also keeps the link's copy of what it reads of the settings and texts
// current, and turns what the link wrote into the orders table's signals.
class Workstation : public QObject {
    Q_OBJECT
public:
    // programFile locates the program folder. Creation touches no database.
    // linkTimeScale shortens the link's intervals for tests (1 in the program).
    explicit Workstation(const QString &programFile, double linkTimeScale = 1.0, QObject *parent = nullptr);
    // The link ends first: it stores its online list and ends its
    // attachment while the database is still there.
    ~Workstation() override;

    const qv::core::Directories &directories() const { return m_dirs; }
    QString settingsIniFile() const;

    qv::db::TDatenmodul &datenmodul() { return m_db; }
    qv::db::TUsername &username() { return m_username; }
    qv::db::WorkstationOptions &options() { return m_options; }
    qv::db::DispensingTable &dispensings() { return m_dispensings; }
    qv::language::SpeechLanguages &languages() { return m_languages; }
    qv::language::DisplayTexts &texts() { return m_texts; }
    QString text(int tag) const { return m_texts.text(tag); }
    qv::device::DeviceLink &link() { return *m_link; }
    qv::orders::BarcodePrinter &labelPrinter() { return m_labelPrinter; }
    qv::maintenance::UpdateCheck &updateCheck() { return *m_updateCheck; }
    // The backup on demand and the daily one (with its timer); the restore
    // runs on its worker too, so the two never run at once.
    qv::maintenance::DatabaseBackups &backups() { return m_backups; }
    qv::tanks::TankStore &tanks() { return m_tanks; }
    qv::masterdata::MasterDataStore &masterData() { return m_masterData; }
    qv::results::PrintingSchedule &printingSchedule() { return m_printingSchedule; }
    AdminPasswords &adminPasswords() { return m_adminPasswords; }

    // A line for error.dat in the settings folder, with the time in front;
    // where even that cannot be written, on the console.
    void WriteErrorLog(const QString &line);
    // What escaped a handler: the debug console and error.dat.
    void HandleException(QObject *sender, const std::exception *error, const char *kind);

    // Hands the link a copy of what it reads of the settings and the texts.
    void handOptionsToLink();

    // The start-up has run to its end (the database open and checked, the
    // settings and texts read, the ports restored).
    bool startedUp() const { return m_startedUp; }
    void setStartedUp() { m_startedUp = true; }

private:
    void connectLink();

    qv::core::Directories m_dirs;
    qv::db::TDatenmodul m_db;
    qv::db::TUsername m_username;
    qv::db::WorkstationOptions m_options;
    qv::db::DispensingTable m_dispensings;
    qv::language::SpeechLanguages m_languages;
    qv::language::DisplayTexts m_texts;
    qv::orders::BarcodePrinter m_labelPrinter;
    qv::maintenance::DatabaseBackups m_backups;
    qv::tanks::TankStore m_tanks;
    qv::masterdata::MasterDataStore m_masterData;
    qv::results::PrintingSchedule m_printingSchedule;
    AdminPasswords m_adminPasswords;
    std::unique_ptr<qv::maintenance::UpdateCheck> m_updateCheck;
    std::unique_ptr<qv::device::DeviceLink> m_link;
    bool m_startedUp = false;
};

} // namespace qv::app
