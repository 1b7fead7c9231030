#include "db/FbService.h"

#include "db/FbApi.h"

#include <ibase.h>

#include <algorithm>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace Firebird;

namespace qv::db {

namespace {

static_assert(IService::VERSION == 3, "detach of IService may not free the object: revisit endQuietly");

using ServiceHandle = fbapi::Handle<IService>;

ServiceHandle attachServiceManager(fbapi::Status &st, const FbConnectionParams &where)
{
    fbapi::XpbBuilderHandle spb(fbapi::util()->getXpbBuilder(&st, IXpbBuilder::SPB_ATTACH, nullptr, 0));
    spb->insertString(&st, isc_spb_user_name, where.user.toUtf8().constData());
    if (!where.server.isEmpty())
        spb->insertString(&st, isc_spb_password, where.password.toUtf8().constData());
    QString service = QStringLiteral("service_mgr");
    if (!where.server.isEmpty()) {
        QString host = where.server;
        if (where.port != 3050 && where.port > 0)
            host += QLatin1Char('/') + QString::number(where.port);
        service = host + QLatin1Char(':') + service;
    }
    const QByteArray name = service.toUtf8();
    return ServiceHandle(
        fbapi::provider()->attachServiceManager(&st, name.constData(), spb->getBufferLength(&st), spb->getBuffer(&st)));
}

// Reads the service's output line by line until it says it has finished
// (an empty line). An error of the service surfaces here as an exception.
void readLines(fbapi::Status &st, IService *service, const ServiceLine &line)
{
    const unsigned char items[] = {isc_info_svc_line};
    std::vector<unsigned char> buffer(16384);
    for (;;) {
        service->query(&st, 0, nullptr, sizeof items, items, unsigned(buffer.size()), buffer.data());
        const unsigned char *p = buffer.data();
        if (*p != isc_info_svc_line)
            throw FbError(QStringLiteral("the database service gave an answer that cannot be read"));
        ++p;
        const auto length = static_cast<unsigned short>(isc_portable_integer(p, 2));
        p += 2;
        if (length == 0)
            return;
        // Never past the buffer, whatever the length says.
        const auto available = static_cast<unsigned>(buffer.data() + buffer.size() - p);
        if (line)
            line(QString::fromUtf8(reinterpret_cast<const char *>(p), int(std::min<unsigned>(length, available))));
    }
}

// The embedded engine runs the service in this process. Fed a backup that
// ends too early it asks on standard input for the next volume and, once
// no answer comes, ends without an error. This program reads nothing from
// standard input, so it is pointed at /dev/null, where the question is
// answered at once; the missing last line then tells the failure.
void keepServiceOffTheTerminal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (nothing >= 0) {
            ::dup2(nothing, STDIN_FILENO);
            ::close(nothing);
        }
    });
}

// Runs the service and hands on its lines; it has done its work only when
// its last words say so.
void runService(const FbConnectionParams &where, const std::function<void(fbapi::Status &, IXpbBuilder *)> &fill,
    const ServiceLine &line, ServiceKind kind, const QString &unfinished)
{
    if (where.server.isEmpty())
        keepServiceOffTheTerminal();
    ServiceEndWatch end(kind);
    const ServiceLine watch = [&](const QString &text) {
        end.take(text);
        if (line)
            line(text);
    };
    ServiceHandle service;
    fbapi::guarded([&] {
        fbapi::Status st;
        service = attachServiceManager(st, where);
        fbapi::XpbBuilderHandle start(fbapi::util()->getXpbBuilder(&st, IXpbBuilder::SPB_START, nullptr, 0));
        fill(st, start.get());
        service->start(&st, start->getBufferLength(&st), start->getBuffer(&st));
        readLines(st, service.get(), watch);
    });
    fbapi::endQuietly(service, [](IService *s, ThrowStatusWrapper *st) { s->detach(st); });
    if (!end.finished())
        throw FbError(unfinished);
}

} // namespace

ServiceEndWatch::ServiceEndWatch(ServiceKind kind) : m_kind(kind)
{ }

void ServiceEndWatch::take(const QString &line)
{
    // The start of the service's last line.
    static const QString backupEnd = QStringLiteral("closing file, committing, and finishing");
    static const QString restoreEnd = QStringLiteral("finishing, closing, and going home");
    if (line.contains(m_kind == ServiceKind::Backup ? backupEnd : restoreEnd))
        m_finished = true;
}

void BackupDatabase(const FbConnectionParams &database, const QString &file, const ServiceLine &line)
{
    const QByteArray db = database.database.toUtf8();
    const QByteArray target = file.toUtf8();
    runService(
        database,
        [&](fbapi::Status &st, IXpbBuilder *spb) {
            spb->insertTag(&st, isc_action_svc_backup);
            spb->insertString(&st, isc_spb_dbname, db.constData());
            spb->insertString(&st, isc_spb_bkp_file, target.constData());
            spb->insertTag(&st, isc_spb_verbose);
        },
        line, ServiceKind::Backup, QStringLiteral("the backup service ended before the backup was complete"));
}

void RestoreDatabase(const QString &file, const FbConnectionParams &target, const ServiceLine &line, RestoreMode mode)
{
    const QByteArray source = file.toUtf8();
    const QByteArray db = target.database.toUtf8();
    runService(
        target,
        [&](fbapi::Status &st, IXpbBuilder *spb) {
            spb->insertTag(&st, isc_action_svc_restore);
            spb->insertString(&st, isc_spb_bkp_file, source.constData());
            spb->insertString(&st, isc_spb_dbname, db.constData());
            spb->insertInt(
                &st, isc_spb_options, mode == RestoreMode::Replace ? isc_spb_res_replace : isc_spb_res_create);
            spb->insertTag(&st, isc_spb_verbose);
        },
        line, ServiceKind::Restore,
        QStringLiteral("the backup file ends before its data does: it is incomplete or damaged"));
}

} // namespace qv::db
