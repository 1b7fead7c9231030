#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

namespace qv::db {
class TDatenmodul;
struct TUsername;

// The workstation's options as the user changes them on the pages: each is
// stored where it lives (the workstation's SETTINGS row, or settings.ini),
// taken into the running settings record where it has a field there, and
// announced by changed(), so that whoever depends on it (the device link,
// the views) follows without the page knowing them. Only a user's change
// stores: when the start-up fills the controls from what is stored, their
// handlers apply the effect and nothing is written back.
class WorkstationOptions : public QObject {
    Q_OBJECT
public:
    enum class Option {
        Unit,
        Decimals,
        OrderCheck,
        Gateway,
        OrderEntry,
        LabelModel,
        ExportHeadline,
        ExportSeparator,
        Speech,
        StartMinimised,
        CommunicationLog,
        DailyBackup,
        UpdateCheck,
        UpdateInterval,
    };
    Q_ENUM(Option)

    // The order entry's check boxes, each a column of the SETTINGS row.
    enum class OrderEntryOption { Blanks, Position, Preset, Additional, Product };

    // settingsIniFile: the workstation's settings.ini.
    WorkstationOptions(
        TDatenmodul &datenmodul, TUsername &username, const QString &settingsIniFile, QObject *parent = nullptr)
        : QObject(parent), m_db(datenmodul), m_username(username), m_settingsIniFile(settingsIniFile)
    { }

    // --- The SETTINGS row
    // "ltr", "gal", "pt" or "qt".
    void storeUnit(const QString &unit);
    // 0 to 3.
    void storeDecimals(int decimals);
    // 0 check, 1 allow all, 2 refuse all. The running record takes the mode
    // only once it is stored, so no request is decided on a mode the
    // database does not hold.
    void storeOrderCheck(int mode);
    void storeGateway(bool gateway);
    void storeOrderEntryOption(OrderEntryOption option, bool on);
    // The label printer's model: true for the two-line label.
    void storeLabelModel(bool twoLine);
    void storeExportHeadline(bool headline);
    // The index of the separator in the export's list.
    void storeExportSeparator(int index);
    // The display language's code ("DE", "EN", ...).
    void storeSpeech(const QString &code);
    // The online update check switched on or off.
    void storeUpdateCheck(bool on);
    // Its interval in days: 7 or 31.
    void storeUpdateInterval(int days);
    // The time of the last completed update check.
    void storeLastUpdateCheck(const QDateTime &when);

    // --- The shared ADMINISTRATION row
    // The daily backup switched on (with its folder, ending with a
    // separator) or off (the folder stays as stored).
    void storeDailyBackup(bool on, const QString &folder);
    // The time of the last daily backup that succeeded.
    void storeLastBackup(const QDateTime &when);

    // --- settings.ini
    bool startMinimised() const;
    void storeStartMinimised(bool minimised);
    bool communicationLog() const;
    void storeCommunicationLog(bool on);

    // The column an order entry option is stored in.
    static QString columnOf(OrderEntryOption option);
    // Whether a change of option changes how quantities are shown (their
    // unit or decimals): whatever shows a quantity shows it anew.
    static constexpr bool changesQuantities(Option option)
    {
        return option == Option::Unit || option == Option::Decimals;
    }

signals:
    // Stored and taken into the running record.
    void changed(WorkstationOptions::Option option);

private:
    void storeColumn(const QString &column, qint64 value);
    void storeColumn(const QString &column, const QString &value);

    TDatenmodul &m_db;
    TUsername &m_username;
    QString m_settingsIniFile;
};

} // namespace qv::db
