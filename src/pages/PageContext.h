#pragma once

#include "core/TextCatalogue.h"
#include "core/UserInteraction.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QTabWidget;

namespace qv::db {
class WorkstationOptions;
class DispensingTable;
class GridSource;
struct TUsername;
} // namespace qv::db

namespace qv::pages {

// What the program's shell does for every page: the status bar, the debug
// monitor and the error log. The main window implements it.
class ProgramShell {
public:
    virtual ~ProgramShell() = default;

    virtual QString SettingsIniFile() const = 0; // UserDataDirectory + settings.ini

    virtual void StatusAnzeige(int position, const QString &value) = 0;
    // The same with the whole story in the panel's tool tip (a brief notice
    // whose reason is longer than the panel).
    virtual void StatusAnzeigeWithReason(int position, const QString &value, const QString &reason)
    {
        (void)reason;
        StatusAnzeige(position, value);
    }
    // A line for error.dat, with the time in front.
    virtual void WriteErrorLog(const QString &line) = 0;
    // The debug monitor's switch; a line on its debug log (with the time in
    // front when clock is set); a line on its status monitor as given.
    virtual bool DebugMonitorActive() const = 0;
    virtual void DebugAnzeigeLog(const QString &value, bool clock) = 0;
    virtual void StatusMonitorLine(const QString &line) = 0;
};

// Everything a page is given when it is built. A page that needs more names
// it in an interface of its own.
struct PageContext {
    // Whether the database is there, where grids read and workers attach,
    // and when the connection goes; not for writing.
    qv::db::GridSource &database;
    // Every write of the orders table goes through it; pages follow its
    // signals for what changed, whoever changed it.
    qv::db::DispensingTable &dispensings;
    qv::db::TUsername &username;
    // The workstation's options: a page stores what the user changes there,
    // and follows what changes elsewhere.
    qv::db::WorkstationOptions &options;
    // The display language's texts, in memory: asking runs no statement.
    const qv::core::TextCatalogue &texts;
    qv::core::UserInteraction &user;
    ProgramShell &shell;

    // The typed confirmation a destructive deletion asks for.
    bool confirmDeletion() const;
};

// A tab page or sub-page: a widget that is built with the context and places
// its own texts when the display language changes.
class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(const PageContext &context, QWidget *parent = nullptr) : QWidget(parent), m_context(context) { }

    // Called after every tagged control has its caption in the new language:
    // captions that depend on state, colons, value labels that follow their
    // captions.
    virtual void placeTexts() { }
    // Its tab was chosen while the database is open: what the page reads
    // when it is shown.
    virtual void tabShown() { }

protected:
    const PageContext &context() const { return m_context; }
    // Runs rebuild after each change of the unit or the decimals while the
    // database is open. A view that cannot be rebuilt keeps what it shows
    // until its next read.
    void followQuantityOptions(std::function<void()> rebuild);

private:
    PageContext m_context;
};

// A caption followed by its value: the caption gets a colon (the texts carry
// none, and the tag walk has just reset the caption, so it never doubles),
// and the value moves to stand gap pixels after it.
void placeCaptionAndValue(QLabel *caption, QWidget *value, int gap = 6);

// Captions placed by hand (labels, check boxes, radio and push buttons that
// no layout holds) grow to their text where the display language needs more
// than their design width; they never shrink below it. A layout sizes its
// own captions.
void fitCaptionsToText(QWidget *root);

// Shows or hides a page of a tab control (the tab goes, the page stays).
void setTabPageVisible(QTabWidget *tabs, QWidget *page, bool visible);
bool isTabPageVisible(const QTabWidget *tabs, const QWidget *page);

} // namespace qv::pages
