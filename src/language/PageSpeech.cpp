/*
 * Runs the speech tab: a box of language codes chooses the display language, a grid shows the text
 * table for it, an edit field translates the current row of an added language, and buttons add or
 * delete a language and write or read a language's text file. SpeechLanguages makes every change
 * to the table and reports each new list of columns through languagesChanged, which refills the
 * box. ShowLanguageGrid rebuilds and reopens the grid for the display language in
 * context().username.Speech and keeps it in m_gridLanguage, which ownLanguage, fitGridColumns and
 * the translation steps read. The grid is closed before any step that adds or drops a column and
 * is reopened afterwards.
 */
#include "language/PageSpeech.h"

#include "ui_PageSpeech.h"

#include "core/HandlerErrors.h"
#include "db/GridSource.h"
#include "db/TUsername.h"
#include "db/WorkstationOptions.h"
#include "language/DisplayTexts.h"
#include "language/ImportTextFile.h"
#include "language/LanguageCode.h"
#include "language/SpeechLanguages.h"
#include "language/SpeechTable.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>

namespace qv::language {

namespace {

// The grid's columns: 260 pixels each beside an added language's, 390 when
// only German and English are shown.
constexpr int OwnColumnWidth = 260;
constexpr int BaseColumnWidth = 390;
// Used by both the export's save dialog and the import's open dialog.
const QString TextFileFilter = QStringLiteral("Text file (*.txt)");

} // namespace

PageSpeech::PageSpeech(
    const qv::pages::PageContext &context, SpeechLanguages &languages, DisplayTexts &displayTexts, QWidget *parent)
    : Page(context, parent),
      ui(std::make_unique<Ui::PageSpeech>()),
      m_languages(languages),
      m_displayTexts(displayTexts)
{
    ui->setupUi(this);
    ui->DBGridSpeech->setModel(&m_grid);
    ui->DBGridSpeech->verticalHeader()->setVisible(false);
    // Read anew (opened, refreshed): the columns as the language wants them.
    connect(&m_grid, &QAbstractItemModel::modelReset, this, &PageSpeech::fitGridColumns);
    // Moving to another row loads that row's text in the display language into the edit field.
    connect(ui->DBGridSpeech->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        qv::core::guarded(ui->DBGridSpeech, this, &PageSpeech::dsLanguageDataChange));
    // The grid's cursor ends with the connection.
    connect(&context.database, &qv::db::GridSource::disconnecting, this, [this] {
        m_grid.close();
        m_gridLanguage.clear();
    });
    connect(&m_languages, &SpeechLanguages::languagesChanged, this, &PageSpeech::fillLanguages);

    // QComboBox::activated comes only from the user's choice, not from setCurrentIndex, so code
    // that sets the index itself calls ComboBoxSpeechSelect wherever the choice must be stored.
    connect(ui->ComboBoxSpeech, &QComboBox::activated, this,
        qv::core::guarded(ui->ComboBoxSpeech, this, &PageSpeech::ComboBoxSpeechSelect));
    // textEdited comes only from typing, so the capitals that EditNewLanguageEdited writes back do
    // not call it again; textChanged also follows clear and setText, so the buttons and the notice
    // keep up.
    connect(ui->EditNewLanguage, &QLineEdit::textEdited, this, &PageSpeech::EditNewLanguageEdited);
    connect(ui->EditNewLanguage, &QLineEdit::textChanged, this, &PageSpeech::EditNewLanguageChange);
    connect(ui->ButtonSaveNewLanguage, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonSaveNewLanguage, this, &PageSpeech::ButtonSaveNewLanguageClick));
    connect(ui->ButtonDeleteLanguage, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonDeleteLanguage, this, &PageSpeech::ButtonDeleteLanguageClick));
    connect(ui->EditEditSpeech, &QLineEdit::textChanged, this, &PageSpeech::EditEditSpeechChange);
    connect(ui->EditEditSpeech, &QLineEdit::returnPressed, this,
        qv::core::guarded(ui->EditEditSpeech, this, &PageSpeech::EditEditSpeechReturn));
    connect(ui->ButtonSaveTranslation, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonSaveTranslation, this, &PageSpeech::ButtonSaveTranslationClick));
    connect(ui->ButtonRefreshLanguage, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonRefreshLanguage, this, &PageSpeech::ButtonRefreshLanguageClick));
    connect(ui->ButtonExportSpeechFile, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonExportSpeechFile, this, &PageSpeech::ButtonExportSpeechFileClick));
    connect(ui->ButtonImportLanguageFile, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonImportLanguageFile, this, &PageSpeech::ButtonImportLanguageFileClick));
    // These four widgets pass their events to eventFilter, which gives them back their plain look
    // when the focus leaves.
    for (QWidget *w : {static_cast<QWidget *>(ui->EditEditSpeech), static_cast<QWidget *>(ui->ButtonSaveTranslation),
             static_cast<QWidget *>(ui->ButtonExportSpeechFile), static_cast<QWidget *>(ui->ButtonImportLanguageFile)})
        w->installEventFilter(this);
}

PageSpeech::~PageSpeech() = default;

// Each column name loses its underscores, so "FR_" becomes "FR". When the display language is not
// in the list, findText gives -1 and no item is chosen.
void PageSpeech::fillLanguages(const QStringList &languageColumns)
{
    QStringList codes;
    for (const QString &column : languageColumns)
        codes << SpeechTable::codeOfColumn(column);
    codes.sort();
    // The box sends no signal while it is refilled.
    const QSignalBlocker block(ui->ComboBoxSpeech);
    ui->ComboBoxSpeech->clear();
    ui->ComboBoxSpeech->addItems(codes);
    ui->ComboBoxSpeech->setCurrentIndex(ui->ComboBoxSpeech->findText(context().username.Speech));
    // An existing language may no longer be added, a deleted one may be.
    EditNewLanguageChange();
}

// Rewrites the refused-code notice and sets the two language buttons anew.
void PageSpeech::placeTexts()
{
    EditNewLanguageChange();
}

void PageSpeech::ComboBoxSpeechSelect(int index)
{
    // When no item is chosen, there is nothing to store.
    if (index < 0)
        return;
    // The texts follow the stored language.
    context().options.storeSpeech(ui->ComboBoxSpeech->itemText(index));
    ShowLanguageGrid();
}

void PageSpeech::TabSheetSpeechShow()
{
    {
        // The box goes back to the display language without sending a signal.
        const QSignalBlocker block(ui->ComboBoxSpeech);
        ui->ComboBoxSpeech->setCurrentIndex(ui->ComboBoxSpeech->findText(context().username.Speech));
    }
    // The display language may have changed elsewhere (Alt+F12).
    if (context().database.isConnected() && (!m_grid.isOpen() || m_gridLanguage != context().username.Speech))
        ShowLanguageGrid();
}

void PageSpeech::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // An exception must not leave a Qt event handler, so it is reported here instead.
    try {
        TabSheetSpeechShow();
    } catch (const std::exception &e) {
        qv::core::HandlerErrors::report(this, &e, nullptr);
    }
}

bool PageSpeech::eventFilter(QObject *watched, QEvent *event)
{
    // A button that has done its work says so until the focus leaves it.
    if (event->type() == QEvent::FocusOut) {
        if (watched == ui->ButtonSaveTranslation)
            ui->ButtonSaveTranslation->setText(context().texts.TEXT_SAVE);
        else if (watched == ui->ButtonExportSpeechFile)
            ui->ButtonExportSpeechFile->setText(context().texts.text(2560));
        else if (watched == ui->ButtonImportLanguageFile)
            ui->ButtonImportLanguageFile->setText(context().texts.text(5230));
        else if (watched == ui->EditEditSpeech)
            ui->LabelEditLanguage->setStyleSheet(QString());
    }
    // The event is never consumed, so the watched widget still handles it.
    return QWidget::eventFilter(watched, event);
}

// --- Adding and deleting a language -------------------------------------------------

QString PageSpeech::typedCode() const
{
    return ui->EditNewLanguage->text().trimmed().toUpper();
}

void PageSpeech::EditNewLanguageEdited(const QString &text)
{
    // Typed small letters become capitals.
    QString capitals = text;
    // Only a to z are changed: a digit or an accented letter stays as typed, and
    // EditNewLanguageChange then shows the notice.
    for (QChar &c : capitals)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = c.toUpper();
    if (capitals != text) {
        // setText moves the cursor to the end; putting it back keeps the cursor in place when
        // typing in the middle of the field.
        const int cursor = ui->EditNewLanguage->cursorPosition();
        ui->EditNewLanguage->setText(capitals);
        ui->EditNewLanguage->setCursorPosition(cursor);
    }
}

void PageSpeech::EditNewLanguageChange()
{
    // An empty field is not refused, because any_of over nothing is false. Yet isLanguageCode
    // still wants two letters: "F" enables nothing; "FR" enables delete, and also save when FR is
    // not yet a column; "F1" shows the notice. Delete is enabled for any code of an added
    // language, whether it exists or not, and the click checks again.
    const QString code = typedCode();
    // Anything but the letters A to Z is refused at once, visibly: the code
    // names a column of the text table.
    const bool refused
        = std::any_of(code.begin(), code.end(), [](QChar c) { return c < QLatin1Char('A') || c > QLatin1Char('Z'); });
    ui->LabelLanguageCodeNotice->setText(
        refused ? refusedCodeNotice([this](int tag) { return context().texts.text(tag); }) : QString());
    const bool added = !refused && isLanguageCode(code) && !isBaseLanguage(code);
    ui->ButtonDeleteLanguage->setEnabled(added);
    ui->ButtonSaveNewLanguage->setEnabled(added && !m_languages.contains(code));
}

void PageSpeech::ButtonSaveNewLanguageClick()
{
    const QString code = typedCode();
    // A code that is not an added language never reaches addLanguage, which would throw
    // RefusedLanguageCode; only the notice and the buttons are set anew.
    if (!isLanguageCode(code) || isBaseLanguage(code)) {
        EditNewLanguageChange();
        return;
    }
    // The grid lets go of the table while its columns change.
    m_grid.close();
    m_languages.addLanguage(code);
    ui->EditNewLanguage->clear();
    // The new language becomes the display language, its column editable.
    const int index = ui->ComboBoxSpeech->findText(code);
    ui->ComboBoxSpeech->setCurrentIndex(index);
    // setCurrentIndex sends no activated signal, so calling this directly stores the choice and
    // opens the grid. When addLanguage returned false because the language was already there, that
    // language is still chosen.
    ComboBoxSpeechSelect(index);
}

void PageSpeech::ButtonDeleteLanguageClick()
{
    const QString code = typedCode();
    // Only a language that is a column may be deleted; otherwise the focus goes back to the code
    // field.
    if (!isLanguageCode(code) || isBaseLanguage(code) || !m_languages.contains(code)) {
        ui->EditNewLanguage->setFocus();
        return;
    }
    // Nothing changes unless the deletion is confirmed.
    if (!context().confirmDeletion())
        return;
    // The grid lets go of the table before the column is dropped.
    m_grid.close();
    m_languages.deleteLanguage(code);
    // Texts are never shown in a language that is gone: English instead,
    // stored for the next start.
    if (code == context().username.Speech) {
        context().options.storeSpeech(QStringLiteral("EN"));
        {
            const QSignalBlocker block(ui->ComboBoxSpeech);
            ui->ComboBoxSpeech->setCurrentIndex(ui->ComboBoxSpeech->findText(QStringLiteral("EN")));
        }
    }
    // The grid reopens for whatever display language is stored now.
    ShowLanguageGrid();
    ui->EditNewLanguage->clear();
}

// --- The language grid and the translation -------------------------------------------

bool PageSpeech::ownLanguage() const
{
    return isLanguageCode(m_gridLanguage) && !isBaseLanguage(m_gridLanguage);
}

void PageSpeech::ShowLanguageGrid()
{
    // m_gridLanguage is set before the grid opens. Opening resets the model, and fitGridColumns
    // reads ownLanguage at that moment, so the column widths match the new language.
    m_gridLanguage = context().username.Speech;
    const bool own = ownLanguage();
    m_grid.close();
    // The statement has a fourth column only for an added language, and dsLanguageDataChange reads
    // that column as column 3.
    m_grid.setStatement(SpeechLanguages::gridStatement(m_gridLanguage));
    // The titles are the codes: "DE_" shows as "DE".
    for (const QString &code : {QStringLiteral("DE"), QStringLiteral("EN"), m_gridLanguage})
        m_grid.setFieldTitle(code + QLatin1Char('_'), code);
    m_grid.open(context().database.readConnection());

    ui->EditEditSpeech->clear();
    // Only an added language's texts can be edited, and the save button stays off until there is
    // text.
    ui->EditEditSpeech->setEnabled(own);
    ui->CheckBoxNextDataRecord->setEnabled(own);
    ui->ButtonSaveTranslation->setEnabled(false);
    selectGridRow(0);
    // This is called directly as well, so the hint is cleared even when no row change is
    // signalled, as with an empty grid.
    dsLanguageDataChange();
}

void PageSpeech::fitGridColumns()
{
    // The tag is the key, never shown.
    ui->DBGridSpeech->setColumnHidden(0, true);
    // Every visible column gets the same width: 260 pixels for the three text columns of an added
    // language, 390 for the two of a base language.
    for (int column = 1; column < m_grid.columnCount(); ++column)
        ui->DBGridSpeech->setColumnWidth(column, ownLanguage() ? OwnColumnWidth : BaseColumnWidth);
}

void PageSpeech::selectGridRow(int row)
{
    // Rows out of range are ignored, and so is every row of an empty grid.
    if (row < 0 || row >= m_grid.rowCount())
        return;
    // The current index is set on column 1, because column 0 is hidden.
    const QModelIndex index = m_grid.index(row, 1);
    ui->DBGridSpeech->setCurrentIndex(index);
    ui->DBGridSpeech->scrollTo(index);
}

int PageSpeech::gridRowOfTag(int tag) const
{
    // The saved row is looked up by its tag, because the refresh may have moved it; the result is
    // -1 when the tag is gone.
    for (int row = 0; row < m_grid.rowCount(); ++row)
        if (m_grid.rawValue(row, 0).toInt() == tag)
            return row;
    return -1;
}

void PageSpeech::dsLanguageDataChange()
{
    ui->LabelDeleteSpeechHint->clear();
    const int row = ui->DBGridSpeech->currentIndex().row();
    if (!ownLanguage() || row < 0)
        return;
    // Column 3 holds the display language's text in an added language's statement.
    const QString text = m_grid.rawValue(row, 3).toString();
    ui->EditEditSpeech->setText(text);
    // The deletion prompt's own row shows how the prompt will read.
    if (text.contains(QStringLiteral("###"))) {
        // The hint is text 9000 with its "###" replaced by text 1090 in brackets, followed by a
        // space.
        QString hint = context().texts.text(9000);
        hint.replace(QStringLiteral("###"), QLatin1Char('[') + context().texts.text(1090) + QLatin1Char(']'));
        ui->LabelDeleteSpeechHint->setText(hint + QLatin1Char(' '));
    }
}

void PageSpeech::EditEditSpeechChange()
{
    ui->LabelEditLanguage->setStyleSheet(QString());
    // Saving needs an added language and text that is more than blanks.
    ui->ButtonSaveTranslation->setEnabled(ownLanguage() && !ui->EditEditSpeech->text().trimmed().isEmpty());
}

void PageSpeech::EditEditSpeechReturn()
{
    if (!ui->ButtonSaveTranslation->isEnabled())
        return;
    // The focus moves to the button so that its OK label stays until the focus leaves it.
    ui->ButtonSaveTranslation->setFocus();
    ButtonSaveTranslationClick();
}

void PageSpeech::ButtonSaveTranslationClick()
{
    const QString text = ui->EditEditSpeech->text().trimmed();
    const int row = ui->DBGridSpeech->currentIndex().row();
    // Blank text turns the label red; the next change of the text, or leaving the field, resets
    // the colour.
    if (text.isEmpty()) {
        ui->LabelEditLanguage->setStyleSheet(QStringLiteral("color: red;"));
        ui->EditEditSpeech->setFocus();
        return;
    }
    if (!ownLanguage() || row < 0)
        return;
    // The tag is read before the refresh, which may reset the grid and its current row.
    const int tag = m_grid.rawValue(row, 0).toInt();
    m_languages.saveTranslation(m_gridLanguage, tag, text);
    m_grid.refresh();
    ui->ButtonSaveTranslation->setText(context().texts.TEXT_OK);
    // Back on the saved text, or on to the next one, ready to be typed.
    const int saved = gridRowOfTag(tag);
    selectGridRow(saved);
    // For example, when row 4 of 10 is saved, row 5 is selected and its text is highlighted so
    // that typing replaces it; after the last row, the selection stays.
    if (ui->CheckBoxNextDataRecord->isChecked() && saved >= 0 && saved + 1 < m_grid.rowCount()) {
        selectGridRow(saved + 1);
        ui->EditEditSpeech->setFocus();
        ui->EditEditSpeech->selectAll();
    }
}

void PageSpeech::ButtonRefreshLanguageClick()
{
    // The display texts are read anew, and the grid as well when it is open.
    m_displayTexts.reload();
    if (m_grid.isOpen())
        m_grid.refresh();
}

// --- The text file --------------------------------------------------------------------

void PageSpeech::ButtonExportSpeechFileClick()
{
    // The display language is written out, English or German included, because exportFile checks
    // only the form of the code.
    const QString code = context().username.Speech;
    QString path = context().user.saveFileName(context().texts.text(2560),
        QDir::home().filePath(QStringLiteral("Translate-") + code + QStringLiteral(".txt")), TextFileFilter);
    if (path.isEmpty())
        return;
    // A name without a suffix gets ".txt": "fr" becomes "fr.txt", while "fr.txt" stays as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".txt");
    try {
        m_languages.exportFile(code, path);
    } catch (const std::runtime_error &e) {
        // When the file cannot be written, the status bar says so and the button keeps its label.
        context().shell.StatusAnzeige(3, exportFailedNotice(path, QString::fromUtf8(e.what()), [this](int tag) {
            return context().texts.text(tag);
        }));
        return;
    }
    ui->ButtonExportSpeechFile->setText(context().texts.TEXT_OK);
}

void PageSpeech::ButtonImportLanguageFileClick()
{
    const QString path = context().user.openFileName(context().texts.text(5220), QDir::homePath(), TextFileFilter);
    if (path.isEmpty())
        return;
    // The import may add a column, so the grid lets go of the table first.
    m_grid.close();
    const TextFileImport result = ImportTextFile(context(), m_languages, path);
    // The OK label appears only when the import added a language; the grid reopens in every case.
    if (result.added)
        ui->ButtonImportLanguageFile->setText(context().texts.TEXT_OK);
    ShowLanguageGrid();
}

} // namespace qv::language
