#pragma once

#include <QColor>
#include <QStatusBar>
#include <QTimer>

#include <array>

class QLabel;

namespace qv::app {

// The window's status bar: five panels (notice, link state, polled address,
// messages, date and time), the clock that updates the last one every
// second, and the blinking of the first panel that a notice can start and a
// click on the bar stops (and tells by blinkingClicked()).
class MainStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static inline const QString FixedNotice = QStringLiteral("Quorvane 6 - dispensing");

    MainStatusBar(const QColor &accent, QWidget *parent = nullptr);

    // The panel's text; its tool tip tells the reason (none: no tool tip).
    void setText(int position, const QString &value, const QString &reason = QString());
    QString text(int position) const;
    // A notice that also says why (shown as the first panel's tool tip).
    void setNotice(const QString &text, const QString &toolTip);
    // A tank at its warning level, in the first panel until no tank is low
    // any more (empty text); the tool tip lists every low tank.
    void setTankWarning(const QString &text, const QString &toolTip);
    bool showsTankWarning() const { return m_tankWarning; }

    void TimerClockTimer();
    void StartBlinking(const QString &notice);
    void TimerBlinkTimer();
    void StatusBarMainClick();
    bool panelHighlighted() const { return m_panel0Highlighted; }
    bool isBlinking() const { return TimerBlink.isActive(); }
    void stopBlinking() { TimerBlink.stop(); }

signals:
    // The user clicked the bar while it blinked; the blinking has stopped.
    void blinkingClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr int NoticeWidth = 220;
    static constexpr int TankWarningWidth = 290;

    QColor m_accent;
    std::array<QLabel *, 5> m_panels{};
    bool m_panel0Highlighted = false;
    bool m_tankWarning = false;
    QTimer TimerClock;
    QTimer TimerBlink;
};

} // namespace qv::app
