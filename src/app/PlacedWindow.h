#pragma once

#include <QSize>
#include <QString>

class QWidget;

namespace qv::app {

// A window where and as large as the user last left it (settings.ini,
// section [WINDOW]), on the screens there are now; the first time centred at
// its design size. A maximised window is shown maximised again.
void restorePlacement(QWidget &window, const QString &iniFile, const QSize &designSize);

// Remembers the window's normal rectangle and whether it is maximised. A
// settings file that cannot be written is no reason to stop the program:
// the next start opens centred.
void storePlacement(const QWidget &window, const QString &iniFile);

} // namespace qv::app
