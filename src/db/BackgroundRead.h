#pragma once

#include "db/FbConnection.h"
#include "db/FbError.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

namespace qv::db {

// Runs one long read at a time on a thread of its own, with an attachment of
// its own to the same database, and hands the result back on the thread
// this object lives in, so the window keeps repainting and the line to the
// controllers is served while the read runs. The attachment is made and
// ended by the thread; the window's connection is never touched there.
//
// A read in progress is waited for when this object goes (with the page
// that owns it), so that no thread outlives what it reports to and no
// attachment is left when the program ends. A long read can look at
// stopRequested() now and then and give up early then: nobody is left to
// hear its result.
class BackgroundRead : public QObject {
public:
    explicit BackgroundRead(QObject *parent = nullptr) : QObject(parent) { }
    ~BackgroundRead() override
    {
        m_stop.store(true, std::memory_order_relaxed);
        waitForEnd();
    }

    // True from start() until done or failed has run.
    bool busy() const { return m_busy; }

    // True once this object is going while a read runs; safe to ask from
    // the read's own thread. A read that stops throws, and neither done
    // nor failed is called.
    bool stopRequested() const { return m_stop.load(std::memory_order_relaxed); }

    // Starts read on the worker; done(result) or failed(error text) follows
    // on this object's thread. False (and nothing started) while an earlier
    // read is still busy.
    template <typename Result>
    bool start(const FbConnectionParams &params, std::function<Result(FbConnection &)> read,
        std::function<void(Result)> done, std::function<void(const QString &)> failed)
    {
        if (m_busy)
            return false;
        waitForEnd();
        m_busy = true;
        m_stop.store(false, std::memory_order_relaxed);
        m_thread.reset(QThread::create([this, params, read = std::move(read), done = std::move(done),
                                           failed = std::move(failed)] {
            std::function<void()> deliver;
            try {
                FbConnection connection;
                connection.attach(params);
                auto result = std::make_shared<Result>(read(connection));
                connection.detach();
                deliver = [done, result] { done(std::move(*result)); };
            } catch (const std::exception &e) {
                const QString why = ErrorText(e);
                deliver = [failed, why] { failed(why); };
            }
            // Queued to this object's thread; this object waits for the
            // thread before it goes, so it is still there.
            QMetaObject::invokeMethod(
                this,
                [this, deliver] {
                    m_busy = false;
                    deliver();
                },
                Qt::QueuedConnection);
        }));
        m_thread->start();
        return true;
    }

private:
    void waitForEnd()
    {
        if (m_thread)
            m_thread->wait();
    }

    std::unique_ptr<QThread> m_thread;
    bool m_busy = false;
    std::atomic<bool> m_stop = false;
};

} // namespace qv::db
