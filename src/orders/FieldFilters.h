#pragma once

#include <QLineEdit>
#include <QSet>
#include <QString>
#include <QValidator>

#include <functional>

// Validators of the order page's fields.

namespace qv::orders {

// Lets only the characters a field's keys allow into it: a key outside them
// is swallowed, and so is a pasted text holding one.
class CharacterFilter : public QValidator {
public:
    CharacterFilter(bool (*allowed)(QChar), QObject *parent) : QValidator(parent), m_allowed(allowed) { }
    State validate(QString &input, int &position) const override;

private:
    bool (*m_allowed)(QChar);
};

// The order number field holds at most 11 characters, as the controllers
// take. A maxLength would cut a longer paste before anything could see what
// was lost, so the limit lives here: an edit keeps as much of what it
// inserts as fits, and whatever was left out (a refused key, the tail of a
// paste or drop) is handed to cut before the field changes, for the page to
// say so.
class OrderNumberFilter : public CharacterFilter {
public:
    OrderNumberFilter(std::function<void(const QString &kept, const QString &cut)> cut, QObject *parent);

    State validate(QString &input, int &position) const override;

private:
    std::function<void(const QString &, const QString &)> m_cut;
    // The text as it stood before the change being validated.
    mutable QString m_current;
};

// The preset field takes five typed characters, but the program writes back
// a preset held to the unit's maximum, which can be longer ("211.32" pints,
// "2113.36" with the gateway option). A maxLength would cut that text on
// setText and the order would be stored with less than was shown, so the
// limit lives here: the program's own text goes in whole; from there the
// user may delete characters, but any change that types or pastes into it
// must leave at most five.
class PresetFilter : public CharacterFilter {
public:
    PresetFilter(QLineEdit *field, QObject *parent);

    // Puts the program's own text into the field, whole.
    void write(const QString &text);

    State validate(QString &input, int &position) const override;

private:
    QLineEdit *m_field;
    bool m_writing = false;
    // Every change of the text passes here: the text as it stands, and the
    // texts let in since the program last wrote one.
    mutable QString m_current;
    mutable QSet<QString> m_letIn;
};

} // namespace qv::orders
