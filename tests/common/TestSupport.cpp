#include "TestSupport.h"

#include "core/UserInteraction.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace qv::test {

namespace {

// Installed when the test program loads, so no test can forget it: this
// file is linked into every test program whole (qv_testsupport is an object
// library), used or not.
struct InstallFailUnanswered {
    InstallFailUnanswered() { core::UserInteraction::setUnansweredHandler(failUnanswered); }
} installFailUnanswered;

} // namespace

void failUnanswered(const QString &what)
{
    const QByteArray message
        = QStringLiteral("nothing queued for the %1 (queue the answer the test expects)").arg(what).toUtf8();
    // Outside a test function there is no test to fail; ending the program
    // is the only way not to let the answer pass unnoticed.
    if (!QTest::currentTestFunction())
        qFatal("%s", message.constData());
    QTest::qFail(message.constData(), __FILE__, __LINE__);
}

ProgramDataDir::ProgramDataDir(Database db)
{
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("settings"));
    root.mkpath(QStringLiteral("database"));
    root.mkpath(QStringLiteral("backup"));
    if (db != Database::None)
        copyTemplateDatabase(databaseFile(), db == Database::Version601);
}

QString ProgramDataDir::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString ProgramDataDir::settingsDir() const
{
    return path() + QStringLiteral("settings/");
}

QString ProgramDataDir::databaseFile() const
{
    return path() + QStringLiteral("database/oil.fdb");
}

QString ProgramDataDir::settingsIni() const
{
    return settingsDir() + QStringLiteral("settings.ini");
}

QString ProgramDataDir::errorDat() const
{
    return settingsDir() + QStringLiteral("error.dat");
}

bool copyTemplateDatabase(const QString &path, bool version601)
{
    const QString from = QStringLiteral(QV_TEMPLATE_DIR) + (version601 ? QStringLiteral("/oil601.fdb") : QStringLiteral("/oil.fdb"));
    QFile::remove(path);
    if (!QFile::copy(from, path))
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::WriteGroup);
    return true;
}

QString sourcePath(const QString &relative)
{
    return QStringLiteral(QV_SOURCE_DIR) + QLatin1Char('/') + relative;
}

QHash<int, QString> deliveredTexts(const QString &language)
{
    QFile file(sourcePath(QStringLiteral("data/texts/%1.txt").arg(language)));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no text file for %s", qPrintable(language));
    QHash<int, QString> texts;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QRegularExpression("\r?\n"))) {
        const int eq = line.indexOf(QLatin1Char('='));
        bool ok = false;
        const int tag = line.left(eq).toInt(&ok);
        if (eq > 0 && ok)
            texts.insert(tag, line.mid(eq + 1));
    }
    return texts;
}

core::TextLookup lookup(const QHash<int, QString> &texts)
{
    return [texts](int tag) { return texts.value(tag, QStringLiteral("?%1").arg(tag)); };
}

} // namespace qv::test
