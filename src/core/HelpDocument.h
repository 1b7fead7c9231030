#pragma once

#include <QString>

namespace qv::core {

// The user manual to open for a display language: "Quorvane 6 <code>.pdf"
// in the program folder (programDirectory ends with a separator; the build
// tree has the manuals there), else in the installed data folder beside the
// program's folder (<program folder>/../share/quorvane6/); the English one
// when there is none for the language; empty when neither is installed.
QString HelpDocument(const QString &programDirectory, const QString &languageCode);

// The desktop's program for PDF files as xdg-mime names it
// ("org.gnome.Evince.desktop"); empty when none is set up or the desktop's
// tools are missing. Asks for at most two seconds.
QString DefaultPdfViewer();

// The installed data folder (manuals, text files) of a program in
// programDirectory, with a trailing separator.
QString InstalledDataDirectory(const QString &programDirectory);

} // namespace qv::core
