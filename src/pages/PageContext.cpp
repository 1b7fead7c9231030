#include "pages/PageContext.h"

#include <QLabel>
#include <QTabWidget>

namespace qv::pages {

bool PageContext::confirmDeletion() const
{
    return qv::core::ConfirmByTypedWord(user, [this](int tag) { return shell.GetSpeechText(tag); });
}

void placeCaptionAndValue(QLabel *caption, QWidget *value, int gap)
{
    caption->setText(caption->text() + QLatin1Char(':'));
    const int end = caption->x() + caption->fontMetrics().horizontalAdvance(caption->text());
    value->move(end + gap, value->y());
}

void setTabPageVisible(QTabWidget *tabs, QWidget *page, bool visible)
{
    const int i = tabs->indexOf(page);
    if (i >= 0)
        tabs->setTabVisible(i, visible);
}

bool isTabPageVisible(const QTabWidget *tabs, const QWidget *page)
{
    const int i = tabs->indexOf(const_cast<QWidget *>(page));
    return i >= 0 && tabs->isTabVisible(i);
}

} // namespace qv::pages
