/*
 * Turns the bracketed expressions of memo texts into ReportExpression values, then evaluates and
 * formats them for a row. CompileText splits a text into literal and expression segments.
 * compileExpression tries each candidate in a fixed order: system variable, field reference, COUNT
 * or SUM call, report variable. Unknown names and malformed calls throw ReportError while
 * compiling. Evaluate reads the current row, range and page from an ExpressionContext, and sums go
 * through ReportSums, which builds one prefix array per field on first use. FormatValue and
 * NumberFormat render the results with the locale's decimal point and the program's date and time
 * formats.
 */
#include "results/ReportExpression.h"

#include "db/DisplayFormats.h"
#include "results/BandReport.h"
#include "results/ReportDataSet.h"

#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace qv::results {

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw ReportError(message.toStdString());
}

// Splits "a, <b."c,d">, 2" at the commas that are not inside quotes, angle
// brackets or parentheses.
QStringList splitArguments(const QString &text)
{
    // Example: <D."A,B">, Band1, 2 gives <D."A,B">, Band1 and 2. Quotes and brackets stay in the
    // parts.
    QStringList parts;
    QString current;
    bool quoted = false;
    int depth = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('<') || c == QLatin1Char('(')))
            ++depth;
        else if (!quoted && (c == QLatin1Char('>') || c == QLatin1Char(')')))
            --depth;
        if (c == QLatin1Char(',') && !quoted && depth == 0) {
            parts << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    // The last part is always appended, so an empty text gives one empty argument, and "a," gives
    // "a" and "".
    parts << current.trimmed();
    return parts;
}

// <DataSet."FIELD"> or DataSet."FIELD": the field's index, or -1 when the
// text is no field reference at all. A reference to an unknown data set or
// field throws.
int fieldReference(const QString &text, const ExpressionNames &names)
{
    static const QRegularExpression pattern(QStringLiteral("^<?\\s*([A-Za-z_]\\w*)\\s*\\.\\s*\"([^\"]+)\"\\s*>?$"));
    const QString s = text.trimmed();
    const auto match = pattern.match(s);
    // The pattern makes both angle brackets optional, so this check refuses a text with only one
    // of them: <D."F" is no field reference and gives -1.
    if (!match.hasMatch() || s.startsWith(QLatin1Char('<')) != s.endsWith(QLatin1Char('>')))
        return -1;
    const QString dataSet = match.captured(1);
    const QString field = match.captured(2);
    // Only the one data set named in names can be referenced; the name is compared
    // case-insensitively.
    if (!names.data || dataSet.compare(names.data->name(), Qt::CaseInsensitive) != 0)
        fail(QStringLiteral("[%1]: there is no data set %2").arg(s, dataSet));
    const int index = names.data->fieldIndex(field);
    if (index < 0)
        fail(QStringLiteral("[%1]: the data set %2 has no field %3").arg(s, dataSet, field));
    return index;
}

bool runningFlag(const QStringList &args, int at, const QString &expression)
{
    if (args.size() <= at)
        return false;
    bool ok = false;
    const int flags = args[at].toInt(&ok);
    if (!ok || flags < 0 || flags > 3)
        fail(QStringLiteral("[%1]: the flags must be 0 to 3").arg(expression));
    // Only bit 2 counts: flags 2 or 3 make the count or sum running, while 0, 1 or a missing flag
    // do not.
    return (flags & 2) != 0;
}

void checkBand(const QString &band, const ExpressionNames &names, const QString &expression)
{
    // The band must be the report's single data band. An empty dataBand refuses every band.
    if (names.dataBand.isEmpty() || band.compare(names.dataBand, Qt::CaseInsensitive) != 0)
        fail(QStringLiteral("[%1]: there is no data band %2").arg(expression, band));
}

ReportExpression compileExpression(const QString &content, const ExpressionNames &names)
{
    const QString s = content.trimmed();
    ReportExpression e;
    static const QHash<QString, ReportExpression::Kind> system{
        {QStringLiteral("PAGE#"), ReportExpression::Kind::Page},
        {QStringLiteral("TOTALPAGES#"), ReportExpression::Kind::TotalPages},
        {QStringLiteral("DATE"), ReportExpression::Kind::Date},
        {QStringLiteral("TIME"), ReportExpression::Kind::Time},
    };
    // System variables match case-insensitively, e.g. [page#].
    const auto sys = system.constFind(s.toUpper());
    if (sys != system.constEnd()) {
        e.kind = *sys;
        return e;
    }
    const int field = fieldReference(s, names);
    if (field >= 0) {
        e.kind = ReportExpression::Kind::Field;
        e.field = field;
        return e;
    }
    // The greedy (.*) runs to the last closing parenthesis of the text.
    static const QRegularExpression function(QStringLiteral("^([A-Za-z_]\\w*)\\s*\\((.*)\\)$"));
    const auto call = function.match(s);
    if (call.hasMatch()) {
        const QString name = call.captured(1).toUpper();
        const QStringList args = splitArguments(call.captured(2));
        // Accepts COUNT(band[, flags]), and SUM(field, band[, flags]) below. Any other name or
        // argument count throws.
        if (name == QLatin1String("COUNT") && (args.size() == 1 || args.size() == 2)) {
            checkBand(args[0], names, s);
            e.kind = ReportExpression::Kind::Count;
            e.running = runningFlag(args, 1, s);
            return e;
        }
        if (name == QLatin1String("SUM") && (args.size() == 2 || args.size() == 3)) {
            e.kind = ReportExpression::Kind::Sum;
            e.field = fieldReference(args[0], names);
            if (e.field < 0)
                fail(QStringLiteral("[%1]: SUM adds up a field, <DataSet.\"FIELD\">").arg(s));
            checkBand(args[1], names, s);
            e.running = runningFlag(args, 2, s);
            return e;
        }
        fail(QStringLiteral("[%1]: unknown function or wrong number of arguments").arg(s));
    }
    // Anything else must be a report variable, whose value is read once here and kept as a
    // constant.
    if (names.report && names.report->hasVariable(s)) {
        e.kind = ReportExpression::Kind::Constant;
        e.constant = names.report->variable(s);
        return e;
    }
    fail(QStringLiteral("[%1]: no such variable").arg(s));
}

} // namespace

NumberFormat NumberFormat::parse(const QString &format)
{
    // Example: "%.2f kg" stays as it is with 2 decimals, and "%5d" becomes "%5lld" with 0 decimals
    // so that apply can pass a long long. "%g" gives -1 decimals, and "%f" gives 6.
    NumberFormat result;
    if (format.isEmpty())
        return result;
    const QByteArray text = format.toUtf8();
    QByteArray out;
    int conversions = 0;
    for (int i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '%') {
            out += c;
            continue;
        }
        // "%%" stays a literal percent sign and is no conversion.
        if (i + 1 < text.size() && text[i + 1] == '%') {
            out += "%%";
            ++i;
            continue;
        }
        // %[flags][width][.precision]conversion, nothing else: no lengths, no
        // '*', no second conversion.
        int j = i + 1;
        while (j < text.size() && std::strchr("-+ #0", text[j]))
            ++j;
        int width = 0;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
            width = width * 10 + (text[j++] - '0');
        int precision = -1;
        if (j < text.size() && text[j] == '.') {
            precision = 0;
            ++j;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
                precision = precision * 10 + (text[j++] - '0');
        }
        // A length modifier or '*' fails here because the next character must be a conversion
        // letter. Width is limited to 64 and precision to 20.
        if (j >= text.size() || !std::strchr("fFeEgGdi", text[j]) || width > 64 || precision > 20)
            fail(QStringLiteral("not a number format: %1").arg(format));
        const char conversion = text[j];
        if (++conversions > 1)
            fail(QStringLiteral("more than one number in the format: %1").arg(format));
        result.m_conversion = conversion;
        if (conversion == 'd' || conversion == 'i') {
            // text.mid(i, j - i) is the % with its flags, width and precision, without the letter;
            // "lld" takes the letter's place.
            out += text.mid(i, j - i) + "lld";
            result.m_decimals = 0;
        } else {
            out += text.mid(i, j - i + 1);
            result.m_decimals = (conversion == 'g' || conversion == 'G') ? -1 : (precision < 0 ? 6 : precision);
        }
        i = j;
    }
    // An empty format means no format (handled above). A non-empty format without a conversion
    // throws.
    if (conversions == 0)
        fail(QStringLiteral("no number in the format: %1").arg(format));
    result.m_format = out;
    return result;
}

QString NumberFormat::apply(double value, const QLocale &locale) const
{
    if (isEmpty())
        return QString::number(value);
    // Integer conversions get the value rounded half away from zero, e.g. 2.5 prints as 3.
    if (m_conversion == 'd' || m_conversion == 'i')
        return QString::asprintf(m_format.constData(), static_cast<long long>(std::llround(value)));
    QString s = QString::asprintf(m_format.constData(), value);
    // A point between two digits becomes the locale's decimal point: with a comma, "1.50 kg"
    // becomes "1,50 kg".
    const QString point = locale.decimalPoint();
    if (point != QLatin1String(".")) {
        // Only the number's own point: the text around it may hold dots too.
        static const QRegularExpression number(QStringLiteral("(\\d)\\.(\\d)"));
        s.replace(number, QStringLiteral("\\1") + point + QStringLiteral("\\2"));
    }
    return s;
}

CompiledText CompileText(const QString &text, const ExpressionNames &names)
{
    // Example: "Sum: [SUM(<D."X">, Band1)] kg" gives the literal "Sum: ", one expression and the
    // literal " kg". An expression ends at the first ']', so it cannot contain one.
    CompiledText compiled;
    QString literal;
    int i = 0;
    while (i < text.size()) {
        if (text[i] != QLatin1Char('[')) {
            literal += text[i++];
            continue;
        }
        const int close = text.indexOf(QLatin1Char(']'), i + 1);
        if (close < 0) {
            // A lone bracket is text.
            literal += text.mid(i);
            break;
        }
        // Literals are flushed only before an expression and at the end, so consecutive characters
        // form one segment.
        if (!literal.isEmpty())
            compiled.segments.append({literal, false, {}});
        literal.clear();
        CompiledText::Segment segment;
        segment.isExpression = true;
        segment.expression = compileExpression(text.mid(i + 1, close - i - 1), names);
        compiled.segments.append(segment);
        i = close + 1;
    }
    if (!literal.isEmpty())
        compiled.segments.append({literal, false, {}});
    return compiled;
}

double ReportSums::sum(int field, int first, int end)
{
    auto it = m_prefix.find(field);
    if (it == m_prefix.end()) {
        QVector<double> prefix(m_data.rowCount() + 1, 0.0);
        for (int r = 0; r < m_data.rowCount(); ++r) {
            const QVariant &v = m_data.value(r, field);
            bool ok = IsNumber(v);
            double x = ok ? v.toDouble() : v.toString().toDouble(&ok);
            prefix[r + 1] = prefix[r] + (ok ? x : 0.0);
        }
        it = m_prefix.insert(field, prefix);
    }
    const int n = m_data.rowCount();
    // Clamping turns an out-of-range or reversed range into a valid one, and a reversed range sums
    // to 0.
    first = std::clamp(first, 0, n);
    end = std::clamp(end, first, n);
    return (*it)[end] - (*it)[first];
}

QVariant Evaluate(const ReportExpression &e, const ExpressionContext &c)
{
    switch (e.kind) {
    case ReportExpression::Kind::Constant:
        return e.constant;
    case ReportExpression::Kind::Field:
        // Outside the data rows a field is NULL.
        if (!c.data || c.row < 0 || c.row >= c.data->rowCount())
            return {};
        return c.data->value(c.row, e.field);
    case ReportExpression::Kind::Count:
        // Running counts and sums cover rows 0 to runningEnd; the others cover rangeFirst to
        // rangeEnd.
        return e.running ? c.runningEnd : c.rangeEnd - c.rangeFirst;
    case ReportExpression::Kind::Sum:
        // Without sums, a SUM evaluates to 0.0.
        if (!c.sums)
            return 0.0;
        return e.running ? c.sums->sum(e.field, 0, c.runningEnd) : c.sums->sum(e.field, c.rangeFirst, c.rangeEnd);
    case ReportExpression::Kind::Page:
        return c.page;
    case ReportExpression::Kind::TotalPages:
        return c.totalPages;
    case ReportExpression::Kind::Date:
        return c.runTime.date();
    case ReportExpression::Kind::Time:
        return c.runTime.time();
    }
    return {};
}

bool IsNumber(const QVariant &v)
{
    // Short, UShort, Long and ULong are not listed here, unlike in ReportDataSet's normalized.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

QString FormatValue(const QVariant &v, const NumberFormat &format, const QLocale &locale)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (IsNumber(v)) {
        const double x = v.toDouble();
        if (!format.isEmpty())
            return format.apply(x, locale);
        QLocale plain = locale;
        plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
        // Example: 1200.0 prints as "1200", without group separators. A value like 0.1 prints with
        // the fewest digits that read back as the same double, using the locale's decimal point.
        if (std::abs(x) < 1e15 && x == std::floor(x))
            return plain.toString(static_cast<qlonglong>(x));
        return plain.toString(x, 'f', QLocale::FloatingPointShortest);
    }
    // Dates and times use the program's display formats, and an invalid one gives an empty text.
    // Any other type prints as QVariant::toString.
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? qv::db::dateTimeText(locale, dt) : QString();
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        return d.isValid() ? qv::db::shortDateText(locale, d) : QString();
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        return t.isValid() ? locale.toString(t, qv::db::longTimeFormat(locale)) : QString();
    }
    default:
        return v.toString();
    }
}

QString EvaluateText(
    const CompiledText &text, const NumberFormat &format, const ExpressionContext &context, QVariant *single)
{
    // When isSingleExpression holds, the raw value of segments[0] is also handed back through
    // single (if given). Otherwise every expression is formatted with the same format and joined
    // with the literals.
    if (text.isSingleExpression()) {
        const QVariant v = Evaluate(text.segments[0].expression, context);
        if (single)
            *single = v;
        return FormatValue(v, format, context.locale);
    }
    QString out;
    for (const CompiledText::Segment &s : text.segments)
        out += s.isExpression ? FormatValue(Evaluate(s.expression, context), format, context.locale) : s.literal;
    return out;
}

} // namespace qv::results
