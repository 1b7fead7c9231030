/*
 * Builds the five-panel status bar and keeps its live parts running. A one-second clock timer
 * rewrites the last panel, and a 750 ms blink timer switches the first panel's colours on and off.
 * An event filter on the bar and on every panel turns a mouse press into StatusBarMainClick, which
 * ends the blinking. The first panel is shared by the fixed notice, notices with a tool tip, tank
 * warnings and blinking notices, so whichever call came last decides what it shows.
 */
#include "app/MainStatusBar.h"

#include "core/Clock.h"
#include "db/DisplayFormats.h"

#include <QEvent>
#include <QLabel>
#include <QLocale>

namespace qv::app {

MainStatusBar::MainStatusBar(const QColor &accent, QWidget *parent) : QStatusBar(parent), m_accent(accent)
{
    setObjectName(QStringLiteral("StatusBarMain"));
    setSizeGripEnabled(false);
    // The first four panels get these exact widths. The last panel gets only a minimum and a
    // stretch factor of 1 in addWidget, so it takes whatever room is left.
    const int widths[5] = {NoticeWidth, 120, 70, 250, 50};
    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusBarMainPanel%1").arg(i));
        panel->setAlignment(Qt::AlignCenter);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (i < 4)
            panel->setFixedWidth(widths[i]);
        else
            panel->setMinimumWidth(widths[i]);
        addWidget(panel, i == 4 ? 1 : 0);
        m_panels[size_t(i)] = panel;
        // If one press reaches both a panel and the bar, the second StatusBarMainClick returns at
        // once, because the first call has already stopped the blink timer.
        panel->installEventFilter(this);
    }
    m_panels[0]->setText(FixedNotice);
    installEventFilter(this);

    connect(&TimerClock, &QTimer::timeout, this, &MainStatusBar::TimerClockTimer);
    TimerClock.start(1000);
    // Called once by hand so that the clock panel shows the time at once instead of staying empty
    // for the first second.
    TimerClockTimer();
    connect(&TimerBlink, &QTimer::timeout, this, &MainStatusBar::TimerBlinkTimer);
    // Only the interval is set here; the timer runs only after StartBlinking starts it.
    TimerBlink.setInterval(750);
}

void MainStatusBar::setText(int position, const QString &value, const QString &reason)
{
    // Positions outside 0 to 4 are ignored, so a bad index never touches m_panels.
    if (position < 0 || position >= int(m_panels.size()))
        return;
    m_panels[size_t(position)]->setText(value);
    // The notice panel keeps the tool tip of its own notices.
    if (position > 0)
        m_panels[size_t(position)]->setToolTip(reason);
}

QString MainStatusBar::text(int position) const
{
    return position >= 0 && position < int(m_panels.size()) ? m_panels[size_t(position)]->text() : QString();
}

void MainStatusBar::setNotice(const QString &text, const QString &toolTip)
{
    m_panels[0]->setText(text);
    m_panels[0]->setToolTip(toolTip);
}

void MainStatusBar::setTankWarning(const QString &text, const QString &toolTip)
{
    QLabel *panel = m_panels[0];
    // Clearing is a no-op unless a warning is showing. This keeps a notice that some other caller
    // put into the first panel from being replaced by FixedNotice.
    if (text.isEmpty()) {
        if (!m_tankWarning)
            return;
        m_tankWarning = false;
        panel->setStyleSheet(QString());
        panel->setFixedWidth(NoticeWidth);
        setNotice(FixedNotice, QString());
        return;
    }
    m_tankWarning = true;
    // The panel takes room from the clock's while a tank is low; the whole
    // text is in the tool tip, the panel shows what fits.
    panel->setFixedWidth(TankWarningWidth);
    panel->setStyleSheet(QStringLiteral("background-color: #fff1c2; color: #8a1c00;"));
    // The pixels left for text after both frame sides and a small margin: with a frame width of 1,
    // 290 - 2 - 8 = 280.
    const int room = TankWarningWidth - 2 * panel->frameWidth() - 8;
    panel->setText(panel->fontMetrics().elidedText(text, Qt::ElideRight, room));
    panel->setToolTip(toolTip);
}

void MainStatusBar::TimerClockTimer()
{
    const QLocale locale;
    const QDateTime now = qv::core::Clock::now();
    // Uses the default locale for both the date and the long time format, so the panel follows the
    // system's conventions.
    setText(4, qv::db::shortDateText(locale, now.date()) + QStringLiteral("   ")
                   + locale.toString(now.time(), qv::db::longTimeFormat(locale)));
}

void MainStatusBar::StartBlinking(const QString &notice)
{
    setText(0, notice);
    TimerBlink.start();
}

void MainStatusBar::TimerBlinkTimer()
{
    // Each 750 ms tick flips the flag: accent background with white text, then back to the style
    // sheet's default.
    m_panel0Highlighted = !m_panel0Highlighted;
    m_panels[0]->setStyleSheet(m_panel0Highlighted
                                   ? QStringLiteral("background-color: %1; color: white;").arg(m_accent.name())
                                   : QString());
}

void MainStatusBar::StatusBarMainClick()
{
    // Clicks while nothing blinks do nothing, so the first panel's current notice or warning
    // stays.
    if (!TimerBlink.isActive())
        return;
    TimerBlink.stop();
    m_panel0Highlighted = false;
    m_panels[0]->setStyleSheet(QString());
    // The blinking notice is replaced by the fixed notice before blinkingClicked is sent.
    m_panels[0]->setText(FixedNotice);
    emit blinkingClicked();
}

bool MainStatusBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress
        && (watched == this || std::find(m_panels.begin(), m_panels.end(), watched) != m_panels.end()))
        StatusBarMainClick();
    // The press is passed on rather than consumed, so the panels and the bar still handle it
    // normally.
    return QStatusBar::eventFilter(watched, event);
}

} // namespace qv::app
