#pragma once

#include <QDateTimeEdit>
#include <QList>
#include <QObject>

#include <functional>
#include <vector>

namespace qv::pages {

// Date and time fields that show the present moment until the user sets
// one of them. A workstation runs for weeks: the moment the program
// started is not what a user means when the fields are used days later.
// follow() puts the fields to the present again, unless the user has
// changed one since the last release().
class FollowedMoment : public QObject {
public:
    // setToNow fills the fields from the clock; it runs with their signals
    // blocked, so that only a user's change counts as one.
    FollowedMoment(QList<QDateTimeEdit *> fields, std::function<void()> setToNow, QObject *parent)
        : QObject(parent), m_fields(std::move(fields)), m_setToNow(std::move(setToNow))
    {
        for (QDateTimeEdit *field : m_fields)
            connect(field, &QDateTimeEdit::dateTimeChanged, this, [this] { m_changedByUser = true; });
        follow();
    }

    // True when the fields were set to the present.
    bool follow()
    {
        if (m_changedByUser)
            return false;
        std::vector<QSignalBlocker> blockers;
        for (QDateTimeEdit *field : m_fields)
            blockers.emplace_back(field);
        m_setToNow();
        return true;
    }
    // The fields have been used (a booking saved): they follow the clock again.
    void release() { m_changedByUser = false; }
    bool changedByUser() const { return m_changedByUser; }

private:
    QList<QDateTimeEdit *> m_fields;
    std::function<void()> m_setToNow;
    bool m_changedByUser = false;
};

} // namespace qv::pages
