#pragma once

#include <QString>

namespace qv::core {

// The user manual to open for a display language: "Quorvane 6 <code>.pdf"
// in the program folder (programDirectory ends with a separator), the
// English one when there is none for the language, empty when neither is
// installed.
QString HelpDocument(const QString &programDirectory, const QString &languageCode);

} // namespace qv::core
