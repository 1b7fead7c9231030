#pragma once

// The program's device link on vrk-sim, for window tests that link
// vrk_sim_program.

#include "ProgramFixture.h"
#include "SimulatorProcess.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace qv::test {

// Connects the link to vrk-sim's pseudo-terminal through the administration
// page, waits for controller 0 and checks every order from then on.
inline void connectToSimulator(Program &p, SimulatorProcess &sim)
{
    const QString pty = sim.ptyPath();
    QVERIFY2(!pty.isEmpty(), qPrintable(sim.lines.join('\n')));
    p.find<QComboBox>("ComboBoxCOM")->setEditText(pty);
    p.find<QComboBox>("ComboBoxBaudrate")->setCurrentText(QStringLiteral("19200"));
    QTest::mouseClick(p.find<QPushButton>("ButtonConnectToDevice"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(p.link->onlineControllers() & 1, 20000);
    p.find<QRadioButton>("RadioButtonCheckAllOrders")->click();
}

} // namespace qv::test
