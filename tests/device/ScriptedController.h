#pragma once

// A controller for the link tests: address 0 with one dispensing point
// (point 1) on the master side of a PtyPeer, answering polls with status
// telegram 2 ('t') or 3 ('i') for the phase it is in, the release telegram
// and the delete-order telegram as a controller does.

#include "PtyPeer.h"

#include "device/Telegram.h"

#include <QString>

namespace qv::test {

using qv::device::FrameTelegram;
using qv::device::PadLeft;

inline const QString ScriptedOrder = QStringLiteral("00000012345");

// Controller 0 with one dispensing point (point 1), answering with status
// telegram 2 ('t') or 3 ('i').
class ScriptedController {
public:
    enum class Phase { Idle, Request, Running, Ended };

    ScriptedController(PtyPeer &peer, QChar kind, Phase startPhase = Phase::Ended, bool hearsDeletes = true)
        : phase(startPhase), hearsDelete(hearsDeletes), m_peer(peer), m_kind(kind)
    {
        m_peer.onLine = [this](const QString &line) { onLine(line); };
    }

    Phase phase = Phase::Ended;
    double endQuantity = 2.5;
    bool hearsDelete = true; // false: the delete-order telegram is lost on the line
    int deletes = 0;         // delete-order telegrams received
    int idlePolls = 0;       // polls answered while idle
    int releases = 0;        // release telegrams that released the request
    int refusals = 0;        // release telegrams that refused it
    bool holdPolls = false;  // a poll waits for answerHeldPoll
    int heldPolls = 0;       // polls received while holding

    // Answers a poll held back, with the phase as it is now.
    void answerHeldPoll() { m_peer.writeLine(status()); }

private:
    void onLine(const QString &line)
    {
        if (line.startsWith(QLatin1String(">0T<"))) {
            if (holdPolls) {
                ++heldPolls;
                return;
            }
            m_peer.writeLine(status());
        } else if (line.startsWith(QLatin1String(">0L") + ScriptedOrder)) {
            ++deletes;
            if (!hearsDelete)
                return;
            if (phase == Phase::Ended) {
                phase = Phase::Idle;
                m_idleShown = false;
            }
            m_peer.writeLine(FrameTelegram(QStringLiteral("0l")));
        } else if (line.startsWith(QLatin1String(">0F") + ScriptedOrder)) {
            ++(line.mid(14, 1) == QLatin1String("1") ? releases : refusals);
            if (phase == Phase::Request && line.mid(14, 1) == QLatin1String("1")) {
                phase = Phase::Running;
                m_running = 0;
            }
            m_peer.writeLine(FrameTelegram(QStringLiteral("0f")));
        }
    }

    QString status()
    {
        int digit = 0;
        double quantity = 0;
        QString op = QStringLiteral("0");
        switch (phase) {
        case Phase::Idle:
            ++idlePolls;
            break;
        case Phase::Request:
            digit = 1;
            break;
        case Phase::Running:
            digit = 2;
            // The first running report shows 0 litres, then the oil flows;
            // the third poll finds it ended.
            quantity = m_running == 0 ? 0 : 1.0;
            if (++m_running > 2)
                phase = Phase::Ended;
            break;
        case Phase::Ended:
            digit = 3;
            quantity = endQuantity;
            op = QStringLiteral("7");
            break;
        }
        const QString order = digit == 0 ? QString(11, QLatin1Char('0')) : ScriptedOrder;
        const QString stamp = QStringLiteral("111226") + QStringLiteral("1530");
        if (m_kind == QLatin1Char('t')) {
            const QString block = QString::number(digit) + order
                + PadLeft(QString::number(qRound(quantity * 1000)), 5, QLatin1Char('0'))
                + PadLeft(op, 3, QLatin1Char('0'));
            return FrameTelegram(QStringLiteral("0t") + block + QString(60, QLatin1Char('0')) + stamp);
        }
        // Status telegram 3 lists busy points only; a point that has just
        // become free once more with its 0.
        if (digit == 0) {
            if (m_idleShown)
                return FrameTelegram(QStringLiteral("0i0") + stamp);
            m_idleShown = true;
        }
        const QString block = QStringLiteral("1") + QString::number(digit) + order + QStringLiteral("0000")
            + PadLeft(QString::number(qRound(quantity * 1000)), 6, QLatin1Char('0')) + PadLeft(op, 4, QLatin1Char('0'));
        return FrameTelegram(QStringLiteral("0i1") + block + stamp);
    }

    PtyPeer &m_peer;
    QChar m_kind;
    int m_running = 0;
    bool m_idleShown = false;
};

} // namespace qv::test
