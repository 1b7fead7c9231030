/*
 * Reads the database tab's figures. Each figure has a statement of its own, built over the daily
 * sums when they are filled, or over the rows of DISPENSINGDATA while they are not.
 * ReadDatabaseFigure first folds the sums' changes, then reads one figure in a read-only snapshot.
 * The count of orders dated ahead skips both steps. ReadDatabaseFigures calls it once per figure,
 * in turn, and the worker overload runs the same read on the worker's own attachment.
 */
#include "tanks/DatabaseFigures.h"

#include "db/BackgroundWork.h"
#include "db/DispensingSums.h"
#include "db/SnapshotTransaction.h"
#include "db/SqlQuery.h"
#include "masterdata/DisplayUnit.h"
#include "tanks/ConsumptionOverview.h"

namespace qv::tanks {

namespace DispensingSums = qv::db::DispensingSums;
using qv::db::SnapshotTransaction;

namespace {

// The exact sum is cast to double and only then handed to QuantityExpression, so the whole total
// is converted once rather than row by row; the result column is named GESAMT.
QString totalColumn(const QString &exactSum, const qv::db::TUmrechnungsEinheit &unit)
{
    return qv::masterdata::QuantityExpression(
               QStringLiteral("CAST(") + exactSum + QStringLiteral(" AS DOUBLE PRECISION)"), unit)
        + QStringLiteral(" AS GESAMT");
}

} // namespace

// fromSums picks the sums statement; InFuture ignores it, since the sums carry no dates relative
// to the database's clock.
QString DatabaseFigureStatement(DatabaseFigure figure, const qv::db::TUmrechnungsEinheit &unit, bool fromSums)
{
    using DispensingSums::Rows;
    const QString count = QStringLiteral("SELECT SUM(S.DISPENSINGS) AS ANZAHL FROM ");
    switch (figure) {
    case DatabaseFigure::OpenOrders:
        if (fromSums)
            return count + Rows({DispensingSums::NeverReleased}, false) + QStringLiteral(" S");
        return QStringLiteral("SELECT COUNT(*) AS ANZAHL FROM DISPENSINGDATA WHERE VRK IS NULL");
    case DatabaseFigure::Released:
        if (fromSums)
            return count + Rows({DispensingSums::Released}, false) + QStringLiteral(" S");
        return QStringLiteral("SELECT COUNT(*) AS ANZAHL FROM DISPENSINGDATA WHERE VRK IS NOT NULL");
    case DatabaseFigure::InFuture:
        // 'Now' is the database's clock, which on a server may differ from
        // ours. Few rows lie ahead, and the time index finds just those.
        return QStringLiteral("SELECT COUNT(*) AS ANZAHL FROM DISPENSINGDATA WHERE DISPENSINGDATETIME > 'Now'");
    case DatabaseFigure::TotalQuantity:
        // Over the sums, the total takes the Released and NeverReleased rows together, so it
        // matches the row statement below, which adds every row whatever its status.
        if (fromSums) {
            return QStringLiteral("SELECT ") + totalColumn(QStringLiteral("SUM(S.IST)"), unit)
                + QStringLiteral(" FROM ") + Rows({DispensingSums::Released, DispensingSums::NeverReleased}, false)
                + QStringLiteral(" S");
        }
        return QStringLiteral("SELECT ")
            + totalColumn(QStringLiteral("SUM(") + DispensingSums::ExactQuantity(QStringLiteral("DISPENSINGDATA.IST"))
                    + QLatin1Char(')'),
                unit)
            + QStringLiteral(" FROM DISPENSINGDATA");
    }
    // Reached only for a value outside the enum: an empty statement.
    return {};
}

double ReadDatabaseFigure(qv::db::FbConnection &db, DatabaseFigure figure, const qv::db::TUmrechnungsEinheit &unit)
{
    QVariant value;
    // This figure reads no sums, so there is nothing to fold and no snapshot to share.
    if (figure == DatabaseFigure::InFuture) {
        qv::db::SqlQuery q(db, DatabaseFigureStatement(figure, unit, false));
        q.exec();
        value = q.next() ? q.value(0) : QVariant();
    } else {
        // As the overview: fold first (quietly giving way to another
        // workstation folding), then read one snapshot of sums and changes.
        DispensingSums::fold(db);
        SnapshotTransaction read(db, SnapshotTransaction::Access::ReadOnly);
        // ready() is asked inside the same snapshot as the figure, so the choice of statement and
        // the data it reads agree.
        value = read.scalar(DatabaseFigureStatement(figure, unit, DispensingSums::ready(read)));
        read.commit();
    }
    // A sum over no rows is null.
    return value.isNull() ? 0.0 : value.toDouble();
}

double ReadDatabaseFigure(qv::db::WorkContext &work, DatabaseFigureRequest request)
{
    return ReadDatabaseFigure(work.attachment(), request.figure, request.unit);
}

DatabaseFigures ReadDatabaseFigures(qv::db::FbConnection &db, const qv::db::TUmrechnungsEinheit &unit)
{
    DatabaseFigures f;
    // Counts come back as double and are cut to whole numbers. Each call is its own snapshot, so
    // the four figures may stem from different moments.
    f.openOrders = qint64(ReadDatabaseFigure(db, DatabaseFigure::OpenOrders, unit));
    f.released = qint64(ReadDatabaseFigure(db, DatabaseFigure::Released, unit));
    f.inFuture = qint64(ReadDatabaseFigure(db, DatabaseFigure::InFuture, unit));
    f.totalQuantity = ReadDatabaseFigure(db, DatabaseFigure::TotalQuantity, unit);
    return f;
}

QString TotalQuantityText(double total, const qv::db::TUmrechnungsEinheit &unit, const QLocale &locale)
{
    return qv::masterdata::FormatDisplayValue(total, unit, locale) + QStringLiteral("  ") + unit.Einheit;
}

} // namespace qv::tanks
