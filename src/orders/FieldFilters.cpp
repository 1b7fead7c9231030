#include "orders/FieldFilters.h"

#include "orders/OrderEntry.h"

namespace qv::orders {

namespace {

// Whether after is before with one stretch of characters taken out.
bool isCutFrom(const QString &before, const QString &after)
{
    if (after.size() >= before.size())
        return false;
    qsizetype head = 0;
    while (head < after.size() && after.at(head) == before.at(head))
        ++head;
    return QStringView(before).endsWith(QStringView(after).mid(head));
}

} // namespace

QValidator::State CharacterFilter::validate(QString &input, int &) const
{
    for (const QChar c : std::as_const(input))
        if (!m_allowed(c))
            return Invalid;
    return Acceptable;
}

OrderNumberFilter::OrderNumberFilter(std::function<void(const QString &kept, const QString &cut)> cut, QObject *parent)
    : CharacterFilter(IsOrderNumberChar, parent), m_cut(std::move(cut))
{ }

QValidator::State OrderNumberFilter::validate(QString &input, int &position) const
{
    if (CharacterFilter::validate(input, position) == Invalid)
        return Invalid;
    const OrderNumberEdit edit = HoldOrderNumber(m_current, input);
    if (!edit.cut.isEmpty()) {
        input = edit.text;
        position = edit.cursor;
        m_cut(edit.text, edit.cut);
    }
    m_current = input;
    return Acceptable;
}

PresetFilter::PresetFilter(QLineEdit *field, QObject *parent) : CharacterFilter(IsPresetChar, parent), m_field(field)
{ }

void PresetFilter::write(const QString &text)
{
    m_writing = true;
    m_field->setText(text);
    m_writing = false;
}

QValidator::State PresetFilter::validate(QString &input, int &position) const
{
    // Undo and redo return to earlier texts without a way to refuse
    // them; each was let in once, so it is again.
    if (!m_writing && !m_letIn.contains(input)) {
        if (CharacterFilter::validate(input, position) == Invalid)
            return Invalid;
        if (input.size() > PresetLength && !isCutFrom(m_current, input))
            return Invalid;
    }
    if (m_writing)
        m_letIn.clear(); // setText starts a new undo history
    m_letIn.insert(input);
    m_current = input;
    return Acceptable;
}

} // namespace qv::orders
