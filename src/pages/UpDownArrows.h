#pragma once

#include <QWidget>

class QToolButton;

namespace qv::pages {

// A pair of horizontal arrows that step a shown value: the right arrow to
// the next, the left arrow to the previous. The arrows repeat while held.
class UpDownArrows : public QWidget {
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget *parent = nullptr);

    QToolButton *nextButton() const { return m_next; }
    QToolButton *previousButton() const { return m_previous; }

signals:
    // next: the right arrow; otherwise the left one.
    void stepped(bool next);

private:
    QToolButton *m_previous;
    QToolButton *m_next;
};

} // namespace qv::pages
