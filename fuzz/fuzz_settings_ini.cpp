// Fuzz target for the settings.ini reader and writer.
//
// Each input is the whole content of a settings.ini, as a user, an editor or
// a damaged disk may leave it. The target reads every key the program reads,
// then writes one value and erases one section, and checks what a user of the
// file relies on:
// - reading never fails, and a key that is not there gives the default;
// - a boolean is the truth of the same key's text when that is an integer,
//   the default otherwise;
// - a value written reads back as written (line breaks become blanks);
// - writing one key changes no other key's value;
// - after erasing a section none of its keys is found, and the other
//   sections keep their values;
// - a write the file cannot take (a damaged name) is refused with
//   IniWriteError, never with anything else.
// The last two bytes of the input choose which key is written and erased.

#include "FuzzCheck.h"

#include "core/IniFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

using namespace qv::core;

namespace {

struct Key {
    const char *section;
    const char *key;
};

// What the program reads and writes, spelled as in the code, and a few
// spellings a hand-edited file may use.
const Key Keys[] = {
    {"DATABASE", "Server"},
    {"DATABASE", "Port"},
    {"DATABASE", "Database"},
    {"DATABASE", "Password"},
    {"COM", "Connect"},
    {"COM", "Port"},
    {"COM", "Baudrate"},
    {"Barcode", "Connect"},
    {"Barcode", "Port"},
    {"Barcode", "Baudrate"},
    {"PROGRAM", "Visible"},
    {"FILE", "Log"},
    {"File", "log"},
    {"Online", "0"},
    {"Online", "35"},
    {"database", " server "},
    {"Exception", "13.12.2026 06:45:38:001"},
};
constexpr int KeyCount = int(sizeof(Keys) / sizeof(Keys[0]));

[[noreturn]] void fault(const char *rule, const QString &detail)
{
    qv::fuzz::fault("fuzz_settings_ini", rule, detail);
}

void require(bool ok, const char *rule, const QString &detail = QString())
{
    qv::fuzz::require("fuzz_settings_ini", ok, rule, detail);
}

QString sectionOf(int i)
{
    return QString::fromLatin1(Keys[i].section);
}

QString keyOf(int i)
{
    return QString::fromLatin1(Keys[i].key);
}

bool sameSection(int a, int b)
{
    return sectionOf(a).trimmed().compare(sectionOf(b).trimmed(), Qt::CaseInsensitive) == 0;
}

bool sameKey(int a, int b)
{
    return sameSection(a, b) && keyOf(a).trimmed().compare(keyOf(b).trimmed(), Qt::CaseInsensitive) == 0;
}

// A missing key reads as the default; this one never occurs in a file.
const QString Missing = QStringLiteral("\x01missing");

std::optional<bool> integerTruth(const QString &text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    if (t.isEmpty())
        return std::nullopt;
    bool nonZero = false;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        nonZero = nonZero || c != QLatin1Char('0');
    }
    return nonZero;
}

const QString &folder()
{
    // In memory where there is a tmpfs: a file is written for every input.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/fuzz-ini-XXXXXX")
                                                                       : QDir::tempPath() + "/fuzz-ini-XXXXXX");
    static const QString path = dir.path();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString file = folder() + QStringLiteral("/settings.ini");
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fault("cannot write the input file", file);
        out.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const int written = size ? data[size - 1] % KeyCount : 0;
    const int erased = size > 1 ? data[size - 2] % KeyCount : 1;

    try {
        QString before[KeyCount];
        for (int i = 0; i < KeyCount; ++i) {
            before[i] = IniReadString(file, sectionOf(i), keyOf(i), Missing);
            for (const bool def : {false, true}) {
                const bool truth = IniReadBool(file, sectionOf(i), keyOf(i), def);
                const std::optional<bool> expected = before[i] == Missing ? std::nullopt : integerTruth(before[i]);
                require(truth == expected.value_or(def), "a boolean is not the truth of its text", before[i]);
            }
        }

        // A value taken from the input, with the line breaks a value cannot hold.
        const QString raw
            = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(std::min<std::size_t>(size, 24)));
        QString value = raw;
        value.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
        value.replace(QLatin1Char('\n'), QLatin1Char(' '));
        IniWriteString(file, sectionOf(written), keyOf(written), raw);
        require(IniReadString(file, sectionOf(written), keyOf(written), Missing) == value,
            "a written value does not read back", value);
        for (int i = 0; i < KeyCount; ++i) {
            if (sameKey(i, written))
                continue;
            require(IniReadString(file, sectionOf(i), keyOf(i), Missing) == before[i], "a write changed another key",
                sectionOf(i) + QLatin1Char('/') + keyOf(i));
        }
        before[written] = value;
        for (int i = 0; i < KeyCount; ++i)
            if (sameKey(i, written))
                before[i] = value;

        IniEraseSection(file, sectionOf(erased));
        for (int i = 0; i < KeyCount; ++i) {
            const QString now = IniReadString(file, sectionOf(i), keyOf(i), Missing);
            if (sameSection(i, erased))
                require(now == Missing, "a key of an erased section is still there", keyOf(i));
            else
                require(
                    now == before[i], "erasing a section changed another", sectionOf(i) + QLatin1Char('/') + keyOf(i));
        }
    } catch (const IniWriteError &) {
        // A refusal with its reason: the file is left as it was.
    } catch (const std::exception &e) {
        fault("an error other than a refusal", QString::fromLocal8Bit(e.what()));
    }
    return 0;
}
