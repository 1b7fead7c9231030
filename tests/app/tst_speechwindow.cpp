// The speech tab and the database tab's text file import driven through the
// real window: the code field and its buttons, adding and deleting a
// language (the display language following), translating text by text with
// the Enter key and the next-row box, and the text file written and read on
// both tabs, with the link paused and polling again afterwards.

#include "DbTest.h"
#include "ProgramFixture.h"
#include "SimulatorLink.h"

#include "app/TFormMain.h"
#include "core/UserInteraction.h"
#include "device/DeviceLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using test::Program;

namespace {

void showTab(Program &p, const char *page)
{
    p.tabs()->setCurrentWidget(p.find<QWidget>(page));
    QCoreApplication::processEvents();
}

void typeInto(QLineEdit *field, const QString &typed)
{
    for (QChar c : typed) {
        if (c.unicode() < 0x80)
            QTest::keyClick(field, c.toLatin1());
        else // a key the test's keyboard lacks, typed by its text
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void typeCode(Program &p, const QString &typed)
{
    auto *field = p.find<QLineEdit>("EditNewLanguage");
    field->clear();
    typeInto(field, typed);
}

// Adds a language through the code field and its Save button.
void addLanguage(Program &p, const QString &typed)
{
    showTab(p, "TabSheetSpeech");
    typeCode(p, typed);
    auto *save = p.find<QPushButton>("ButtonSaveNewLanguage");
    QVERIFY(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
}

QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// The titles and widths of the grid's shown columns.
QStringList shownColumns(const QTableView *grid)
{
    QStringList out;
    const QHeaderView *header = grid->horizontalHeader();
    for (int column = 0; column < header->count(); ++column)
        if (!header->isSectionHidden(column))
            out << QStringLiteral("%1 %2")
                       .arg(header->model()->headerData(column, Qt::Horizontal).toString())
                       .arg(header->sectionSize(column));
    return out;
}

QString storedSpeech(Program &p)
{
    return p.scalar(QStringLiteral("SELECT SPEECH FROM SETTINGS WHERE IDENTIFICATIONNUMBER = '%1'").arg(p.key()))
        .toString();
}

QString text(Program &p, const QString &code, int tag)
{
    return p.scalar(QStringLiteral("SELECT %1_ FROM SPEECH WHERE TAG = %2").arg(code).arg(tag)).toString();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(content), content.size());
}

const QStringList baseLanguages{QStringLiteral("DE_"), QStringLiteral("EN_")};

} // namespace

class TestSpeechWindow : public QObject {
    Q_OBJECT
private slots:
    void init() { test::resetWindowTest(); }

    // What is typed into the code field: small letters become capitals, a
    // new two-letter code may be saved or deleted, the base languages
    // neither, and anything but the letters A to Z is refused at once with
    // a notice beside the field.
    void codeFieldDecidesTheButtons_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("erase");
        QTest::addColumn<bool>("refused");
        QTest::newRow("new language") << "fr"
                                      << "FR" << true << true << false;
        QTest::newRow("English") << "en"
                                 << "EN" << false << false << false;
        QTest::newRow("German") << "De"
                                << "DE" << false << false << false;
        QTest::newRow("one letter") << "f"
                                    << "F" << false << false << false;
        QTest::newRow("three letters keep two") << "fra"
                                                << "FR" << true << true << false;
        QTest::newRow("quote") << "f'"
                               << "F'" << false << false << true;
        QTest::newRow("double quote") << "\"f"
                                      << "\"F" << false << false << true;
        QTest::newRow("digit") << "f1"
                               << "F1" << false << false << true;
        QTest::newRow("digit alone") << "1"
                                     << "1" << false << false << true;
        QTest::newRow("letter outside A to Z")
            << QString::fromUtf8("fü") << QString::fromUtf8("Fü") << false << false << true;
    }
    void codeFieldDecidesTheButtons()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, save);
        QFETCH(bool, erase);
        QFETCH(bool, refused);
        Program p;
        p.start();
        showTab(p, "TabSheetSpeech");
        typeCode(p, typed);
        QCOMPARE(p.find<QLineEdit>("EditNewLanguage")->text(), shown);
        QCOMPARE(p.find<QPushButton>("ButtonSaveNewLanguage")->isEnabled(), save);
        QCOMPARE(p.find<QPushButton>("ButtonDeleteLanguage")->isEnabled(), erase);
        const QLabel *notice = p.find<QLabel>("LabelLanguageCodeNotice");
        QCOMPARE(notice->text(), refused ? p.ws->text(10800) : QString());
        QVERIFY(!notice->text().isEmpty() || !refused);
        // Return in the field saves nothing either.
        QTest::keyClick(p.find<QLineEdit>("EditNewLanguage"), Qt::Key_Return);
        QCOMPARE(p.ws->languages().columns(), baseLanguages);
        QCOMPARE(p.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'SPEECH'"))
                     .toInt(),
            3);
    }

    void addingALanguage()
    {
        Program p;
        p.start();
        addLanguage(p, QStringLiteral("fr"));
        // The new language is the display language, stored, and starts
        // with the English texts.
        QCOMPARE(p.ws->username().Speech, QStringLiteral("FR"));
        QCOMPARE(storedSpeech(p), QStringLiteral("FR"));
        QCOMPARE(p.scalar(QStringLiteral("SELECT COUNT(*) FROM SPEECH WHERE FR_ IS DISTINCT FROM EN_")).toInt(), 0);
        QCOMPARE(p.find<QLabel>("Label24")->text(), text(p, QStringLiteral("EN"), 2000));
        QCOMPARE(p.ws->languages().columns(), (QStringList{"DE_", "EN_", "FR_"}));
        auto *box = p.find<QComboBox>("ComboBoxSpeech");
        QCOMPARE(items(box), (QStringList{"DE", "EN", "FR"}));
        QCOMPARE(box->currentText(), QStringLiteral("FR"));
        // The grid: three languages of 260 pixels, the tag hidden; its own
        // column may be edited.
        auto *grid = p.find<QTableView>("DBGridSpeech");
        QCOMPARE(shownColumns(grid), (QStringList{"DE 260", "EN 260", "FR 260"}));
        QVERIFY(grid->isColumnHidden(0));
        // The grid fetches as it scrolls: every row is there once fetched.
        while (grid->model()->canFetchMore({}))
            grid->model()->fetchMore({});
        QCOMPARE(grid->model()->rowCount(), p.scalar(QStringLiteral("SELECT COUNT(*) FROM SPEECH")).toInt());
        QVERIFY(p.find<QLineEdit>("EditEditSpeech")->isEnabled());
        QVERIFY(p.find<QCheckBox>("CheckBoxNextDataRecord")->isEnabled());
        QVERIFY(p.find<QLineEdit>("EditNewLanguage")->text().isEmpty());

        // Typed once more, it may only be deleted.
        typeCode(p, QStringLiteral("fr"));
        QVERIFY(!p.find<QPushButton>("ButtonSaveNewLanguage")->isEnabled());
        QVERIFY(p.find<QPushButton>("ButtonDeleteLanguage")->isEnabled());

        // A base language back in the box: two columns of 390 pixels, no
        // editing.
        box->setCurrentIndex(box->findText(QStringLiteral("DE")));
        emit box->activated(box->currentIndex());
        QCOMPARE(shownColumns(grid), (QStringList{"DE 390", "EN 390"}));
        QVERIFY(!p.find<QLineEdit>("EditEditSpeech")->isEnabled());
        QVERIFY(!p.find<QPushButton>("ButtonSaveTranslation")->isEnabled());
        // Alt+F12 steps through the new language too.
        QTest::keyClick(p.window.get(), Qt::Key_F12, Qt::AltModifier);
        QCOMPARE(p.ws->username().Speech, QStringLiteral("EN"));
        QTest::keyClick(p.window.get(), Qt::Key_F12, Qt::AltModifier);
        QCOMPARE(p.ws->username().Speech, QStringLiteral("FR"));
    }

    void deletingTheDisplayLanguage()
    {
        Program p;
        p.start();
        addLanguage(p, QStringLiteral("fr"));
        auto *erase = p.find<QPushButton>("ButtonDeleteLanguage");

        // A language that is not there asks nothing and changes nothing.
        typeCode(p, QStringLiteral("it"));
        QTest::mouseClick(erase, Qt::LeftButton);
        QCOMPARE(p.ws->languages().columns(), (QStringList{"DE_", "EN_", "FR_"}));

        // Cancelled, or a wrong word: the language stays.
        typeCode(p, QStringLiteral("fr"));
        for (const std::optional<QString> &typed : {std::optional<QString>(), std::optional<QString>("nein")}) {
            core::UserInteraction::setNextInput(typed);
            QTest::mouseClick(erase, Qt::LeftButton);
            QCOMPARE(p.ws->languages().columns(), (QStringList{"DE_", "EN_", "FR_"}));
            QCOMPARE(p.ws->username().Speech, QStringLiteral("FR"));
        }

        // The word in small letters: gone, and the display is English again,
        // stored for the next start.
        core::UserInteraction::setNextInput(p.ws->text(1090).toLower());
        QTest::mouseClick(erase, Qt::LeftButton);
        QCOMPARE(p.ws->languages().columns(), baseLanguages);
        QCOMPARE(p.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'SPEECH' "
                                         "AND RDB$FIELD_NAME = 'FR_'"))
                     .toInt(),
            0);
        QCOMPARE(p.ws->username().Speech, QStringLiteral("EN"));
        QCOMPARE(storedSpeech(p), QStringLiteral("EN"));
        auto *box = p.find<QComboBox>("ComboBoxSpeech");
        QCOMPARE(items(box), (QStringList{"DE", "EN"}));
        QCOMPARE(box->currentText(), QStringLiteral("EN"));
        QCOMPARE(shownColumns(p.find<QTableView>("DBGridSpeech")), (QStringList{"DE 390", "EN 390"}));
        QVERIFY(p.find<QLineEdit>("EditNewLanguage")->text().isEmpty());
        QCOMPARE(p.find<QLabel>("Label24")->text(), text(p, QStringLiteral("EN"), 2000));
        // It may be added again.
        typeCode(p, QStringLiteral("fr"));
        QVERIFY(p.find<QPushButton>("ButtonSaveNewLanguage")->isEnabled());
    }

    void translatingWithEnterAndTheNextRow()
    {
        Program p;
        p.start();
        p.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
        addLanguage(p, QStringLiteral("fr"));
        auto *grid = p.find<QTableView>("DBGridSpeech");
        auto *edit = p.find<QLineEdit>("EditEditSpeech");
        auto *next = p.find<QCheckBox>("CheckBoxNextDataRecord");
        auto *save = p.find<QPushButton>("ButtonSaveTranslation");
        const int first = p.scalar(QStringLiteral("SELECT MIN(TAG) FROM SPEECH")).toInt();
        const int second = p.scalar(QStringLiteral("SELECT MIN(TAG) FROM SPEECH WHERE TAG > %1").arg(first)).toInt();
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(edit->text(), text(p, QStringLiteral("EN"), first));

        // With the next-row box: saved, and on to the next text, ready to type.
        const QPoint box(8, next->height() / 2); // on the box, not beside its caption
        QTest::mouseClick(next, Qt::LeftButton, {}, box);
        QVERIFY(next->isChecked());
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("Premier"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(text(p, QStringLiteral("FR"), first), QStringLiteral("Premier"));
        QCOMPARE(grid->currentIndex().row(), 1);
        QCOMPARE(edit->text(), text(p, QStringLiteral("FR"), second));
        QVERIFY(edit->hasFocus());
        QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("Premier"));
        QCOMPARE(shownColumns(grid), (QStringList{"DE 260", "EN 260", "FR 260"}));

        // Without it: saved without the blanks at its ends, and the grid
        // stays on the text.
        QTest::mouseClick(next, Qt::LeftButton, {}, box);
        QVERIFY(!next->isChecked());
        edit->setFocus();
        edit->clear();
        typeInto(edit, QString::fromUtf8("  Deuxième  "));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(text(p, QStringLiteral("FR"), second), QString::fromUtf8("Deuxième"));
        QCOMPARE(grid->currentIndex().row(), 1);
        QCOMPARE(save->text(), p.ws->texts().catalogue().TEXT_OK);

        // Only blanks: nothing to save.
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("   "));
        QVERIFY(!save->isEnabled());
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(text(p, QStringLiteral("FR"), second), QString::fromUtf8("Deuxième"));
        // The other texts are still the English ones.
        QCOMPARE(p.scalar(QStringLiteral("SELECT COUNT(*) FROM SPEECH WHERE FR_ IS DISTINCT FROM EN_")).toInt(), 2);

        // Refreshed, the captions show the new texts.
        p.exec(QStringLiteral("UPDATE SPEECH SET FR_ = 'Bienvenue' WHERE TAG = 2000"));
        QTest::mouseClick(p.find<QPushButton>("ButtonRefreshLanguage"), Qt::LeftButton);
        QCOMPARE(p.find<QLabel>("Label24")->text(), QStringLiteral("Bienvenue"));
    }

    // Written on the speech tab, read back on either tab.
    void textFileOnBothTabs()
    {
        QTemporaryDir files;
        Program p;
        p.start();
        addLanguage(p, QStringLiteral("fr"));
        p.exec(QString::fromUtf8("UPDATE SPEECH SET FR_ = 'Enregistrer é' WHERE TAG = 1000"));
        auto *exportButton = p.find<QPushButton>("ButtonExportSpeechFile");
        core::UserInteraction::setNextFileName(files.filePath(QStringLiteral("french")));
        QTest::mouseClick(exportButton, Qt::LeftButton);
        const QByteArray written = readFile(files.filePath(QStringLiteral("french.txt")));
        QVERIFY(written.startsWith("FR\r\n"));
        QVERIFY(written.contains("\r\n1000=Enregistrer \xE9\r\n"));
        QVERIFY(written.endsWith("\r\n"));
        QCOMPARE(exportButton->text(), p.ws->texts().catalogue().TEXT_OK);

        // The same texts as Italian through the database tab: a new
        // language, which the display does not switch to.
        const QString italian = files.filePath(QStringLiteral("italian.txt"));
        writeFile(italian, "IT" + written.mid(2));
        showTab(p, "TabSheetDataBase");
        auto *field = p.find<QLineEdit>("EditImportSpeechFilename");
        auto *import = p.find<QPushButton>("ButtonImportSpeechFile");
        QVERIFY(!import->isEnabled());
        field->setText(italian);
        QVERIFY(import->isEnabled());
        QTest::mouseClick(import, Qt::LeftButton);
        QCOMPARE(p.ws->languages().columns(), (QStringList{"DE_", "EN_", "FR_", "IT_"}));
        QCOMPARE(items(p.find<QComboBox>("ComboBoxSpeech")), (QStringList{"DE", "EN", "FR", "IT"}));
        QCOMPARE(text(p, QStringLiteral("IT"), 1000), QString::fromUtf8("Enregistrer é"));
        QCOMPARE(p.ws->username().Speech, QStringLiteral("FR"));
        QCOMPARE(import->text(), p.ws->texts().catalogue().TEXT_OK);
        const int rows = p.scalar(QStringLiteral("SELECT COUNT(*) FROM SPEECH")).toInt();
        QCOMPARE(p.statusText(3), p.ws->text(10850).arg(rows).arg(QStringLiteral("IT")));

        // A file for a language that is there updates its texts only.
        writeFile(italian, "IT\r\n1000=Salva\r\n");
        QTest::mouseClick(import, Qt::LeftButton);
        QCOMPARE(text(p, QStringLiteral("IT"), 1000), QStringLiteral("Salva"));
        QCOMPARE(p.ws->languages().columns(), (QStringList{"DE_", "EN_", "FR_", "IT_"}));

        // The speech tab's own import, for the display language: the grid
        // shows the new text at once.
        const QString french = files.filePath(QStringLiteral("fr.txt"));
        writeFile(french,
            "\xEF\xBB\xBF"
            "FR\r\n1000=Sauvegarder \xE2\x82\xAC\r\n");
        showTab(p, "TabSheetSpeech");
        core::UserInteraction::setNextFileName(french);
        QTest::mouseClick(p.find<QPushButton>("ButtonImportLanguageFile"), Qt::LeftButton);
        QCOMPARE(text(p, QStringLiteral("FR"), 1000), QString::fromUtf8("Sauvegarder €"));
        const auto *grid = p.find<QTableView>("DBGridSpeech");
        const QModelIndexList saved = grid->model()->match(grid->model()->index(0, 0), Qt::DisplayRole, 1000);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(grid->model()->index(saved.first().row(), 3).data().toString(), QString::fromUtf8("Sauvegarder €"));
        QCOMPARE(shownColumns(grid), (QStringList{"DE 260", "EN 260", "FR 260"}));
    }

    // An import that cannot be done is said on the status bar and changes
    // nothing; the link polls again as it did before.
    void refusedImportIsToldAndTheLinkPollsAgain_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: the file is gone
        QTest::addColumn<int>("tag");
        QTest::newRow("file gone") << QByteArray() << 10810;
        QTest::newRow("code with a digit") << QByteArray("F1\r\n1000=x\r\n") << 10820;
        QTest::newRow("code with a quote") << QByteArray("F'\r\n1000=x\r\n") << 10820;
        QTest::newRow("English") << QByteArray("EN\r\n1000=x\r\n") << 10830;
    }
    void refusedImportIsToldAndTheLinkPollsAgain()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, tag);
        QTemporaryDir files;
        Program p;
        p.timeScale = 0.2;
        test::SimulatorProcess sim({QStringLiteral("--controller"), QStringLiteral("0:t")});
        p.start();
        test::connectToSimulator(p, sim);
        if (QTest::currentTestFailed())
            return;
        const QString english = text(p, QStringLiteral("EN"), 1000);

        const QString path = files.filePath(QStringLiteral("texts.txt"));
        writeFile(path, content.isEmpty() ? QByteArray("FR\r\n1000=x\r\n") : content);
        showTab(p, "TabSheetDataBase");
        p.find<QLineEdit>("EditImportSpeechFilename")->setText(path);
        if (content.isEmpty())
            QVERIFY(QFile::remove(path));
        QTest::mouseClick(p.find<QPushButton>("ButtonImportSpeechFile"), Qt::LeftButton);

        QString expected = p.ws->text(tag);
        if (expected.contains(QLatin1String("%1")))
            expected = expected.arg(QDir::toNativeSeparators(path));
        QCOMPARE(p.statusText(3), expected);
        QCOMPARE(p.ws->languages().columns(), baseLanguages);
        QCOMPARE(text(p, QStringLiteral("EN"), 1000), english);
        const auto pause = p.link->pausePolling();
        QVERIFY(pause.pollingWasActive);
        p.link->resumePolling(pause);
    }
};

QTEST_MAIN(TestSpeechWindow)
#include "tst_speechwindow.moc"
