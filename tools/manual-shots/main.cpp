// manual-shots: pictures of every tab of the real main window for the user
// manual, taken offscreen at the window's design size in each language asked
// for.
//
//   manual-shots QUORVANE-DB FOLDER LANGUAGE...
//
// For each language (DE, EN, ...) a program-data folder of its own gets a
// fresh database made by QUORVANE-DB create (no password, so every tab
// shows), a few orders and dispensings of a made-up workshop day, and the
// window in that display language. FOLDER/<LANGUAGE>/ then holds one PNG per
// tab (title.png, orders.png, ..., log.png) and one per sub-page of the
// orders and data tabs (orders-search.png, data-printing.png, ...).

#include "app/TFormMain.h"
#include "app/Workstation.h"
#include "core/Platform.h"
#include "core/UserInteraction.h"
#include "db/DispensingTable.h"
#include "db/FbConnection.h"
#include "db/SqlQuery.h"
#include "db/TDatenmodul.h"
#include "db/TUsername.h"
#include "masterdata/MasterData.h"
#include "tanks/TankStock.h"
#include "tanks/TankWarning.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QShortcut>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

// The folder the program keeps its data in, as the installation makes it.
bool makeProgramData(const QString &root, const QString &quorvaneDb)
{
    QDir dir(root);
    for (const char *sub : {"settings", "database", "backup"})
        if (!dir.mkpath(QString::fromLatin1(sub)))
            return false;
    // The window shows at start; the pictures are taken at the design size.
    QFile ini(root + QStringLiteral("/settings/settings.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write("[PROGRAM]\nVisible=0\n");
    ini.close();
    QProcess create;
    create.start(quorvaneDb, {QStringLiteral("create"), root + QStringLiteral("/database/oil.fdb")});
    if (!create.waitForFinished(120000) || create.exitStatus() != QProcess::NormalExit || create.exitCode() != 0) {
        std::fprintf(stderr, "manual-shots: %s create failed: %s\n", qPrintable(quorvaneDb),
            create.readAllStandardError().constData());
        return false;
    }
    return true;
}

// Lets the window and its workers finish what they were doing for a while.
void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A morning in the workshop, written before the program opens the database:
// product and operator names, the products at the first controller's points,
// a tank with its warning level, open orders waiting and dispensings of the
// last days, each through the code the program writes them with.
void fillWorkshopDay(const QString &databaseFile)
{
    qv::db::FbConnection db;
    qv::db::FbConnectionParams params;
    params.database = databaseFile;
    db.attach(params);
    const QDateTime now = QDateTime::currentDateTime();

    const std::pair<const char *, const char *> products[]
        = {{"011", "5W-30"}, {"012", "0W-20"}, {"021", "75W-90"}, {"041", "DOT 4"}, {"051", "PAG 46"}};
    for (const auto &[number, name] : products)
        qv::masterdata::SaveProductName(db, QString::fromLatin1(number), QString::fromLatin1(name));
    const std::pair<int, const char *> operators[] = {{2, "Nowak"}, {4, "Weber"}, {7, "Yilmaz"}};
    for (const auto &[number, name] : operators)
        qv::masterdata::SaveOperatorName(db, number, QString::fromLatin1(name));
    const char *atPoints[] = {"011", "012", "021", "041", "051"};
    for (int point = 1; point <= int(std::size(atPoints)); ++point)
        qv::masterdata::SavePointProduct(db, QStringLiteral("0"), point, QString::fromLatin1(atPoints[point - 1]));
    const qv::db::TUmrechnungsEinheit litres;
    qv::tanks::SaveTankRefill(db, QStringLiteral("011"), 180, now.addDays(-3), 208, litres);
    qv::tanks::SaveWarnLevel(db, QStringLiteral("011"), 60.0, litres);

    qv::db::DispensingTable orders(db);
    struct Open {
        const char *number;
        const char *position;
        const char *product;
        double litres;
        const char *text;
    };
    const Open open[] = {
        {"24117", "0001", "011", 4.5, "VW Golf HH-AB 123"},
        {"24118", "0000", "000", 0, ""},
        {"24119", "0002", "021", 2.0, "Transporter"},
    };
    for (const Open &o : open) {
        qv::db::NewOrder order;
        order.orderNumber = QString::fromLatin1(o.number);
        order.position = QString::fromLatin1(o.position);
        order.quality = QString::fromLatin1(o.product);
        order.soll = o.litres;
        order.additional = QString::fromUtf8(o.text);
        order.created = now.addSecs(-3600);
        orders.insertOrder(order);
    }
    struct Ended {
        const char *number;
        int point;
        const char *product;
        const char *productName;
        const char *operatorNumber;
        const char *operatorName;
        double litres;
        int daysAgo;
        int minute;
    };
    const Ended ended[] = {
        {"24101", 1, "011", "5W-30", "004", "Weber", 4.3, 2, 480},
        {"24102", 2, "012", "0W-20", "007", "Yilmaz", 3.9, 2, 530},
        {"24104", 1, "011", "5W-30", "004", "Weber", 5.2, 1, 470},
        {"24105", 3, "021", "75W-90", "002", "Nowak", 1.8, 1, 600},
        {"24107", 2, "012", "0W-20", "007", "Yilmaz", 4.1, 1, 700},
        {"24110", 1, "011", "5W-30", "002", "Nowak", 6.0, 0, 450},
        {"24111", 4, "041", "DOT 4", "004", "Weber", 0.9, 0, 500},
        {"24112", 2, "012", "0W-20", "007", "Yilmaz", 4.4, 0, 520},
    };
    qv::db::FbTransaction tra(orders.connection(), qv::db::FbTransaction::Kind::Write);
    for (const Ended &e : ended) {
        qv::db::EndedDispensing row;
        row.orderNumber = QString::fromLatin1(e.number);
        row.orderPosition = QStringLiteral("0000");
        row.addressIndex = 0;
        row.point = e.point;
        row.productNumber = QString::fromLatin1(e.product);
        row.productName = QString::fromLatin1(e.productName);
        row.operatorNumber = QString::fromLatin1(e.operatorNumber);
        row.operatorName = QString::fromLatin1(e.operatorName);
        row.ist = e.litres;
        row.when = QDateTime(now.date().addDays(-e.daysAgo), QTime(0, 0)).addSecs(e.minute * 60);
        if (row.when > now)
            row.when = now.addSecs(-60);
        orders.insertEnded(row, tra);
    }
    tra.commit();
}

// The picture of the window once the shown tab has settled; a tab that reads
// on a worker (the overview, the database figures) is given longer.
bool grabTo(QWidget *window, const QString &file, int waitMs = 700)
{
    settle(waitMs);
    if (!window->grab().save(file)) {
        std::fprintf(stderr, "manual-shots: cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

bool shootLanguage(const QString &language, const QString &quorvaneDb, const QString &outFolder)
{
    QTemporaryDir data;
    if (!data.isValid() || !makeProgramData(data.path(), quorvaneDb))
        return false;
    const QString out = outFolder + QLatin1Char('/') + language;
    if (!QDir().mkpath(out))
        return false;
    qputenv("QUORVANE_PROGRAMDATA", data.path().toUtf8());
    QLocale::setDefault(QLocale(language == QLatin1String("DE") ? QStringLiteral("de_DE") : QStringLiteral("en_GB")));

    fillWorkshopDay(data.path() + QStringLiteral("/database/oil.fdb"));

    // The window shows its folder: the one the program is installed to, not
    // the build's.
    const QString installedProgram = QStringLiteral(QV_INSTALL_BINDIR "/quorvane6");
    bool ok = true;
    {
        qv::app::Workstation workstation(installedProgram);
        qv::app::TFormMain window(workstation);
        window.resize(qv::app::TFormMain::WindowWidth, qv::app::TFormMain::WindowHeight);
        window.show();
        settle(500);
        if (!workstation.datenmodul().isConnected()) {
            std::fprintf(stderr, "manual-shots: the window found no database\n");
            return false;
        }
        // The workstation's language, as the Language tab stores it; its
        // texts follow.
        workstation.options().storeSpeech(language);
        settle(500);

        auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("PageControlMain"));
        // The title page as the program starts; then the Log tab shows too
        // (Alt+F5).
        tabs->setCurrentIndex(0);
        ok = grabTo(&window, out + QStringLiteral("/title.png"));
        for (QShortcut *shortcut : window.findChildren<QShortcut *>())
            if (shortcut->key() == QKeySequence(Qt::ALT | Qt::Key_F5))
                emit shortcut->activated();
        // Each tab's picture is named after its page, whatever its place.
        const QHash<QString, QString> names{{QStringLiteral("TabSheetOrders"), QStringLiteral("orders")},
            {QStringLiteral("TabSheetData"), QStringLiteral("data")},
            {QStringLiteral("TabSheetOverview"), QStringLiteral("overview")},
            {QStringLiteral("TabSheetSettings"), QStringLiteral("settings")},
            {QStringLiteral("TabSheetAdministration"), QStringLiteral("administration")},
            {QStringLiteral("TabSheetSpeech"), QStringLiteral("language")},
            {QStringLiteral("TabSheetDataBase"), QStringLiteral("database")},
            {QStringLiteral("TabSheetLog"), QStringLiteral("log")}};
        // The sub-pages below the open orders and the results, after the first.
        const QHash<QString, std::pair<const char *, QStringList>> subPages{
            {QStringLiteral("TabSheetOrders"),
                {"PageControlOrder", {QStringLiteral("orders-search"), QStringLiteral("orders-status")}}},
            {QStringLiteral("TabSheetData"),
                {"PageControlDispensingData", {QStringLiteral("data-delete"), QStringLiteral("data-printing")}}}};
        for (int i = 0; i < tabs->count(); ++i) {
            const QString page = tabs->widget(i)->objectName();
            if (!names.contains(page))
                continue;
            tabs->setCurrentIndex(i);
            // These two read on a worker while a busy bar shows.
            const bool readsOnAWorker
                = page == QLatin1String("TabSheetOverview") || page == QLatin1String("TabSheetDataBase");
            ok = grabTo(&window, out + QStringLiteral("/%1.png").arg(names.value(page)), readsOnAWorker ? 2000 : 700)
                && ok;
            if (!subPages.contains(page))
                continue;
            const auto &[control, subNames] = subPages.value(page);
            auto *sub = window.findChild<QTabWidget *>(QString::fromLatin1(control));
            if (!sub || sub->count() != subNames.size() + 1) {
                std::fprintf(stderr, "manual-shots: the sub-pages of %s are not as expected\n", qPrintable(page));
                return false;
            }
            for (int s = 1; s < sub->count(); ++s) {
                sub->setCurrentIndex(s);
                ok = grabTo(&window, out + QStringLiteral("/%1.png").arg(subNames.at(s - 1))) && ok;
            }
            sub->setCurrentIndex(0);
        }
        tabs->setCurrentIndex(0);
        settle(200);
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane 6"));
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: manual-shots QUORVANE-DB FOLDER LANGUAGE...\n");
        return 2;
    }
    qv::db::initialiseClientLibrary();
    bool ok = true;
    for (qsizetype i = 3; i < args.size() && ok; ++i)
        ok = shootLanguage(args.at(i).toUpper(), args.at(1), args.at(2));
    return ok ? 0 : 1;
}
