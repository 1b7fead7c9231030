#include "language/PageSpeech.h"

#include "ui_PageSpeech.h"

#include "core/HandlerErrors.h"
#include "db/TDatenmodul.h"
#include "db/TUsername.h"
#include "language/SpeechTable.h"
#include "masterdata/WorkstationOptions.h"

#include <QSignalBlocker>

namespace qv::language {

PageSpeech::PageSpeech(const qv::pages::PageContext &context, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::PageSpeech>())
{
    ui->setupUi(this);
    connect(ui->ComboBoxSpeech, &QComboBox::activated, this,
        qv::core::guarded(ui->ComboBoxSpeech, this, &PageSpeech::ComboBoxSpeechSelect));
}

PageSpeech::~PageSpeech() = default;

void PageSpeech::fillLanguages(const QStringList &languageColumns)
{
    QStringList codes;
    for (const QString &column : languageColumns)
        codes << SpeechTable::codeOfColumn(column);
    codes.sort();
    const QSignalBlocker block(ui->ComboBoxSpeech);
    ui->ComboBoxSpeech->clear();
    ui->ComboBoxSpeech->addItems(codes);
    ui->ComboBoxSpeech->setCurrentIndex(-1);
}

void PageSpeech::ComboBoxSpeechSelect(int index)
{
    if (index < 0)
        return;
    context().options.storeSpeech(ui->ComboBoxSpeech->itemText(index));
    emit displayLanguageChosen();
}

void PageSpeech::TabSheetSpeechShow()
{
    const QSignalBlocker block(ui->ComboBoxSpeech);
    ui->ComboBoxSpeech->setCurrentIndex(ui->ComboBoxSpeech->findText(context().username.Speech));
}

void PageSpeech::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    TabSheetSpeechShow();
}

} // namespace qv::language
