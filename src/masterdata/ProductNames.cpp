/*
 * Reads a product number's name from the QUALITYNAME table and formats it for display;
 * GetQualitynameForNumber chains the stored lookup into the shown form.
 */
#include "masterdata/ProductNames.h"

#include "db/SqlQuery.h"

namespace qv::masterdata {

QString GetQualitynameForNumber(qv::db::FbConnection &db, const QString &quality)
{
    return ShownQualityName(StoredQualityName(db, quality));
}

QString StoredQualityName(qv::db::FbConnection &db, const QString &quality)
{
    qv::db::SqlQuery q(db, QStringLiteral("SELECT QUALITYNAME FROM QUALITYNAME WHERE QUALITY = :QUALITY"));
    q.bind(QStringLiteral("QUALITY"), quality);
    q.exec();
    return q.next() ? q.value(0).toString() : QString();
}

bool IsGroupName(const QString &name)
{
    // The size check keeps at() in range: "AB0" counts as a group name, "AB" never does.
    return name.size() >= 3 && name.at(2) == QLatin1Char('0');
}

QString ShownQualityName(QString name)
{
    if (IsGroupName(name))
        name += QStringLiteral(" (Group)");
    return name + QLatin1Char(' ');
}

} // namespace qv::masterdata
