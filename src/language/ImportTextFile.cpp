/*
 * Imports a text file under a busy cursor, shows the outcome on status panel 3 and writes each
 * failure to the debug log.
 */
#include "language/ImportTextFile.h"

#include "pages/BusyCursor.h"
#include "pages/PageContext.h"

namespace qv::language {

TextFileImport ImportTextFile(const qv::pages::PageContext &context, SpeechLanguages &languages, const QString &path)
{
    TextFileImport result;
    {
        const qv::pages::BusyCursor busy;
        result = languages.importFile(path);
    }
    context.shell.StatusAnzeige(3, importNotice(result, path, [&context](int tag) { return context.texts.text(tag); }));
    for (const QString &failure : result.failures)
        context.shell.DebugAnzeigeLog(QStringLiteral("Text file import: ") + failure, true);
    return result;
}

} // namespace qv::language
