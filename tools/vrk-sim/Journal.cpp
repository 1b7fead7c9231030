/*
 * Writes and reads the journal of completed dispensings, one JSON object per line. JournalLine
 * builds the text by hand with jsonString escaping, and Journal::write appends it with a line end
 * and flushes. ParseJournalLine reads such a line back: it takes the string fields through
 * QJsonDocument but cuts the quantity out of the raw text so that its decimals survive.
 * FieldLitres and thousandths convert between quantity-field digits, decimal litre text and exact
 * thousandths.
 */
#include "Journal.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace qv::sim {

namespace {

// A JSON string: order numbers may hold blanks, letters and umlauts, and a
// journal line must stay one line whatever a script keyed in.
QString jsonString(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += QLatin1Char('\\') + c;
        else if (c.unicode() < 0x20)
            out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

// Accepts digits with one inner dot: "2.000" passes, while ".5", "2.", "2" and "1.2.3" fail.
bool isLitres(const QString &text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == text.size() - 1)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (i != dot && !text.at(i).isDigit())
            return false;
    return true;
}

} // namespace

qint64 CompletedDispensing::thousandths() const
{
    // "2.5" pads its decimals to "500" and gives 2500; "1.2345" keeps "234" and gives 1234. The
    // callers in this file hand it quantities that isLitres accepted, which always hold a dot.
    const qsizetype dot = quantity.indexOf(QLatin1Char('.'));
    QString decimals = quantity.mid(dot + 1).left(3);
    while (decimals.size() < 3)
        decimals += QLatin1Char('0');
    return quantity.left(dot).toLongLong() * 1000 + decimals.toLongLong();
}

QString FieldLitres(const QString &digits, int divisor)
{
    const qint64 units = digits.toLongLong();
    int decimals = 0;
    // Counts the decimals the divisor resolves: 1000 gives 3, 100 gives 2, 1 gives 0.
    for (int d = divisor; d > 1; d /= 10)
        ++decimals;
    // Divisor 1: "7" becomes "7.0".
    if (decimals == 0)
        return QString::number(units) + QStringLiteral(".0");
    // "01250" at 1000 gives 1 and 250, so "1.250"; "00005" at 100 gives "0.05".
    return QStringLiteral("%1.%2").arg(units / divisor).arg(units % divisor, decimals, 10, QLatin1Char('0'));
}

QString JournalLine(const CompletedDispensing &d)
{
    // Written by hand rather than through QJsonObject, which sorts the keys:
    // a person reads these lines too, and the quantity keeps its decimals.
    return QStringLiteral("{\"address\":") + jsonString(QString(d.address)) + QStringLiteral(",\"point\":")
        + QString::number(d.point) + QStringLiteral(",\"kind\":") + jsonString(QString(d.kind))
        + QStringLiteral(",\"order\":") + jsonString(d.order) + QStringLiteral(",\"number\":") + jsonString(d.number)
        + QStringLiteral(",\"position\":") + jsonString(d.position) + QStringLiteral(",\"quantity\":") + d.quantity
        + QStringLiteral(",\"code\":") + QString::number(d.code) + QStringLiteral(",\"operator\":")
        + jsonString(d.operatorNo) + QStringLiteral(",\"date\":") + jsonString(d.date) + QStringLiteral(",\"time\":")
        + jsonString(d.time) + QLatin1Char('}');
}

std::optional<CompletedDispensing> ParseJournalLine(const QString &line)
{
    // Text that is not JSON, or JSON that is not an object, is rejected.
    const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    // The quantity is read from the text, not as a double, so that the
    // thousandths come out exactly as written.
    const qsizetype key = line.indexOf(QLatin1String("\"quantity\":"));
    if (key < 0)
        return std::nullopt;
    // 11 is the length of "\"quantity\":"; the scan takes digits and dots right after the colon,
    // so a blank there yields an empty quantity that isLitres rejects.
    const qsizetype from = key + 11;
    qsizetype to = from;
    while (to < line.size() && (line.at(to).isDigit() || line.at(to) == u'.'))
        ++to;
    CompletedDispensing d;
    d.quantity = line.mid(from, to - from);
    const QString address = o.value(QStringLiteral("address")).toString();
    const QString kind = o.value(QStringLiteral("kind")).toString();
    // The address and the kind must be exactly one character each.
    if (address.size() != 1 || kind.size() != 1 || !isLitres(d.quantity))
        return std::nullopt;
    d.address = address.at(0);
    d.kind = kind.at(0);
    // Missing fields come back from QJsonValue as 0 or an empty string rather than failing the
    // line.
    d.point = o.value(QStringLiteral("point")).toInt();
    d.order = o.value(QStringLiteral("order")).toString();
    d.number = o.value(QStringLiteral("number")).toString();
    d.position = o.value(QStringLiteral("position")).toString();
    d.code = o.value(QStringLiteral("code")).toInt();
    d.operatorNo = o.value(QStringLiteral("operator")).toString();
    d.date = o.value(QStringLiteral("date")).toString();
    d.time = o.value(QStringLiteral("time")).toString();
    return d;
}

bool Journal::open(const QString &path, QString *error)
{
    m_file.setFileName(path);
    // Append keeps the lines of earlier runs.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        *error = QStringLiteral("%1: %2").arg(path, m_file.errorString());
        return false;
    }
    return true;
}

bool Journal::write(const CompletedDispensing &d)
{
    const QByteArray line = JournalLine(d).toUtf8() + '\n';
    // True only when the whole line was written and flushed to the file.
    return m_file.write(line) == line.size() && m_file.flush();
}

} // namespace qv::sim
