#pragma once

#include "language/SpeechLanguages.h"

namespace qv::pages {
struct PageContext;
}

namespace qv::language {

// A text file imported as the speech and the database tab do it: the busy
// cursor meanwhile, what came of it on the status bar (also a file that
// could not be read), and each text that could not be stored on the debug
// monitor.
TextFileImport ImportTextFile(const qv::pages::PageContext &context, SpeechLanguages &languages, const QString &path);

} // namespace qv::language
