/*
 * Keeps a report layout in memory. Bands hold their drawing items, and the page setup derives
 * sizes in millimetres. The report holds its bands and text variables, each found by a linear
 * search.
 */
#include "results/BandReport.h"

namespace qv::results {

ReportMemo &ReportBand::addMemo(const QString &name, const QRectF &rect, const QString &text)
{
    ReportMemo memo;
    memo.name = name;
    memo.rect = rect;
    memo.text = text;
    memos.append(memo);
    // The reference points into the memos vector and lasts only until another memo is added to
    // this band.
    return memos.last();
}

QPageLayout ReportPageSetup::pageLayout() const
{
    return QPageLayout(QPageSize(size), orientation, margins, QPageLayout::Millimeter);
}

QSizeF ReportPageSetup::paperSize() const
{
    // fullRect already applies the orientation, so landscape A4 gives 297 by 210.
    return pageLayout().fullRect(QPageLayout::Millimeter).size();
}

QSizeF ReportPageSetup::contentSize() const
{
    const QSizeF paper = paperSize();
    // With the default 10 mm margins, portrait A4 of 210 by 297 leaves 190 by 277.
    return {paper.width() - margins.left() - margins.right(), paper.height() - margins.top() - margins.bottom()};
}

ReportBand &BandReport::addBand(BandKind kind, const QString &name, double height)
{
    // A second band of one kind is refused, because band() returns only the first match.
    if (band(kind))
        throw ReportError("the layout has a band of this kind already: " + name.toStdString());
    ReportBand b;
    b.kind = kind;
    b.name = name;
    b.height = height;
    m_bands.push_back(b);
    return m_bands.back();
}

ReportBand *BandReport::band(BandKind kind)
{
    for (ReportBand &b : m_bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

const ReportBand *BandReport::band(BandKind kind) const
{
    return const_cast<BandReport *>(this)->band(kind);
}

ReportMemo *BandReport::findMemo(const QString &name)
{
    // The first memo whose name matches regardless of case wins, with bands searched in the order
    // they were added.
    for (ReportBand &b : m_bands)
        for (ReportMemo &m : b.memos)
            if (m.name.compare(name, Qt::CaseInsensitive) == 0)
                return &m;
    return nullptr;
}

const ReportMemo *BandReport::findMemo(const QString &name) const
{
    return const_cast<BandReport *>(this)->findMemo(name);
}

ReportMemo &BandReport::memo(const QString &name)
{
    ReportMemo *m = findMemo(name);
    if (!m)
        throw ReportError("the layout " + m_name.toStdString() + " has no memo " + name.toStdString());
    return *m;
}

int BandReport::variableIndex(const QString &name) const
{
    for (int i = 0; i < m_variables.size(); ++i)
        if (m_variables[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool BandReport::hasVariable(const QString &name) const
{
    return variableIndex(name) >= 0;
}

QString BandReport::variable(const QString &name) const
{
    const int i = variableIndex(name);
    return i < 0 ? QString() : m_variables[i].second;
}

void BandReport::setVariable(const QString &name, const QString &value)
{
    const int i = variableIndex(name);
    // Setting 'Title' after 'TITLE' replaces the value and keeps the first spelling as the name.
    if (i < 0)
        m_variables.append({name, value});
    else
        m_variables[i].second = value;
}

QStringList BandReport::variableNames() const
{
    QStringList names;
    for (const auto &v : m_variables)
        names << v.first;
    return names;
}

} // namespace qv::results
