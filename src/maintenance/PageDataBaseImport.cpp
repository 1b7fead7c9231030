// The database tab's import of the previous generation's database: the
// file, the five kinds with their counters, and the import on a worker with
// an attachment of its own, so the window and the line go on meanwhile.

#include "maintenance/PageDataBase.h"

#include "ui_PageDataBase.h"

#include "core/UserInteraction.h"
#include "db/BackgroundWork.h"
#include "db/DispensingTable.h"
#include "db/FbError.h"
#include "db/TDatenmodul.h"
#include "maintenance/Gen5Conflicts.h"
#include "maintenance/Gen5Import.h"

#include <QDir>
#include <QFileInfo>

namespace qv::maintenance {

namespace {

struct KindBox {
    Gen5Kind kind;
    QCheckBox *box;
    int tag;
};

} // namespace

static QList<KindBox> kindBoxes(Ui::PageDataBase &ui)
{
    return {{Gen5Kind::DispensingData, ui.CheckBoxImportDIspensingData, 3040},
        {Gen5Kind::UserNames, ui.CheckBoxImportUsername, 7070},
        {Gen5Kind::QualityNames, ui.CheckBoxImportQualityName, 2750},
        {Gen5Kind::QualityAssignment, ui.CheckBoxImportQualityAssignment, 5250},
        {Gen5Kind::TankData, ui.CheckBoxImportTankLevel, 2640}};
}

void PageDataBase::connectImport()
{
    m_importer = new qv::db::BackgroundWork(this);
    connect(m_importer, &qv::db::BackgroundWork::reported, this,
        [this](const QVariant &progress) { showImportProgress(progress.value<Gen5Progress>()); });
    connect(ui->EditImportDirectory, &QLineEdit::textChanged, this, &PageDataBase::EditImportDirectoryChange);
    connect(ui->ButtonSelectImportDir, &QPushButton::clicked, this, &PageDataBase::ButtonSelectImportDirClick);
    connect(ui->ButtonImportQuorvane5Data, &QPushButton::clicked, this, &PageDataBase::ButtonImportQuorvane5DataClick);
}

QString PageDataBase::kindCaption(Gen5Kind kind) const
{
    for (const KindBox &k : kindBoxes(*ui))
        if (k.kind == kind)
            return context().texts.text(k.tag);
    return {};
}

void PageDataBase::ButtonSelectImportDirClick()
{
    // The previous generation kept its data beside ours: "Quorvane 5"
    // where we have "Quorvane 6".
    QString start;
    if (QFileInfo(m_programDataDirectory).isDir()) {
        start = m_programDataDirectory;
        const int six = start.indexOf(QLatin1Char('6'));
        if (six >= 0)
            start[six] = QLatin1Char('5');
        start += QStringLiteral("database/");
    }
    const QString file
        = context().user.openFileName(context().texts.text(5240), start, QStringLiteral("Database file (*.db)"));
    if (!file.isEmpty())
        ui->EditImportDirectory->setText(file);
}

void PageDataBase::ResetImportControls()
{
    ui->ButtonImportQuorvane5Data->setEnabled(false);
    ui->LabelImportStatus->clear();
    for (const KindBox &k : kindBoxes(*ui)) {
        k.box->setVisible(false);
        k.box->setText(context().texts.text(k.tag));
    }
}

void PageDataBase::EditImportDirectoryChange()
{
    if (m_importer->busy())
        return;
    ResetImportControls();
    const QString path = ui->EditImportDirectory->text();
    if (QFileInfo(path).isFile())
        OpenImportDatabase(path);
}

void PageDataBase::OpenImportDatabase(const QString &path)
{
    ResetImportControls();
    if (!QFileInfo(path).isFile())
        return;
    for (const KindBox &k : kindBoxes(*ui)) {
        k.box->setChecked(true);
        k.box->setVisible(true);
    }
    // A file the import cannot use is said beside the field, not in a
    // dialog: the field changes with every key typed.
    try {
        CheckGen5Database(path);
        ui->ButtonImportQuorvane5Data->setEnabled(true);
    } catch (const std::exception &e) {
        ui->LabelImportStatus->setText(context().texts.text(ImportUnusableTag).arg(QString::fromUtf8(e.what())));
    }
}

void PageDataBase::ButtonImportQuorvane5DataClick()
{
    if (m_importer->busy())
        return;
    const QString path = ui->EditImportDirectory->text();
    QList<Gen5Kind> kinds;
    for (const KindBox &k : kindBoxes(*ui))
        if (k.box->isChecked())
            kinds << k.kind;
    if (kinds.isEmpty())
        return;

    // What was changed in this database since its delivery (named
    // operators and products, points given another product, a tank level
    // set after the file's) is overwritten only when the user says so; the
    // few master rows are read here at once, the dispensing data are not
    // looked at.
    QList<Gen5Kind> replace;
    try {
        const QList<Gen5Conflict> conflicts = FindGen5Conflicts(path, context().database.readConnection(), kinds);
        if (!conflicts.isEmpty()) {
            const core::TextLookup text = [this](int tag) { return context().texts.text(tag); };
            if (context().user.questionAboutList(
                    text(5240), text(Gen5ReplaceQuestionTag).arg(conflicts.size()), Gen5ConflictList(conflicts, text)))
                replace = Gen5ConflictKinds(conflicts);
        }
    } catch (const std::exception &e) {
        ui->LabelImportStatus->setText(context().texts.text(ImportUnusableTag).arg(qv::db::ErrorText(e)));
        return;
    }

    ui->ButtonImportQuorvane5Data->setEnabled(false);
    ui->EditImportDirectory->setEnabled(false);
    ui->ButtonSelectImportDir->setEnabled(false);
    for (const KindBox &k : kindBoxes(*ui))
        k.box->setEnabled(false);
    context().shell.DebugAnzeigeLog(QStringLiteral("import from ") + path, true);

    // The counters come from the worker at most every 50 ms and are shown
    // as they come (connected above). The page waits for the worker when it
    // goes.
    m_importer->start(
        context().database.params(), ImportGen5, Gen5ImportRequest{path, kinds, replace},
        [this, kinds](Gen5ImportResult result) { importEnded(result, kinds.contains(Gen5Kind::DispensingData)); },
        [this, kinds](const QString &why) {
            Gen5ImportResult result;
            result.complete = false;
            result.error = why;
            importEnded(result, kinds.contains(Gen5Kind::DispensingData));
        });
}

bool PageDataBase::importing() const
{
    return m_importer->busy();
}

void PageDataBase::showImportProgress(const Gen5Progress &p)
{
    const QString text = Gen5ProgressText(kindCaption(p.kind), p.kind, p.counters);
    if (p.kindEnded) {
        // Each result stays beside its box.
        for (const KindBox &k : kindBoxes(*ui))
            if (k.kind == p.kind)
                k.box->setText(text);
    } else {
        ui->LabelImportStatus->setText(text);
    }
}

void PageDataBase::importEnded(const Gen5ImportResult &result, bool dispensingData)
{
    ui->LabelImportStatus->clear();
    ui->EditImportDirectory->setEnabled(true);
    ui->ButtonSelectImportDir->setEnabled(true);
    ui->ButtonImportQuorvane5Data->setEnabled(true);
    for (const KindBox &k : kindBoxes(*ui))
        k.box->setEnabled(true);
    // A kind without its end report (an empty table ends at once) still
    // shows its counters beside its box.
    for (const auto &[kind, counters] : result.done)
        showImportProgress({kind, counters, true});
    if (dispensingData)
        context().dispensings.announceImport();

    const QString caption = context().texts.text(5240);
    QStringList told;
    if (!result.complete) {
        const QString kind = result.failedKind ? kindCaption(*result.failedKind) : QString();
        told << context().texts.text(ImportStoppedTag).arg(kind).arg(result.failedRow).arg(result.error);
        context().shell.WriteErrorLog(
            QStringLiteral("Import from %1 stopped at %2, row %3: %4")
                .arg(ui->EditImportDirectory->text(), result.failedKind ? Gen5KindName(*result.failedKind) : QString())
                .arg(result.failedRow)
                .arg(result.error));
    }
    if (result.unreadable > 0)
        told << context()
                    .texts.text(Gen5UnreadableRowsTag)
                    .arg(result.unreadable)
                    .arg(result.unreadableRows.join(QStringLiteral("; ")));
    // Kept on the user's answer: said, so the counters beside the boxes
    // (which count a kept row as done) are not taken for written rows.
    const QString kept = result.kept() > 0 ? context().texts.text(Gen5KeptTag).arg(result.kept()) : QString();
    if (!told.isEmpty()) {
        if (!kept.isEmpty())
            told << kept;
        context().user.warning(caption, told.join(QStringLiteral("\n\n")));
    } else {
        const QString done = context().texts.text(ImportDoneTag);
        context().shell.StatusAnzeige(3, kept.isEmpty() ? done : done + QLatin1Char(' ') + kept);
    }
    emit importFinished();
}

} // namespace qv::maintenance
