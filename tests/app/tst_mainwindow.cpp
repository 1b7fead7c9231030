// The main window driven as a user would: start-up on a real database copy,
// the no-database state, login and passwords, tab widths, shortcuts, the
// display language and the confirmed shutdown.

#include "DbTest.h"
#include "ProgramFixture.h"

#include "app/FixedWidthTabWidget.h"

#include "app/MainStatusBar.h"
#include "app/PageLog.h"
#include "app/QuorvaneApplication.h"
#include "app/ServiceCode.h"
#include "app/TFormMain.h"
#include "core/Clock.h"
#include "core/HelpDocument.h"
#include "core/IniFile.h"
#include "core/Platform.h"
#include "core/UserInteraction.h"
#include "db/FbConnection.h"
#include "db/SqlQuery.h"
#include "db/TDatenmodul.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

using namespace qv;
using test::Program;

namespace {

// Stores a workstation row with a password before the program starts.
void storePassword(const QString &databaseFile, const QString &key, const QString &password)
{
    // A separate connection writes the row before the program starts, so the program reads it at
    // start-up. The workstation key fills IDENTIFICATIONNUMBER and SPEECH is fixed to EN, so such
    // a program starts in English.
    db::FbConnection c;
    test::attachFile(c, databaseFile);
    db::SqlQuery q(c,
        QStringLiteral("INSERT INTO SETTINGS (IDENTIFICATIONNUMBER, SPEECH, USERPASSWORD) VALUES (:K, "
                       "'EN', :P)"));
    q.bind(QStringLiteral("K"), key).bind(QStringLiteral("P"), password);
    q.exec();
}

// Object names of the main tabs in display order, as the tests expect them while logged in with
// the debug monitor off; only the Log tab is left out.
const QStringList allButLog = {QStringLiteral("TabSheetQuorvane"), QStringLiteral("TabSheetOrders"),
    QStringLiteral("TabSheetData"), QStringLiteral("TabSheetOverview"), QStringLiteral("TabSheetSettings"),
    QStringLiteral("TabSheetAdministration"), QStringLiteral("TabSheetSpeech"), QStringLiteral("TabSheetDataBase")};
// The tabs that stay visible while logged out, as loginWithStoredPassword and
// tabWidthsAndDebugMonitor check.
const QStringList firstFour = allButLog.mid(0, 4);

} // namespace

// Each private slot is one test that QTest runs in declaration order; most build a Program
// fixture, drive its widgets by object name and check widgets, the ws object and the database.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // QTest calls init before every test function and every data row, so each test begins from the
    // same window test state.
    void init() { test::resetWindowTest(); }

    void startUpOnTheDeliveredDatabase()
    {
        // With no argument the fixture's data directory holds the database file; the
        // Database::None tests below leave it out.
        Program p;
        p.start();
        QVERIFY(p.ws->startedUp());
        QVERIFY2(p.errorLog().isEmpty(), qPrintable(p.errorLog()));
        // No password stored: logged in, every tab but the debug monitor.
        QCOMPARE(p.visibleTabs(), allButLog);
        // Eight visible tabs give a fixed tab width of 110; the other tests expect 150 for four or
        // five tabs and 98 for nine.
        QCOMPARE(p.find<app::FixedWidthTabWidget>("PageControlMain")->tabWidth(), 110);
        QCOMPARE(p.tabs()->currentWidget()->objectName(), QStringLiteral("TabSheetQuorvane"));
        // No password is stored, so the program starts logged in and the button offers the logout.
        QCOMPARE(p.find<QPushButton>("ButtonAdminLogin")->text(), p.ws->texts().catalogue().TEXT_LOGOUT);
        QCOMPARE(p.find<QLabel>("LabelInformation")->toolTip(), QStringLiteral("database=oil.fdb"));
        QVERIFY(!p.find<QLabel>("LabelNoDatabase")->isVisible());
        // The captions come from the text table in the display language.
        QCOMPARE(p.ws->username().Speech, QStringLiteral("EN"));
        // Tab index 1 is the Orders tab in allButLog's order; its caption is text 2200 of the
        // display language.
        QCOMPARE(p.tabs()->tabText(1), p.ws->text(2200));
        QCOMPARE(p.find<QLabel>("Label24")->text(), p.ws->text(2000));
        QVERIFY(!p.ws->texts().catalogue().TEXT_SAVE.isEmpty());
        // The workstation got its settings row.
        QCOMPARE(p.scalar(QStringLiteral("SELECT COUNT(*) FROM SETTINGS WHERE IDENTIFICATIONNUMBER = '%1'")
                              .arg(p.ws->username().WorkstationKey))
                     .toInt(),
            1);
        // The program's key equals the fixture's key, which the SQL in the other tests uses to
        // find this workstation's row.
        QCOMPARE(p.ws->username().WorkstationKey, p.key());
        // The version label holds the platform version string followed by one space.
        QCOMPARE(p.find<QLabel>("LabelVersion")->text(), core::GetWindowsVersion() + QLatin1Char(' '));
        QCOMPARE(p.find<QLabel>("LabelUserDir")->text(), p.dir.path());
    }

    // The connection is made from settings.ini's [DATABASE] section, the
    // server password among it (the embedded engine opens the file anyway).
    void startUpConnectsWithThePasswordOfTheSettings_data()
    {
        // Contents to write into settings.ini; an empty value means the test writes no file at
        // all.
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("password");
        // Without a [DATABASE] password the connection uses the program's built-in default
        // password.
        QTest::newRow("standard") << QString() << "plumbrook";
        QTest::newRow("named") << "[DATABASE]\nPassword=geheim\n"
                               << "geheim";
    }

    void startUpConnectsWithThePasswordOfTheSettings()
    {
        QFETCH(QString, ini);
        QFETCH(QString, password);
        Program p;
        // Only a non-empty row writes settings.ini, so the standard row starts with whatever the
        // fixture's directory already holds.
        if (!ini.isEmpty()) {
            QFile f(p.dir.settingsIni());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini.toUtf8());
        }
        p.start();
        QVERIFY(p.ws->datenmodul().isConnected());
        // The database parameter is the path of the data directory's file.
        QCOMPARE(p.ws->datenmodul().connection().params().database, p.dir.databaseFile());
        QCOMPARE(p.ws->datenmodul().connection().params().password, password);
        // Connecting again (as a restore does) keeps it.
        QVERIFY(p.ws->datenmodul().ConnectToDatabase(QString(), p.dir.databaseFile(), QString(), 3050));
        QCOMPARE(p.ws->datenmodul().connection().params().password, password);
    }

    void noDatabaseFile()
    {
        // Database::None leaves the data directory without a database file.
        Program p(test::ProgramDataDir::Database::None);
        p.start();
        // Only the title tab is shown while there is no database.
        QCOMPARE(p.visibleTabs(), QStringList{QStringLiteral("TabSheetQuorvane")});
        QVERIFY(!p.ws->startedUp());
        QVERIFY(p.noDatabase());
        QVERIFY(p.find<QLabel>("LabelNoDatabase")->isVisible());
        QCOMPARE(p.find<QLabel>("LabelNoDatabase")->text(), QStringLiteral("error - no database file"));
        // The login field and button are disabled while there is no database.
        QVERIFY(!p.find<QLineEdit>("EditAdminPasswort")->isEnabled());
        QVERIFY(!p.find<QPushButton>("ButtonAdminLogin")->isEnabled());
        // The failed start-up is recorded in the error log, which names the missing file.
        QVERIFY2(p.errorLog().contains(QStringLiteral("oil.fdb")), qPrintable(p.errorLog()));

        // Once the file is there, the next showing starts properly.
        p.window->hide();
        QVERIFY(test::copyTemplateDatabase(p.dir.databaseFile()));
        p.window->show();
        QVERIFY(p.ws->startedUp());
        QVERIFY(!p.find<QLabel>("LabelNoDatabase")->isVisible());
        QVERIFY(p.find<QPushButton>("ButtonAdminLogin")->isEnabled());
        QCOMPARE(p.visibleTabs(), allButLog);
    }

    void closingWithoutDatabaseAsksNothing()
    {
        Program p(test::ProgramDataDir::Database::None);
        p.start();
        // Counts the programEnding emissions, so the test sees whether shutdown went through.
        QSignalSpy ending(p.window.get(), &app::TFormMain::programEnding);
        // No answer queued: a question would fail the test.
        QVERIFY(p.window->close());
        QCOMPARE(ending.count(), 1);
    }

    void unusableDatabaseFiles_data()
    {
        // Chooses how the file is spoiled. "text" writes bytes that are no database; "empty"
        // creates a new database holding none of the program's tables.
        QTest::addColumn<QString>("kind");
        QTest::newRow("not a database") << "text";
        QTest::newRow("empty database of another shape") << "empty";
    }
    void unusableDatabaseFiles()
    {
        QFETCH(QString, kind);
        Program p(test::ProgramDataDir::Database::None);
        if (kind == QLatin1String("text")) {
            QFile f(p.dir.databaseFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 70000 bytes of the letter x.
            f.write(QByteArray(70000, 'x'));
        } else {
            db::FbConnection c;
            db::FbConnectionParams params;
            params.database = p.dir.databaseFile();
            // Only the path is set in the parameters; the new database is created empty.
            c.create(params);
        }
        // Keeps the file's bytes from before start-up so they can be compared afterwards. The
        // result is an empty array when the file cannot be opened.
        const QByteArray before = [&] {
            QFile f(p.dir.databaseFile());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        p.start();
        // Both kinds of file end in the no-database state with only the title tab shown.
        QVERIFY(p.noDatabase());
        QCOMPARE(p.visibleTabs(), QStringList{QStringLiteral("TabSheetQuorvane")});
        QVERIFY2(!p.errorLog().isEmpty(), "the failure is recorded in error.dat");
        // Both program objects are released before the file is read back; the window goes first,
        // ahead of the ws it was started with.
        p.window.reset();
        p.ws.reset();
        // Only the text case is compared byte for byte.
        if (kind == QLatin1String("text")) {
            QFile f(p.dir.databaseFile());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before); // nothing was written into the foreign file
        }
    }

    void loginWithStoredPassword()
    {
        Program p;
        // The password is stored before start, so the program starts logged out with four tabs.
        storePassword(p.dir.databaseFile(), p.key(), QStringLiteral("Secret"));
        p.start();
        QCOMPARE(p.visibleTabs(), firstFour);
        // Four visible tabs give a tab width of 150.
        QCOMPARE(p.find<app::FixedWidthTabWidget>("PageControlMain")->tabWidth(), 150);
        auto *edit = p.find<QLineEdit>("EditAdminPasswort");
        auto *login = p.find<QPushButton>("ButtonAdminLogin");
        QCOMPARE(login->text(), p.ws->texts().catalogue().TEXT_LOGIN);

        // Differs from the stored password only in the case of its first letter.
        QTest::keyClicks(edit, QStringLiteral("secret"));
        QTest::mouseClick(login, Qt::LeftButton);
        QCOMPARE(p.visibleTabs(), firstFour); // case matters
        // Said beside the field, below it, until the field changes.
        auto *wrong = p.find<QLabel>("LabelWrongPassword");
        QVERIFY(wrong->isVisibleTo(p.window.get()));
        QCOMPARE(wrong->text(), p.ws->text(10910));
        QCOMPARE(wrong->text(), QStringLiteral("Wrong password"));
        // In the label's parent coordinates, the label's top is at or below the bottom edge of the
        // edit, so the message sits below the field.
        QVERIFY(wrong->y() >= edit->mapTo(wrong->parentWidget(), QPoint(0, edit->height())).y());

        // Any change to the field hides the message.
        edit->clear();
        QVERIFY(!wrong->isVisibleTo(p.window.get()));
        QTest::keyClicks(edit, QStringLiteral("Secret"));
        QTest::mouseClick(login, Qt::LeftButton);
        QCOMPARE(p.visibleTabs(), allButLog);
        // A successful login leaves the typed password in the field.
        QCOMPARE(edit->text(), QStringLiteral("Secret")); // the field is not cleared
        QCOMPARE(login->text(), p.ws->texts().catalogue().TEXT_LOGOUT);

        // A second click on the same button logs out and hides the wrong-password message.
        QTest::mouseClick(login, Qt::LeftButton);
        QCOMPARE(p.visibleTabs(), firstFour);
        QVERIFY(!p.find<QLabel>("LabelWrongPassword")->isVisibleTo(p.window.get()));
    }

    void loginWithoutPassword()
    {
        Program p;
        p.start();
        auto *login = p.find<QPushButton>("ButtonAdminLogin");
        // The first click logs out, because the program started logged in.
        QTest::mouseClick(login, Qt::LeftButton);
        QCOMPARE(p.visibleTabs(), firstFour);
        QTest::mouseClick(login, Qt::LeftButton); // empty field, empty password
        QCOMPARE(p.visibleTabs(), allButLog);
    }

    // The old, new and confirm fields feed the save button. A save happens only when the old
    // password matches the stored one and the trimmed new password equals the confirmation.
    void passwordChange()
    {
        Program p;
        p.start();
        auto *old = p.find<QLineEdit>("EditPasswort");
        auto *fresh = p.find<QLineEdit>("EditNewPass");
        auto *confirm = p.find<QLineEdit>("EditConfirmPass");
        auto *save = p.find<QPushButton>("ButtonSaveNewPassword");
        // Reads this workstation's stored password. It starts empty because no password was stored
        // before start.
        const QString stored
            = QStringLiteral("SELECT USERPASSWORD FROM SETTINGS WHERE IDENTIFICATIONNUMBER = '%1'").arg(p.key());

        // A wrong old password changes nothing.
        old->setText(QStringLiteral("x"));
        fresh->setText(QStringLiteral("abc"));
        confirm->setText(QStringLiteral("abc"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(p.scalar(stored).toString(), QString());

        // A mismatch sends the focus to the new password.
        p.tabs()->setCurrentWidget(p.find<QWidget>("TabSheetAdministration"));
        QApplication::setActiveWindow(p.window.get());
        QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
        // With the old field empty it now matches the empty stored password, but "abc" and "abd"
        // differ, so nothing is saved.
        old->clear();
        confirm->setText(QStringLiteral("abd"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(p.scalar(stored).toString(), QString());
        QCOMPARE(QApplication::focusWidget(), fresh);

        // Blanks around the new password are dropped.
        fresh->setText(QStringLiteral("  abc  "));
        confirm->setText(QStringLiteral("abc"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(p.scalar(stored).toString(), QStringLiteral("abc"));
        QCOMPARE(p.ws->username().Passwort, QStringLiteral("abc"));
        // A successful save empties all three fields.
        QVERIFY(old->text().isEmpty() && fresh->text().isEmpty() && confirm->text().isEmpty());
        // After a save the button reads OK, and it goes back to Save once the focus enters the
        // old-password field.
        QCOMPARE(save->text(), p.ws->texts().catalogue().TEXT_OK);
        // Focusing the button first makes the next call a real focus change into the old field;
        // otherwise that field could already hold the focus and get no focus-in.
        save->setFocus();
        old->setFocus();
        QCOMPARE(save->text(), p.ws->texts().catalogue().TEXT_SAVE);
    }

    void serviceCodeResetsThePassword()
    {
        Program p;
        storePassword(p.dir.databaseFile(), p.key(), QStringLiteral("forgotten"));
        p.start();
        auto *edit = p.find<QLineEdit>("EditAdminPasswort");
        auto *reset = p.find<QPushButton>("ButtonResetPasswort");
        // The code depends on today's date from core::Clock, and the test computes it the same way
        // the program does.
        const QString code = app::ServiceCodeForDate(core::Clock::today());
        QTest::keyClicks(edit, code);
        // The reset button shows only while the field holds the whole code: removing the last
        // character hides it and typing it again brings it back.
        QVERIFY(reset->isVisibleTo(p.window.get()));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QVERIFY(!reset->isVisibleTo(p.window.get()));
        QTest::keyClicks(edit, code.right(1));
        // Reset empties the field, hides the button, logs in and clears the stored password to an
        // empty string.
        QTest::mouseClick(reset, Qt::LeftButton);
        QVERIFY(edit->text().isEmpty());
        QVERIFY(!reset->isVisibleTo(p.window.get()));
        QCOMPARE(p.visibleTabs(), allButLog);
        QCOMPARE(
            p.scalar(QStringLiteral("SELECT USERPASSWORD FROM SETTINGS WHERE IDENTIFICATIONNUMBER = '%1'").arg(p.key()))
                .toString(),
            QString());
    }

    void tabWidthsAndDebugMonitor()
    {
        Program p;
        // A stored password makes the program start logged out.
        storePassword(p.dir.databaseFile(), p.key(), QStringLiteral("pw"));
        p.start();
        QCOMPARE(p.find<app::FixedWidthTabWidget>("PageControlMain")->tabWidth(), 150); // 4 tabs
        // Alt+F5 switches the debug monitor on and off.
        QTest::keyClick(p.window.get(), Qt::Key_F5, Qt::AltModifier);
        QVERIFY(p.ws->link().debugMonitorActive());
        // The title page says so (it is behind the Log tab now).
        QVERIFY(!p.find<QLabel>("LabelDebugAnzeige")->isHidden());
        // The key shows what it switched on.
        QCOMPARE(p.tabs()->currentWidget()->objectName(), QStringLiteral("TabSheetLog"));
        // With the Log tab added, five tabs still get 150, the same as four.
        QCOMPARE(p.find<app::FixedWidthTabWidget>("PageControlMain")->tabWidth(), 150); // 5 tabs
        p.logIn(QStringLiteral("pw"));
        // Logged in with the monitor on, nine tabs give 98.
        QCOMPARE(p.find<app::FixedWidthTabWidget>("PageControlMain")->tabWidth(), 98); // 9 tabs
        QTest::keyClick(p.window.get(), Qt::Key_F5, Qt::AltModifier);
        // Switching the monitor off leaves eight tabs at 110 and removes the Log tab.
        QCOMPARE(p.find<app::FixedWidthTabWidget>("PageControlMain")->tabWidth(), 110); // 8 tabs
        QVERIFY(!p.visibleTabs().contains(QStringLiteral("TabSheetLog")));
    }

    // F1 and the help button open the manual of the display language, else
    // the English one; without one they say that none is installed.
    void helpWithoutAManual()
    {
        Program p;
        p.start();
        // This holds only while no English manual lies in the program directory; otherwise the
        // messages below would differ.
        QVERIFY(qv::core::HelpDocument(p.ws->directories().ExeProgramDirectory, QStringLiteral("EN")).isEmpty());
        // Drains any messages shown earlier, so only those from F1 and the button are counted.
        core::UserInteraction::takeShownMessages();
        QTest::keyClick(p.window.get(), Qt::Key_F1);
        QTest::mouseClick(p.find<QPushButton>("BitBtnPDF"), Qt::LeftButton);
        const QStringList shown = core::UserInteraction::takeShownMessages();
        // Each of the two actions shows exactly one message.
        QCOMPARE(shown.size(), 2);
        for (const QString &message : shown)
            QVERIFY2(message.endsWith(QStringLiteral("\nNo user manual is installed.")), qPrintable(message));
    }

    // With a manual but no program for PDF files, F1 and the help button
    // say so and name the manual's file, instead of opening nothing.
    void helpWithoutAViewer()
    {
        // No desktop association anywhere the desktop's tools look.
        QTemporaryDir desktop;
        // Points the four XDG variables at an empty folder, so the desktop's lookup of a PDF
        // program finds none.
        const char *const places[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"};
        // Keeps the old values for the restore. An empty value, whether unset or set to empty, is
        // restored by unsetting the variable.
        QList<QByteArray> before;
        for (const char *name : places) {
            before << qgetenv(name);
            qputenv(name, desktop.path().toUtf8());
        }
        // The guard restores the environment on every exit, including the early return of a failed
        // QVERIFY.
        const auto restore = qScopeGuard([&] {
            for (int i = 0; i < int(std::size(places)); ++i)
                before[i].isEmpty() ? qunsetenv(places[i]) : qputenv(places[i], before[i]);
        });
        Program p;
        p.start();
        // The program directory path is joined directly with the file name, so it carries its
        // trailing separator.
        const QString manual = p.ws->directories().ExeProgramDirectory + QStringLiteral("Quorvane 6 EN.pdf");
        {
            QFile file(manual);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Writes only a PDF header; the file just has to exist.
            file.write("%PDF-1.4\n");
        }
        // Deletes the manual on every exit, so later tests again find no manual.
        const auto removeManual = qScopeGuard([&manual] { QFile::remove(manual); });
        // A precondition: with the environment above, no PDF program is found.
        QVERIFY(core::DefaultPdfViewer().isEmpty());
        core::UserInteraction::takeShownMessages();
        QTest::keyClick(p.window.get(), Qt::Key_F1);
        QTest::mouseClick(p.find<QPushButton>("BitBtnPDF"), Qt::LeftButton);
        const QStringList shown = core::UserInteraction::takeShownMessages();
        QCOMPARE(shown.size(), 2);
        // The message must end with the manual's path in native separators, followed by a period.
        const QString said = QStringLiteral("\nNo program to show PDF files is installed. The user manual is the file ")
            + QDir::toNativeSeparators(manual) + QLatin1Char('.');
        for (const QString &message : shown)
            QVERIFY2(message.endsWith(said), qPrintable(message));
    }

    // The build tree has the manuals beside the program; an installed program
    // finds them in <program folder>/../share/quorvane6/.
    void theManualOfTheLanguageElseEnglish_data()
    {
        // Codes of the manuals placed beside the program in bin/ and in the share folder. "opened"
        // is the expected find: the folder relative to the temporary root, then the code, or empty
        // when none is found.
        QTest::addColumn<QStringList>("beside");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("opened");
        QTest::newRow("its own") << QStringList{"DE", "EN"} << QStringList{} << "DE"
                                 << "bin/DE";
        // A lower-case language code still finds the DE manual.
        QTest::newRow("lower case code") << QStringList{"DE", "EN"} << QStringList{} << "de"
                                         << "bin/DE";
        QTest::newRow("English instead") << QStringList{"EN"} << QStringList{} << "FR"
                                         << "bin/EN";
        // There is no manual for FR and no English one, so nothing is found. The FR-named folder
        // created by place does not count.
        QTest::newRow("none for it") << QStringList{"DE"} << QStringList{} << "FR"
                                     << "";
        QTest::newRow("none at all") << QStringList{} << QStringList{} << "EN"
                                     << "";
        QTest::newRow("installed") << QStringList{} << QStringList{"DE", "EN"} << "DE"
                                   << "share/quorvane6/DE";
        QTest::newRow("installed, English instead") << QStringList{} << QStringList{"EN"} << "FR"
                                                    << "share/quorvane6/EN";
        // When both folders hold the language's manual, the one beside the program wins.
        QTest::newRow("beside the program first") << QStringList{"DE"} << QStringList{"DE"} << "DE"
                                                  << "bin/DE";
        // The own language in the share folder beats English beside the program: the language is
        // chosen before the folder.
        QTest::newRow("the language before the folder") << QStringList{"EN"} << QStringList{"DE"} << "DE"
                                                        << "share/quorvane6/DE";
    }

    void theManualOfTheLanguageElseEnglish()
    {
        QFETCH(QStringList, beside);
        QFETCH(QStringList, installed);
        QFETCH(QString, language);
        QFETCH(QString, opened);
        QTemporaryDir folder;
        // A trailing slash so that folder names can be appended directly.
        const QString root = folder.path() + QLatin1Char('/');
        const QString bin = root + QStringLiteral("bin/");
        const QString share = root + QStringLiteral("share/quorvane6/");
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(share));
        // Creates an empty PDF per code, then a directory named like the FR manual in the same
        // folder. A directory of that name must never be taken as a manual.
        const auto place = [](const QString &dir, const QStringList &codes) {
            for (const QString &code : codes) {
                QFile pdf(dir + QStringLiteral("Quorvane 6 ") + code + QStringLiteral(".pdf"));
                // A file that cannot be created makes place return false, which fails the QVERIFY
                // below.
                if (!pdf.open(QIODevice::WriteOnly))
                    return false;
            }
            // A folder of the name is no manual.
            return QDir(dir).mkdir(QStringLiteral("Quorvane 6 FR.pdf"));
        };
        QVERIFY(place(bin, beside) && place(share, installed));
        // For the bin folder, the installed data folder is the sibling share folder under the same
        // root.
        QCOMPARE(qv::core::InstalledDataDirectory(bin), share);
        const QString found = qv::core::HelpDocument(bin, language);
        // Splits "opened" at its last slash. "bin/DE" gives slash 3, so the expected path is root
        // + "bin/" + the manual name for DE + ".pdf".
        const int slash = opened.lastIndexOf(QLatin1Char('/'));
        QCOMPARE(found,
            opened.isEmpty() ? QString()
                             : root + opened.left(slash + 1) + QStringLiteral("Quorvane 6 ") + opened.mid(slash + 1)
                    + QStringLiteral(".pdf"));
    }

    void debugMonitorLines()
    {
        Program p;
        p.start();
        {
            // The fixed clock pins the time while this block lasts. A line logged with true gets a
            // "hh:mm:ss:zzz # " prefix, so 5:06:07.089 gives "05:06:07:089 # poll 0"; a line
            // logged with false is kept raw.
            const core::FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)));
            p.window->DebugAnzeigeLog(QStringLiteral("poll 0"), true);
            p.window->DebugAnzeigeLog(QStringLiteral("raw"), false);
            // Lines for the status log always get the time prefix.
            p.window->StatusDebugAnzeige(QStringLiteral("refused"));
        }
        auto *debug = p.find<QPlainTextEdit>("MemoDEBUG");
        auto *status = p.find<QPlainTextEdit>("MemoStatus");
        QCOMPARE(debug->toPlainText(), QStringLiteral("05:06:07:089 # poll 0\nraw"));
        QCOMPARE(status->toPlainText(), QStringLiteral("05:06:07:089 # refused"));
        QTest::mouseClick(p.find<QPushButton>("ButtonDebugCopy"), Qt::LeftButton);
        // Copy puts the debug lines and then the status lines on the clipboard, each line ending
        // in a newline.
        QCOMPARE(QGuiApplication::clipboard()->text(),
            QStringLiteral("05:06:07:089 # poll 0\nraw\n05:06:07:089 # refused\n"));
        QTest::mouseClick(p.find<QPushButton>("ButtonDebugClear"), Qt::LeftButton);
        QVERIFY(debug->toPlainText().isEmpty() && status->toPlainText().isEmpty());

        // Without auto scrolling the view stays where it was.
        p.toggleDebugMonitor();
        p.tabs()->setCurrentWidget(p.find<QWidget>("TabSheetLog"));
        // 200 lines are enough to make the view scroll.
        for (int i = 0; i < 200; ++i)
            p.window->DebugAnzeigeLog(QStringLiteral("line %1").arg(i), false);
        QScrollBar *bar = debug->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        // With the box unchecked, new lines leave the scroll position alone; checked again, the
        // view jumps to the end.
        p.find<QCheckBox>("CheckBoxScolling")->setChecked(false);
        bar->setValue(10);
        p.window->DebugAnzeigeLog(QStringLiteral("one more"), false);
        QCOMPARE(bar->value(), 10);
        p.find<QCheckBox>("CheckBoxScolling")->setChecked(true);
        p.window->DebugAnzeigeLog(QStringLiteral("and one more"), false);
        QCOMPARE(bar->value(), bar->maximum());
        QTest::mouseClick(p.find<QPushButton>("ButtonDebugClear"), Qt::LeftButton);
        QTest::mouseClick(p.find<QPushButton>("ButtonDebugCopy"), Qt::LeftButton);
        // Copying empty logs gives an empty clipboard, not a lone newline.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }

    // A monitor left open for days on a busy line keeps only the newest
    // lines of both logs, so the program's memory stays flat; the view, copy
    // and clear work on what it holds.
    void debugMonitorKeepsTheNewestLines()
    {
        Program p;
        p.start();
        p.toggleDebugMonitor();
        p.tabs()->setCurrentWidget(p.find<QWidget>("TabSheetLog"));
        auto *debug = p.find<QPlainTextEdit>("MemoDEBUG");
        auto *status = p.find<QPlainTextEdit>("MemoStatus");
        // The cap of lines each log keeps. The test writes 250 more than that into both logs.
        const int kept = app::PageLog::MonitorLines;
        const int written = kept + 250;
        for (int i = 0; i < written; ++i) {
            p.window->DebugAnzeigeLog(QStringLiteral("poll %1").arg(i), false);
            p.window->StatusMonitorLine(QStringLiteral("decision %1").arg(i));
        }
        // The first kept line is always number 250 whatever the cap: written − kept = kept + 250 −
        // kept. The last is kept + 249.
        const QString firstKept = QString::number(written - kept);
        const QString last = QString::number(written - 1);
        // Checks both logs the same way: exactly kept lines, from the first kept number to the
        // last written.
        for (const auto &[log, prefix] : {std::pair{debug, "poll "}, std::pair{status, "decision "}}) {
            const QStringList lines = log->toPlainText().split(QLatin1Char('\n'));
            QCOMPARE(lines.size(), kept);
            QCOMPARE(lines.first(), QLatin1String(prefix) + firstKept);
            QCOMPARE(lines.last(), QLatin1String(prefix) + last);
        }

        // Without auto scrolling the view stays on its line while the oldest
        // lines drop out above it.
        p.find<QCheckBox>("CheckBoxScolling")->setChecked(false);
        QScrollBar *bar = debug->verticalScrollBar();
        // In a QPlainTextEdit the vertical scroll value counts blocks, so
        // findBlockByNumber(bar->value()) is the top visible line.
        bar->setValue(100);
        const QString top = debug->document()->findBlockByNumber(bar->value()).text();
        // Three new lines push the three oldest out, yet the same text must stay at the top of the
        // view.
        for (int i = 0; i < 3; ++i)
            p.window->DebugAnzeigeLog(QStringLiteral("more %1").arg(i), false);
        QCOMPARE(debug->document()->findBlockByNumber(bar->value()).text(), top);
        // The log still holds exactly the cap after the extra lines.
        QCOMPARE(debug->document()->blockCount(), kept);
        p.find<QCheckBox>("CheckBoxScolling")->setChecked(true);

        QTest::mouseClick(p.find<QPushButton>("ButtonDebugCopy"), Qt::LeftButton);
        const QString copied = QGuiApplication::clipboard()->text();
        // kept lines from each log, each ending in a newline, give 2 × kept newlines.
        QCOMPARE(copied.count(QLatin1Char('\n')), 2 * kept);
        // The debug log now begins three lines later, at number 253, because "more 0" to "more 2"
        // pushed three lines out.
        QVERIFY2(copied.startsWith(QStringLiteral("poll %1\n").arg(written - kept + 3)), qPrintable(copied.left(40)));
        // The debug part ends with "more 2" and is followed directly by the status part. That part
        // got no extra lines, so it still starts at decision 250.
        QVERIFY(copied.contains(QStringLiteral("\nmore 2\ndecision %1\n").arg(firstKept)));
        QVERIFY(copied.endsWith(QStringLiteral("\ndecision %1\n").arg(last)));
        QTest::mouseClick(p.find<QPushButton>("ButtonDebugClear"), Qt::LeftButton);
        QVERIFY(debug->toPlainText().isEmpty() && status->toPlainText().isEmpty());
        QTest::mouseClick(p.find<QPushButton>("ButtonDebugCopy"), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        // After a clear the first new line is not preceded by an empty line.
        p.window->DebugAnzeigeLog(QStringLiteral("after clear"), false);
        QCOMPARE(debug->toPlainText(), QStringLiteral("after clear"));
    }

    void nextLanguageWithAltF12()
    {
        Program p;
        p.start();
        // The language columns are listed in table order.
        QCOMPARE(p.ws->languages().columns(), (QStringList{QStringLiteral("DE_"), QStringLiteral("EN_")}));
        QCOMPARE(p.ws->username().Speech, QStringLiteral("EN"));
        // Alt+F12 moves to the next language and wraps from the last column (EN) to the first
        // (DE). Captions follow at once.
        QTest::keyClick(p.window.get(), Qt::Key_F12, Qt::AltModifier);
        QCOMPARE(p.ws->username().Speech, QStringLiteral("DE")); // from the last to the first
        QCOMPARE(p.find<QLabel>("Label24")->text(), p.ws->text(2000));
        QCOMPARE(p.tabs()->tabText(1), p.ws->text(2200));
        QTest::keyClick(p.window.get(), Qt::Key_F12, Qt::AltModifier);
        QCOMPARE(p.ws->username().Speech, QStringLiteral("EN"));
        // The stored setting stays as it was.
        QCOMPARE(p.scalar(QStringLiteral("SELECT SPEECH FROM SETTINGS WHERE IDENTIFICATIONNUMBER = '%1'").arg(p.key()))
                     .toString(),
            QStringLiteral("EN"));
    }

    void languageBoxSelectsAndStores()
    {
        Program p;
        p.start();
        auto *box = p.find<QComboBox>("ComboBoxSpeech");
        p.tabs()->setCurrentWidget(p.find<QWidget>("TabSheetSpeech"));
        QCOMPARE(box->currentText(), QStringLiteral("EN"));
        box->setCurrentIndex(box->findText(QStringLiteral("DE")));
        // setCurrentIndex does not emit activated, a signal Qt sends only for a user's choice, so
        // the test emits it to act like a pick in the box.
        emit box->activated(box->currentIndex());
        QCOMPARE(p.ws->username().Speech, QStringLiteral("DE"));
        QCOMPARE(p.find<QPushButton>("ButtonSaveNewPassword")->text(), p.ws->text(1100));
        // Unlike Alt+F12, a choice in the box is written to SETTINGS.
        QCOMPARE(p.scalar(QStringLiteral("SELECT SPEECH FROM SETTINGS WHERE IDENTIFICATIONNUMBER = '%1'").arg(p.key()))
                     .toString(),
            QStringLiteral("DE"));
    }

    void languageListOrder()
    {
        Program p;
        // create() builds the program without starting it, so the database can be changed before
        // the first showing connects to it.
        p.create();
        {
            db::FbConnection c;
            test::attachFile(c, p.dir.databaseFile());
            // PL_ is added before FR_, so the table order differs from the alphabetical one.
            for (const char *column : {"PL_", "FR_"}) {
                c.executeImmediate(QStringLiteral("ALTER TABLE SPEECH ADD \"%1\" VARCHAR(255) CHARACTER SET UTF8 "
                                                  "COLLATE UNICODE")
                                       .arg(QString::fromLatin1(column)));
            }
        }
        p.start();
        // columns() keeps table order. The box lists the codes without the trailing underscore and
        // sorted: DE, EN, FR, PL.
        QCOMPARE(p.ws->languages().columns(),
            (QStringList{QStringLiteral("DE_"), QStringLiteral("EN_"), QStringLiteral("PL_"), QStringLiteral("FR_")}));
        auto *box = p.find<QComboBox>("ComboBoxSpeech");
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        QCOMPARE(items,
            (QStringList{QStringLiteral("DE"), QStringLiteral("EN"), QStringLiteral("FR"), QStringLiteral("PL")}));
    }

    void missingAndEmptyTexts()
    {
        Program p;
        p.create();
        {
            db::FbConnection c;
            test::attachFile(c, p.dir.databaseFile());
            // FR_ starts as a copy of EN_. Tag 1100 is then blanked and tag 4020 deleted, so one
            // text is empty and one is missing.
            c.executeImmediate(
                QStringLiteral("ALTER TABLE SPEECH ADD FR_ VARCHAR(255) CHARACTER SET UTF8 COLLATE UNICODE"));
            c.executeImmediate(QStringLiteral("UPDATE SPEECH SET FR_ = EN_"));
            c.executeImmediate(QStringLiteral("UPDATE SPEECH SET FR_ = '' WHERE TAG = 1100"));
            c.executeImmediate(QStringLiteral("DELETE FROM SPEECH WHERE TAG = 4020"));
        }
        // Gives the workstation a SETTINGS row with an empty password, which the UPDATE below
        // switches to FR.
        storePassword(p.dir.databaseFile(), p.key(), QString());
        p.start();
        p.exec(QStringLiteral("UPDATE SETTINGS SET SPEECH = 'FR'"));
        // The stored row and the in-memory language are both set to FR before the texts are
        // reloaded.
        p.ws->username().Speech = QStringLiteral("FR");
        p.ws->texts().reload();
        // An empty text shows as empty, while a missing tag shows as "Error[S=<tag>]".
        QCOMPARE(p.find<QPushButton>("ButtonSaveNewPassword")->text(), QString());
        QCOMPARE(p.find<QLabel>("Label7")->text(), QStringLiteral("Error[S=4020]"));
        QCOMPARE(p.ws->text(4020), QStringLiteral("Error[S=4020]"));
        QCOMPARE(p.ws->text(1100), QString());
    }

    void displayedSpeechTwiceKeepsOneColon()
    {
        Program p;
        p.start();
        // Reloading twice must still leave one colon: the caption is text 4150 followed by exactly
        // one ':'.
        p.ws->texts().reload();
        p.ws->texts().reload();
        const QString caption = p.find<QLabel>("LabelVersionText")->text();
        QCOMPARE(caption, p.ws->text(4150) + QLatin1Char(':'));
        // The value label follows its caption.
        auto *captionLabel = p.find<QLabel>("LabelVersionText");
        // The value label starts at the caption's x, plus the caption text's width, plus 6 pixels.
        QCOMPARE(p.find<QLabel>("LabelVersion")->x(),
            captionLabel->x() + captionLabel->fontMetrics().horizontalAdvance(caption) + 6);
    }

    void closingAsksFirst()
    {
        Program p;
        p.start();
        QSignalSpy ending(p.window.get(), &app::TFormMain::programEnding);
        // Queues the answer to the next question. "No" keeps the window open and the database
        // connected.
        core::UserInteraction::setNextAnswer(false);
        QTest::keyClick(p.window.get(), Qt::Key_Escape);
        QVERIFY(p.window->isVisible());
        QCOMPARE(ending.count(), 0);
        QVERIFY(p.ws->datenmodul().isConnected());
        core::UserInteraction::setNextAnswer(true);
        // "Yes" emits programEnding once and disconnects the database.
        QTest::keyClick(p.window.get(), Qt::Key_Escape);
        QCOMPARE(ending.count(), 1);
        QVERIFY(!p.ws->datenmodul().isConnected());
    }

    void startOptionsFromSettingsIni()
    {
        Program p;
        // Written by hand in other spellings than the program uses.
        {
            QFile f(p.dir.settingsIni());
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Sections and keys are spelled in a case other than the program's PROGRAM/Visible and
            // FILE/Log, after a comment line. The checks below show they are still read.
            f.write("; kept\n[File]\nlog=1\n[program]\nVISIBLE=0\n");
        }
        p.start();
        QVERIFY(p.find<QCheckBox>("CheckBoxSaveLOG")->isChecked());
        QVERIFY(p.ws->link().writesLog());
        // VISIBLE=0 leaves the minimized box unchecked, so the window does not start hidden.
        QVERIFY(!p.find<QCheckBox>("CheckBoxMinimiert")->isChecked());
        QVERIFY(!p.window->startsHidden());
        // The start-up wrote nothing back.
        {
            QFile f(p.dir.settingsIni());
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The file's bytes are unchanged, so start-up does not rewrite settings.ini.
            QCOMPARE(f.readAll(), QByteArray("; kept\n[File]\nlog=1\n[program]\nVISIBLE=0\n"));
        }
        QTest::mouseClick(p.find<QCheckBox>("CheckBoxMinimiert"), Qt::LeftButton);
        // The default passed here is false, so a true result must come from the file. Checking the
        // minimized box stores Visible as true under PROGRAM.
        QVERIFY(core::IniReadBool(p.dir.settingsIni(), QStringLiteral("PROGRAM"), QStringLiteral("Visible"), false));
        QTest::mouseClick(p.find<QCheckBox>("CheckBoxSaveLOG"), Qt::LeftButton);
        // The default passed here is true, so a false result must come from the file, written when
        // the log box is unchecked.
        QVERIFY(!core::IniReadBool(p.dir.settingsIni(), QStringLiteral("FILE"), QStringLiteral("Log"), true));
        QVERIFY(!p.ws->link().writesLog());
    }

    void damagedSettingsIniGivesDefaults()
    {
        Program p;
        {
            QFile f(p.dir.settingsIni());
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray junk;
            for (int i = 0; i < 4096; ++i)
                junk.append(char((i * 37 + 11) % 256));
            // Broken section headers and keys, followed by 4096 bytes of a fixed byte pattern.
            f.write("[PROGRAM\nVisible\n=\n[FILE]]\nLog==x\n" + junk);
        }
        p.start();
        QVERIFY(p.ws->startedUp());
        // Nothing usable is read, so the minimized box takes its default of checked, logging stays
        // off and no error is logged.
        QVERIFY(p.find<QCheckBox>("CheckBoxMinimiert")->isChecked()); // the default
        QVERIFY(!p.find<QCheckBox>("CheckBoxSaveLOG")->isChecked());
        QVERIFY2(p.errorLog().isEmpty(), qPrintable(p.errorLog()));
    }

    void missingSettingsFolderIsReported()
    {
        Program p;
        // Removes the settings folder before start.
        QVERIFY(QDir(p.dir.settingsDir()).removeRecursively());
        p.start();
        QVERIFY(p.ws->startedUp()); // the database still opens
        // Panel 0 of the status bar shows the notice in the display language. Alt+F12 switches it
        // to German and back.
        QCOMPARE(p.statusText(0), QStringLiteral("settings folder not writable"));
        // It follows the display language.
        QTest::keyClick(p.window.get(), Qt::Key_F12, Qt::AltModifier);
        QCOMPARE(p.statusText(0), QStringLiteral("Einstellungsordner nicht beschreibbar"));
        QTest::keyClick(p.window.get(), Qt::Key_F12, Qt::AltModifier);
        QCOMPARE(p.statusText(0), QStringLiteral("settings folder not writable"));
        // A setting that cannot be stored is an error, not a crash.
        QTest::mouseClick(p.find<QCheckBox>("CheckBoxMinimiert"), Qt::LeftButton);
        QVERIFY(p.window->isVisible());
        QVERIFY(!QFileInfo::exists(p.dir.settingsDir()));
    }

    void noSettingsIniMeansStartInTheTray()
    {
        Program p;
        // Only create() runs here; no settings.ini is written, so the minimized box takes its
        // default.
        p.create();
        QVERIFY(p.find<QCheckBox>("CheckBoxMinimiert")->isChecked());
        // Offscreen there is no tray, so the window must show itself.
        QCOMPARE(p.window->startsHidden(), QSystemTrayIcon::isSystemTrayAvailable());
        // The database is not connected before the window is first shown.
        QVERIFY(!p.ws->datenmodul().isConnected()); // nothing before the first showing
    }

    void errorsEscapingAHandlerGoToErrorDat()
    {
        Program p;
        p.start();
        {
            // The fixed clock pins the time stamp of the log entry. The entry reads "dd.MM.yy -
            // hh:mm:ss=# Sender: <class> - Typ: <error type> - Error: ".
            const core::FixedClock clock(QDateTime(QDate(2026, 12, 11), QTime(9, 8, 7)));
            // With the connection gone, the save raises an FbError that escapes the click handler
            // and ends up in error.dat.
            p.ws->datenmodul().Disconnect(); // the next store fails
            QTest::mouseClick(p.find<QPushButton>("ButtonSaveNewPassword"), Qt::LeftButton);
        }
        const QString log = p.errorLog();
        QVERIFY2(log.contains(QStringLiteral("[Exception]")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("11.12.26 - 09:08:07=# Sender: QPushButton - Typ: FbError - Error: ")),
            qPrintable(log));
        // The failed save leaves the password as it was, empty.
        QCOMPARE(p.ws->username().Passwort, QString()); // unchanged
        QVERIFY(p.window->isVisible()); // the program goes on
    }

    void statusBar()
    {
        Program p;
        p.start();
        // The German locale gives the clock panel the form dd.MM.yyyy, then three spaces, then
        // hh:mm:ss.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        {
            const core::FixedClock clock(QDateTime(QDate(2026, 12, 11), QTime(9, 8, 7)));
            // Calls the clock tick directly under the fixed clock instead of waiting for the
            // timer.
            p.find<app::MainStatusBar>("StatusBarMain")->TimerClockTimer();
        }
        QCOMPARE(p.statusText(4), QStringLiteral("11.12.2026   09:08:07"));
        QCOMPARE(p.statusText(1), QString());
        // A click while nothing blinks does nothing; while it blinks it stops.
        const QString notice = p.statusText(0);
        QTest::mouseClick(p.find<QWidget>("StatusBarMainPanel0"), Qt::LeftButton);
        QCOMPARE(p.statusText(0), notice);
        // StartBlinking plus one blink tick highlights the panel. A click stops it, and panel 0
        // shows the earlier notice again.
        p.find<app::MainStatusBar>("StatusBarMain")->StartBlinking(QStringLiteral("update available"));
        p.find<app::MainStatusBar>("StatusBarMain")->TimerBlinkTimer();
        QVERIFY(p.find<app::MainStatusBar>("StatusBarMain")->panelHighlighted());
        QTest::mouseClick(p.find<QWidget>("StatusBarMainPanel0"), Qt::LeftButton);
        QVERIFY(!p.find<app::MainStatusBar>("StatusBarMain")->panelHighlighted());
        QCOMPARE(p.statusText(0), notice);
    }
};

int main(int argc, char **argv)
{
    // The program's own application class, so the tests run under the same application object as
    // the program.
    app::QuorvaneApplication application(argc, argv);
    // AA_Use96Dpi fixes the logical DPI at 96, so pixel values such as the tab widths and label
    // positions do not depend on the screen.
    application.setAttribute(Qt::AA_Use96Dpi, true);
    TestMainWindow test;
    // qExec runs every private slot of the test object and returns the number of failed tests as
    // the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
