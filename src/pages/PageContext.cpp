/*
 * Helpers shared by pages: the deletion confirmation, rebuilding when quantity options change,
 * placing captions that no layout holds, and showing or hiding tabs by their page widget.
 */
#include "pages/PageContext.h"

#include "core/TextCatalogue.h"
#include "db/GridSource.h"
#include "db/WorkstationOptions.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QTabWidget>

namespace qv::pages {

bool PageContext::confirmDeletion() const
{
    return qv::core::ConfirmByTypedWord(user, texts);
}

void Page::followQuantityOptions(std::function<void()> rebuild)
{
    connect(&m_context.options, &qv::db::WorkstationOptions::changed, this,
        [this, rebuild = std::move(rebuild)](qv::db::WorkstationOptions::Option option) {
            // Only options that change quantities, and only while connected, trigger a rebuild. A
            // rebuild that throws is swallowed, so the exception never leaves the options' signal.
            if (!qv::db::WorkstationOptions::changesQuantities(option) || !m_context.database.isConnected())
                return;
            try {
                rebuild();
            } catch (const std::exception &) { }
        });
}

void placeCaptionAndValue(QLabel *caption, QWidget *value, int gap)
{
    caption->setText(caption->text() + QLatin1Char(':'));
    // The end is measured after the colon is added. A caption at x 10 whose text is 60 px wide
    // puts the value at 76 with the default gap of 6.
    const int end = caption->x() + caption->fontMetrics().horizontalAdvance(caption->text());
    value->move(end + gap, value->y());
}

void fitCaptionsToText(QWidget *root)
{
    for (QWidget *w : root->findChildren<QWidget *>()) {
        const QWidget *parent = w->parentWidget();
        // Parentless widgets and widgets held by their parent's layout are skipped.
        if (!parent || (parent->layout() && parent->layout()->indexOf(w) >= 0))
            continue;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            // Value labels (right-aligned), pictures and wrapped texts keep
            // their room.
            if (label->wordWrap() || label->text().isEmpty() || (label->alignment() & Qt::AlignRight))
                continue;
        } else if (!qobject_cast<QAbstractButton *>(w)) {
            continue;
        }
        const int needed = w->sizeHint().width();
        if (needed > w->width())
            w->resize(needed, w->height());
    }
}

void setTabPageVisible(QTabWidget *tabs, QWidget *page, bool visible)
{
    const int i = tabs->indexOf(page);
    // A page that is not in the tab control is ignored, and isTabPageVisible reports it as hidden.
    if (i >= 0)
        tabs->setTabVisible(i, visible);
}

bool isTabPageVisible(const QTabWidget *tabs, const QWidget *page)
{
    const int i = tabs->indexOf(const_cast<QWidget *>(page));
    return i >= 0 && tabs->isTabVisible(i);
}

} // namespace qv::pages
