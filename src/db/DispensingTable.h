#pragma once

#include "db/DispensingStatus.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

namespace qv::db {

class FbConnection;
class FbStatement;
class FbTransaction;

// A new order as the order entry stores it.
struct NewOrder {
    QString orderNumber; // without leading zeros
    QString position = QStringLiteral("0000");
    QString quality = QStringLiteral("000");
    QString additional;
    double soll = 0; // litres; 0 = no preset
    QDateTime created;
};

// An order row a request for release may take.
struct ReleasableOrder {
    qint64 dispensing = 0;
    QVariant quality; // as stored: a product number, a group, or empty
    double soll = 0;
    double ist = 0;
};

// An open row of the order running at a point.
struct RunningOrder {
    qint64 dispensing = 0;
    int status = 0;
    double soll = 0;
    double ist = 0;
};

// What the end of a dispensing stores.
struct EndedDispensing {
    QString orderNumber;
    QString orderPosition; // only for a dispensing without order row
    int addressIndex = 0;
    int point = 0;
    QString productNumber; // three digits
    QString productName;
    QString operatorNumber; // three digits
    QString operatorName;
    DispensingStatus status = DispensingStatus::Finished;
    double ist = 0; // the row's whole quantity in litres
    QDateTime when;
};

// A row taken over from the previous generation's database, its values as
// they are to be stored. Text columns are text (a null QVariant for NULL);
// the engine turns the controller, point and operator numbers into its
// integers. A row that was never dispensed carries nothing from the
// dispensing: null controller, point, operator, text and time.
struct ImportedDispensing {
    QVariant orderNumber;
    QVariant position;
    QVariant quality;
    QVariant status; // as stored there
    QVariant soll; // litres
    QVariant ist; // litres
    QVariant vrk; // the controller's index 0 to 35
    QVariant point;
    QVariant userNumber;
    QVariant userName;
    QVariant additional;
    QVariant when; // the date-time, or null
};

// The one owner of the statements that write the orders table
// (DISPENSINGDATA): the orders the office creates, changes and deletes, the
// link's release and recording, the deletion of results, the printed marks
// and the rows taken over from the previous generation. Each instance works
// on one attachment: the window's, the link's or a worker's. The window's
// instance says by signal what changed, whether it changed it itself or the
// link reported it; pages follow the signals. Database errors throw
// qv::db::FbError.
class DispensingTable : public QObject {
    Q_OBJECT
public:
    explicit DispensingTable(FbConnection &db, QObject *parent = nullptr);
    ~DispensingTable() override;

    FbConnection &connection() const { return m_db; }

    // --- Orders
    // Whether an order with this number and position is still open (new to
    // interrupted); ended ones do not block a new one.
    bool isOrderOpen(const QString &orderNumber, const QString &position);
    // Stores a new order and returns its generated key.
    qint64 insertOrder(const NewOrder &order);
    // An order's status set by hand (back to new, or finished).
    void setStatus(qint64 dispensing, DispensingStatus status);
    void deleteOrder(qint64 dispensing);
    // Removes every new order.
    void deleteAllNewOrders();
    // The preset quantity of a row in litres (0 when there is none).
    double presetQuantity(qint64 dispensing);

    // --- The link's release decision
    // The rows of an order number a request may take: new, released,
    // interrupted or under half a litre; with a position (not "0000") only
    // that position. In the database's order.
    QList<ReleasableOrder> releasableOrders(const QString &orderNumber, const QString &position);
    // The row goes to the point that asked for it, released.
    void assignToPoint(qint64 dispensing, int addressIndex, int point);

    // --- The link's recording
    // The order released at the point has started: running, with the
    // product's name and the controller's time.
    void markRunning(const QString &orderNumber, int addressIndex, int point, double actual,
        const QString &productName, const QDateTime &when);
    // The running quantity of the order at the point.
    void storeProgress(
        const QString &orderNumber, int addressIndex, int point, double actual, const QDateTime &when);
    // The open rows of the order at the point, read inside tra.
    QList<RunningOrder> openRowsAtPoint(
        const QString &orderNumber, int addressIndex, int point, FbTransaction &tra);
    // The ended dispensing into its order row, inside tra; it is printed
    // again with its new total. Both stores mark tra as the link's, so the
    // tanks count them in the order they are stored.
    void finishRow(qint64 dispensing, const EndedDispensing &ended, FbTransaction &tra);
    // An ended dispensing without order row as a row of its own, inside
    // tra; returns its key.
    qint64 insertEnded(const EndedDispensing &ended, FbTransaction &tra);

    // --- Results
    // Ended rows between the two moments; open orders stay whatever their
    // date.
    int countResultsInPeriod(const QDateTime &start, const QDateTime &end);
    void deleteResultsInPeriod(const QDateTime &start, const QDateTime &end);
    // Exactly the row with this key, even where others share its number.
    void deleteResultRow(qint64 dispensing);

    // --- Printing
    // Marks exactly these rows printed, inside tra: all of them or, on a
    // database error, none. Without tra the marks are committed at once.
    void markPrinted(const QList<qint64> &keys, FbTransaction *tra = nullptr);

    // --- Taking over the previous generation's rows
    // Whether the table holds the same dispensing as row: the same order
    // number, position, product, status, quantity, dispensing time,
    // controller and point (null matching null), seen inside tra, which
    // sees the rows it inserted itself.
    bool hasImportedTwin(const ImportedDispensing &row, FbTransaction &tra);
    // Stores row as it is, inside tra, marked printed (the scheduled
    // printout is for what is dispensed from now on). Its ended quantity
    // moves the tank and counts in the running sums like any stored
    // dispensing, through the table's triggers.
    void insertImported(const ImportedDispensing &row, FbTransaction &tra);
    // The statements above are prepared once, at their first use, and
    // kept for the rows that follow, since an import runs them for every
    // row. They belong to this instance's attachment: an import uses an
    // instance on its own connection, for as long as that stays attached.

    // What the link reports it wrote: an order released to a point (open
    // orders only), or the end of a dispensing stored.
    void announceLinkChange(bool openOrders, bool stored);
    // Rows taken over from the previous generation on another attachment:
    // both grids read anew.
    void announceImport();
    // An order's text for the controllers (a new order, or the deletion of
    // one): every online controller learns of it.
    void announceOrderText(const QString &text) { emit orderTextAnnounced(text); }

signals:
    // The open orders changed: created, deleted, released, running, ended.
    void ordersChanged();
    // The link released an order to a point.
    void orderReleased();
    // The link stored the end of a dispensing.
    void dispensingStored();
    // Result rows changed by hand: deleted, or an order finished by hand.
    void resultsChanged();
    // What announceOrderText was given.
    void orderTextAnnounced(const QString &text);

private:
    // Exactly the row with this key; an order and a result go alike.
    void deleteRow(qint64 dispensing);

    FbConnection &m_db;
    std::unique_ptr<FbStatement> m_importTwin; // for a row never dispensed
    std::unique_ptr<FbStatement> m_importTwinAt; // for a dispensed row, found by its moment
    std::unique_ptr<FbStatement> m_importInsert;
};

} // namespace qv::db
