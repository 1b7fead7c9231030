#include "masterdata/ProductNames.h"

#include "db/SqlQuery.h"

namespace qv::masterdata {

QString GetQualitynameForNumber(qv::db::FbConnection &db, const QString &quality)
{
    qv::db::SqlQuery q(db, QStringLiteral("SELECT QUALITYNAME FROM QUALITYNAME WHERE QUALITY = :QUALITY"));
    q.bind(QStringLiteral("QUALITY"), quality);
    q.exec();
    return ShownQualityName(q.next() ? q.value(0).toString() : QString());
}

QString ShownQualityName(QString name)
{
    if (name.size() >= 3 && name.at(2) == QLatin1Char('0'))
        name += QStringLiteral(" (Group)");
    return name + QLatin1Char(' ');
}

} // namespace qv::masterdata
