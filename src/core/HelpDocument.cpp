#include "core/HelpDocument.h"

#include <QFileInfo>

namespace qv::core {

QString HelpDocument(const QString &programDirectory, const QString &languageCode)
{
    for (const QString &code : {languageCode.trimmed().toUpper(), QStringLiteral("EN")}) {
        if (code.isEmpty())
            continue;
        const QString path = programDirectory + QStringLiteral("Quorvane 6 ") + code + QStringLiteral(".pdf");
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

} // namespace qv::core
