/*
 * Runs one job at a time on a worker thread with a database attachment made on first use. The job
 * talks back through its WorkContext, whose progress and report calls reach the owner's thread as
 * queued signals. When the job ends, the context detaches and the last held-back progress is sent;
 * only then is the result or failure delivered. The owner sets its stop flag and waits for the
 * thread when it is destroyed.
 */
#include "db/BackgroundWork.h"

#include "db/FbError.h"

#include <exception>

namespace qv::db {

namespace {

// A window repaints its progress line no more often than this.
constexpr qint64 ProgressIntervalMs = 100;

} // namespace

// --- WorkContext -------------------------------------------------------

WorkContext::WorkContext(BackgroundWork &owner, const FbConnectionParams &params) : m_owner(owner), m_params(params)
{
    m_sinceShown.start();
}

FbConnection &WorkContext::attachment()
{
    // Attached on first use; a failed attach leaves no half-made connection behind, so a later
    // call tries again.
    if (!m_attachment) {
        m_attachment.emplace();
        try {
            m_attachment->attach(m_params);
        } catch (...) {
            m_attachment.reset();
            throw;
        }
    }
    return *m_attachment;
}

void WorkContext::progress(int lines, const QString &table)
{
    m_lines = lines;
    m_table = table;
    m_progressed = true;
    // Throttled: with a call every 10 ms only about every tenth is sent, while the latest values
    // are kept for tellLastProgress.
    if (m_sinceShown.elapsed() >= ProgressIntervalMs) {
        m_sinceShown.restart();
        tellLastProgress();
    }
}

void WorkContext::tellLastProgress()
{
    BackgroundWork *owner = &m_owner;
    // The values are copied into the lambda, since the worker may change them before the queued
    // call runs.
    QMetaObject::invokeMethod(
        owner, [owner, lines = m_lines, table = m_table] { emit owner->progress(lines, table); }, Qt::QueuedConnection);
}

void WorkContext::report(const QVariant &value)
{
    BackgroundWork *owner = &m_owner;
    QMetaObject::invokeMethod(
        owner, [owner, value] { emit owner->reported(value); }, Qt::QueuedConnection);
}

bool WorkContext::stopRequested() const
{
    return m_owner.m_stop.load(std::memory_order_relaxed);
}

void WorkContext::finish()
{
    // Called only after run returned; after an exception the attachment goes with the context,
    // without this detach.
    if (m_attachment)
        m_attachment->detach();
    m_attachment.reset();
}

// --- BackgroundWork ----------------------------------------------------

BackgroundWork::BackgroundWork(QObject *parent) : QObject(parent)
{ }

BackgroundWork::~BackgroundWork()
{
    m_stop.store(true, std::memory_order_relaxed);
    waitForEnd();
}

void BackgroundWork::waitForEnd()
{
    if (m_thread)
        m_thread->wait();
}

bool BackgroundWork::launch(
    const FbConnectionParams &params, std::function<std::function<void()>(WorkContext &)> run, Failed failed)
{
    if (m_busy)
        return false;
    // Joins an earlier thread that has already delivered before its QThread is replaced.
    waitForEnd();
    m_busy = true;
    m_stop.store(false, std::memory_order_relaxed);
    m_thread.reset(QThread::create([this, params, run = std::move(run), failed = std::move(failed)] {
        std::function<void()> deliver;
        {
            // Scoped so the context and its attachment end before the result is queued.
            WorkContext work(*this, params);
            try {
                deliver = run(work);
                work.finish();
            } catch (const std::exception &e) {
                const QString why = ErrorText(e);
                deliver = [failed, why] { failed(why); };
            }
            // Sends progress the throttle held back, so the window ends on the final count.
            if (work.m_progressed)
                work.tellLastProgress();
        }
        // Queued to this object's thread after everything the job told;
        // this object waits for the thread before it goes, so it is still
        // there, and an event left for it when it goes is dropped with it.
        QMetaObject::invokeMethod(
            this,
            [this, deliver] {
                // Cleared before deliver, so the callback may already launch the next job.
                m_busy = false;
                deliver();
            },
            Qt::QueuedConnection);
    }));
    m_thread->start();
    return true;
}

} // namespace qv::db
