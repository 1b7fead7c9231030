#pragma once

#include <QTabBar>
#include <QTabWidget>

namespace qv::app {

// A tab widget whose tabs all have at least one width (the width that
// depends on how many tabs are shown); a tab whose caption needs more in the
// display language is as wide as its caption, so no caption is ever elided.
// Should the tabs then not fit the window's width together, the tabs that
// need less than the least width give up some of it, so that every tab stays
// on the bar.
class FixedWidthTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit FixedWidthTabWidget(QWidget *parent = nullptr);

    // The least width of every tab.
    void setTabWidth(int width);
    int tabWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Bar : public QTabBar {
    public:
        int width = 95;
        // What the tabs may take together; 0 while unknown.
        int room = 0;
        void relayout();

    protected:
        QSize tabSizeHint(int index) const override;
        QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
        // The width the caption of a tab needs, with the tab's margins.
        int captionWidth(int index) const { return QTabBar::tabSizeHint(index).width(); }
    };
    Bar *m_bar;
};

} // namespace qv::app
