/*
 * Fills three master tables, each through one prepared insert whose named parameters are rebound
 * and executed once per row inside the caller's transaction. The optional progress callback is
 * called after each executed row with a short text naming it.
 */
#include "db/MasterDataSeed.h"

#include "db/FbConnection.h"
#include "db/FbStatement.h"

namespace qv::db {

namespace {

QString threeDigits(int n)
{
    // Pads to at least three digits: 7 gives "007" and 42 gives "042"; 1000 would stay "1000".
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

void report(const SeedProgress &progress, const QString &text)
{
    // An empty progress function is skipped.
    if (progress)
        progress(text);
}

} // namespace

void SeedQuality(FbConnection &db, FbTransaction &tra, const SeedProgress &progress)
{
    FbStatement st(db, tra, QStringLiteral("INSERT INTO QUALITY (VRK, POINT, QUALITY) VALUES (:VRK, :POINT, :QUALITY)"));
    // 41 indexes, 0 to 40, times 10 points give the 410 rows.
    for (int vrk = 0; vrk <= 40; ++vrk) {
        for (int point = 1; point <= 10; ++point) {
            st.bind(QStringLiteral("VRK"), vrk);
            st.bind(QStringLiteral("POINT"), point);
            // Points 6 to 10 repeat the codes of points 1 to 5: point 7 gives 7 - 5 = 2, so "012",
            // the same as point 2.
            st.bind(QStringLiteral("QUALITY"), QStringLiteral("01") + QString::number(point <= 5 ? point : point - 5));
            st.execute(tra);
            report(progress, QStringLiteral("%1 / %2").arg(vrk).arg(point));
        }
    }
}

void SeedQualityName(FbConnection &db, FbTransaction &tra, const SeedProgress &progress)
{
    FbStatement st(
        db, tra, QStringLiteral("INSERT INTO QUALITYNAME (QUALITY, QUALITYNAME) VALUES (:QUALITY, :QUALITYNAME)"));
    for (int i = 0; i <= 99; ++i) {
        st.bind(QStringLiteral("QUALITY"), threeDigits(i));
        st.bind(QStringLiteral("QUALITYNAME"), threeDigits(i));
        st.execute(tra);
        report(progress, QString::number(i));
    }
}

void SeedUserName(FbConnection &db, FbTransaction &tra, const SeedProgress &progress)
{
    FbStatement st(
        db, tra, QStringLiteral("INSERT INTO USERNAME (USERNUMBER, USERNAME) VALUES (:USERNUMBER, :USERNAME)"));
    // USERNUMBER goes in as an integer, the name as padded text: 5 gives "005".
    for (int i = 0; i <= 999; ++i) {
        st.bind(QStringLiteral("USERNUMBER"), i);
        st.bind(QStringLiteral("USERNAME"), threeDigits(i));
        st.execute(tra);
        report(progress, QString::number(i));
    }
}

} // namespace qv::db
