// The database tab's import of a language's text file: the file chosen or
// typed, and the import itself, which the text table's languages run.

#include "maintenance/PageDataBase.h"

#include "ui_PageDataBase.h"

#include "core/HandlerErrors.h"
#include "language/ImportTextFile.h"
#include "language/SpeechTable.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>

namespace qv::maintenance {

void PageDataBase::connectTextFileImport()
{
    connect(ui->EditImportSpeechFilename, &QLineEdit::textChanged, this, &PageDataBase::EditImportSpeechFilenameChange);
    connect(
        ui->ButtonSelectSpeechFilename, &QPushButton::clicked, this, &PageDataBase::ButtonSelectSpeechFilenameClick);
    connect(ui->ButtonImportSpeechFile, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonImportSpeechFile, this, &PageDataBase::ButtonImportSpeechFileClick));
    ui->ButtonImportSpeechFile->installEventFilter(this);
}

bool PageDataBase::eventFilter(QObject *watched, QEvent *event)
{
    // The import button says it added a language until the focus leaves it.
    if (watched == ui->ButtonImportSpeechFile && event->type() == QEvent::FocusOut)
        ui->ButtonImportSpeechFile->setText(context().texts.text(5230));
    return QWidget::eventFilter(watched, event);
}

void PageDataBase::ButtonSelectSpeechFilenameClick()
{
    const QString file
        = context().user.openFileName(context().texts.text(5220), QString(), QStringLiteral("Text file (*.txt)"));
    if (!file.isEmpty())
        ui->EditImportSpeechFilename->setText(QDir::toNativeSeparators(file));
}

void PageDataBase::EditImportSpeechFilenameChange()
{
    ui->ButtonImportSpeechFile->setEnabled(QFileInfo::exists(ui->EditImportSpeechFilename->text()));
}

void PageDataBase::ButtonImportSpeechFileClick()
{
    const qv::language::TextFileImport result
        = qv::language::ImportTextFile(context(), m_languages, ui->EditImportSpeechFilename->text());
    if (result.added)
        ui->ButtonImportSpeechFile->setText(context().texts.TEXT_OK);
}

} // namespace qv::maintenance
