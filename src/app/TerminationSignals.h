#pragma once

class QCoreApplication;

namespace qv::app {

// SIGTERM and SIGINT (logout, shutdown, Ctrl+C) end the program the orderly
// way: the event loop quits, the database is detached and the settings are
// kept.
//
// The Firebird client installs handlers of its own for both signals when the
// first database is attached. Those chain to ours but also detach every
// database from a thread of the client's, which then races the program's own
// end (a crash inside the engine's unloading, now and then). So the two
// signals never reach a handler at all: they stay blocked in every thread and
// the event loop reads them from a signal descriptor.

// Blocks both signals in the calling thread; threads started later inherit
// that. Call it first thing in main, before any thread exists. Started
// programs would inherit the block too: the program starts none, and whatever
// comes to start one must unblock both in the child.
void blockTerminationSignals();

// Ends the event loop (exit code 0) when either signal arrives.
void quitOnTerminationSignals(QCoreApplication &app);

} // namespace qv::app
