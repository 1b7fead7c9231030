/*
 * Sets the display texts of a window's widgets from each widget's "tag" property. apply walks the
 * widget tree from the root, skips widgets whose tag is 0 and asks the lookup for the text of
 * every other tag. Labels and buttons get that text as their text, group boxes as their title and
 * tab pages as their tab's caption. The two named grids are handled differently: their own tag
 * only marks them, and each column title is set through the grid's GridModel from a fixed list of
 * field names and tags.
 */
#include "language/TaggedTexts.h"

#include "db/GridModel.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QVariant>

namespace qv::language {

int TaggedTexts::tagOf(const QWidget *w)
{
    // A widget without the property, or with one that is not a number, gives 0, which apply treats
    // as untagged.
    return w->property("tag").toInt();
}

const QList<QPair<QString, int>> &TaggedTexts::openOrdersColumns()
{
    // Field name and text tag of each titled column of the open-orders grid; the list is built
    // once, on the first call, and then shared.
    static const QList<QPair<QString, int>> cols = {
        {QStringLiteral("ORDERNUMBER"), 7000}, {QStringLiteral("ORDERPOSITION"), 7010},
        {QStringLiteral("QUALITY"), 7020},     {QStringLiteral("QUALITYNAME"), 7030},
        {QStringLiteral("TOKEN"), 7080},       {QStringLiteral("LABEL"), 7090},
        {QStringLiteral("SOLL"), 7100},        {QStringLiteral("IST"), 7110},
        {QStringLiteral("ACTUAL"), 7115},      {QStringLiteral("ADDITIONAL"), 7130},
    };
    return cols;
}

const QList<QPair<QString, int>> &TaggedTexts::resultDataColumns()
{
    // The result data grid's columns: the first four pairs and several others match the
    // open-orders list, and the grid adds fields of its own.
    static const QList<QPair<QString, int>> cols = {
        {QStringLiteral("ORDERNUMBER"), 7000}, {QStringLiteral("ORDERPOSITION"), 7010},
        {QStringLiteral("QUALITY"), 7020},     {QStringLiteral("QUALITYNAME"), 7030},
        {QStringLiteral("VRK"), 2510},         {QStringLiteral("POINT"), 2520},
        {QStringLiteral("USERNUMBER"), 3060},  {QStringLiteral("USERNAME"), 2530},
        {QStringLiteral("SOLL"), 7100},        {QStringLiteral("IST"), 7110},
        {QStringLiteral("TOKEN"), 7080},       {QStringLiteral("LABEL"), 7090},
        {QStringLiteral("DISPENSINGDATETIME"), 7120},
    };
    return cols;
}

namespace {

void applyGrid(QTableView *grid, const QList<QPair<QString, int>> &columns, const TaggedTexts::Lookup &text)
{
    // A grid whose model is not a GridModel keeps its titles.
    auto *model = qobject_cast<db::GridModel *>(grid->model());
    if (!model)
        return;
    for (const auto &[field, tag] : columns)
        model->setFieldTitle(field, text(tag));
}

// The root and every widget below it, each before its children.
void collectWidgets(QWidget *root, QList<QWidget *> &widgets)
{
    widgets.append(root);
    // children() also holds non-widget objects such as layouts; the cast skips them, and widgets
    // below a widget are still reached through the recursion.
    for (QObject *child : root->children())
        if (auto *w = qobject_cast<QWidget *>(child))
            collectWidgets(w, widgets);
}

} // namespace

void TaggedTexts::apply(QWidget *root, const Lookup &text)
{
    QList<QWidget *> widgets;
    collectWidgets(root, widgets);
    for (QWidget *w : widgets) {
        const int tag = tagOf(w);
        if (tag == 0)
            continue;
        // Any table view, named or not, is finished here, so its own tag is never set as a text; a
        // tagged grid with another name gets nothing.
        if (auto *grid = qobject_cast<QTableView *>(w)) {
            if (grid->objectName() == QLatin1String("DBGridOpenOrders"))
                applyGrid(grid, openOrdersColumns(), text);
            else if (grid->objectName() == QLatin1String("DBGridData"))
                applyGrid(grid, resultDataColumns(), text);
            continue;
        }
        if (auto *label = qobject_cast<QLabel *>(w)) {
            label->setText(text(tag));
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            button->setText(text(tag));
        } else if (auto *box = qobject_cast<QGroupBox *>(w)) {
            box->setTitle(text(tag));
        } else if (w->parentWidget() && qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget())) {
            // A tab page: its caption is the tab's text.
            auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget());
            // A tab page sits in the tab widget's inner stack, hence the grandparent; a widget at
            // that depth that is no page gives -1 and is left alone.
            const int i = tabs->indexOf(w);
            if (i >= 0)
                tabs->setTabText(i, text(tag));
        }
    }
}

} // namespace qv::language
