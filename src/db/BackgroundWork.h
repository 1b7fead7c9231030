#pragma once

#include "db/FbConnection.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace qv::db {

class BackgroundWork;

// What a job on the worker has of its own: an attachment, made only when
// the job asks for it (a backup runs through the engine's services and
// needs none), a way to say how far it got, and whether anybody still waits
// for its result. It lives on the worker's thread for one job.
class WorkContext {
public:
    WorkContext(const WorkContext &) = delete;
    WorkContext &operator=(const WorkContext &) = delete;

    // The database the job was started for.
    const FbConnectionParams &params() const { return m_params; }
    // The job's own attachment to that database, attached on first use and
    // ended with the job. Never the window's connection.
    FbConnection &attachment();

    // How far a service's work got: the lines it wrote and the table it is
    // at. The owner hears it at most ten times a second, and once more at
    // the end, whatever the pace of the lines.
    void progress(int lines, const QString &table);
    // Anything else the job has to tell on the way (an import's counters),
    // handed over as it comes: the job keeps its own pace.
    void report(const QVariant &value);

    // True once the worker goes while the job runs: nobody is left to hear
    // the result, and a long job gives up by throwing.
    bool stopRequested() const;

private:
    friend class BackgroundWork;
    WorkContext(BackgroundWork &owner, const FbConnectionParams &params);
    // Ends the attachment (an error there fails the job) and tells the
    // last progress.
    void finish();
    void tellLastProgress();

    BackgroundWork &m_owner;
    const FbConnectionParams m_params;
    std::optional<FbConnection> m_attachment;
    QElapsedTimer m_sinceShown;
    int m_lines = 0;
    QString m_table;
    bool m_progressed = false;
};

// Runs one long job at a time on a thread of its own, so that the window
// keeps repainting and the line to the controllers is served while it runs,
// and hands its result or its error text back on the thread this object
// lives in.
//
// A job is a named function of its service, not a page's lambda: it gets
// its input by value (copied into the worker) and its WorkContext, and
// returns a value; a plain function pointer cannot capture anything of the
// page that started it. done and failed run on this object's thread, after
// start() has returned, and only while this object is there.
//
// A job in progress is asked to stop and waited for when this object goes
// (with the page that owns it), so that no thread outlives what it reports
// to and no attachment is left when the program ends; its result is then
// dropped.
class BackgroundWork : public QObject {
    Q_OBJECT
public:
    template <typename Result> struct DoneOf {
        using type = std::function<void(Result)>;
    };
    template <typename Result> using Done = typename DoneOf<Result>::type;
    using Failed = std::function<void(const QString &)>;

    explicit BackgroundWork(QObject *parent = nullptr);
    ~BackgroundWork() override;

    // True from start() until done or failed runs.
    bool busy() const { return m_busy; }

    // Starts job(context, request) on the worker with params for its
    // attachment; done(result) or failed(error text) follows. False (and
    // nothing started) while an earlier job is busy.
    template <typename Result, typename Request>
    bool start(const FbConnectionParams &params, Result (*job)(WorkContext &, Request),
        std::type_identity_t<std::decay_t<Request>> request, Done<Result> done, Failed failed)
    {
        return launch(
            params,
            [job, request = std::move(request), done = std::move(done)](
                WorkContext &work) mutable -> std::function<void()> {
                if constexpr (std::is_void_v<Result>) {
                    job(work, std::move(request));
                    return done;
                } else {
                    auto result = std::make_shared<Result>(job(work, std::move(request)));
                    return [done, result] { done(std::move(*result)); };
                }
            },
            std::move(failed));
    }

signals:
    // The progress of the job (WorkContext::progress), on this object's thread.
    void progress(int lines, const QString &table);
    // What the job reported (WorkContext::report), on this object's thread.
    void reported(const QVariant &value);

private:
    friend class WorkContext;
    void waitForEnd();
    // Runs the job on a new thread; it returns how to deliver its result.
    bool launch(
        const FbConnectionParams &params, std::function<std::function<void()>(WorkContext &)> run, Failed failed);

    std::unique_ptr<QThread> m_thread;
    bool m_busy = false;
    std::atomic<bool> m_stop = false;
};

template <> struct BackgroundWork::DoneOf<void> {
    using type = std::function<void()>;
};

} // namespace qv::db
