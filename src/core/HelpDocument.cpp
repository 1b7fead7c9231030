/*
 * Finds the manual PDF and the desktop's PDF viewer. HelpDocument tries the requested language and
 * then English, each first in the program folder and then in the installed data folder, and
 * returns the first file that exists. DefaultPdfViewer asks xdg-mime and returns its trimmed
 * answer, or empty on any failure or timeout.
 */
#include "core/HelpDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#ifndef QV_DATADIR_FROM_BINDIR
#define QV_DATADIR_FROM_BINDIR "../share/quorvane6"
#endif

namespace qv::core {

QString InstalledDataDirectory(const QString &programDirectory)
{
    // For a programDirectory of /usr/bin/ this gives /usr/share/quorvane6/.
    return QDir::cleanPath(programDirectory + QStringLiteral(QV_DATADIR_FROM_BINDIR)) + QLatin1Char('/');
}

QString HelpDocument(const QString &programDirectory, const QString &languageCode)
{
    const QString folders[] = {programDirectory, InstalledDataDirectory(programDirectory)};
    for (const QString &code : {languageCode.trimmed().toUpper(), QStringLiteral("EN")}) {
        // A blank language code is skipped, so only English is tried.
        if (code.isEmpty())
            continue;
        for (const QString &folder : folders) {
            const QString path = folder + QStringLiteral("Quorvane 6 ") + code + QStringLiteral(".pdf");
            if (QFileInfo(path).isFile())
                return path;
        }
    }
    return {};
}

QString DefaultPdfViewer()
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return {};
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/pdf")});
    // A query still running after two seconds is killed and briefly waited on, so no child process
    // is left running.
    if (!query.waitForFinished(2000)) {
        query.kill();
        query.waitForFinished(500);
        return {};
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

} // namespace qv::core
