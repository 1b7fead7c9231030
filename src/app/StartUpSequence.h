#pragma once

#include <QString>

namespace qv::app {

class TFormMain;

// What the program does when its window is first shown: it connects the
// database and checks it, loads the workstation's settings and the texts,
// and reconnects the serial ports; without a database only the title page
// stays, and the sequence runs again the next time the window is shown.
class StartUpSequence {
public:
    explicit StartUpSequence(TFormMain &window) : w(window) { }

    // Runs the steps in order; a database that opens but does not answer as
    // ours does ends in the no-database state, like a missing one.
    void run();

    // The line the program prints once the start-up has run to its end.
    static inline const QString FinishedLine = QStringLiteral("start-up finished");

private:
    bool connectDatabase();
    void checkDatabase();
    void showSystemAndLogSwitch();
    void loadLanguageList();
    void loadSettings();
    void applyGatewayOption();
    void showTexts();
    void restorePorts();
    void announceLowTanks();
    void finish();

    TFormMain &w;
};

} // namespace qv::app
