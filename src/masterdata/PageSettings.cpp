#include "masterdata/PageSettings.h"

#include "ui_PageSettings.h"

#include "core/HandlerErrors.h"
#include "masterdata/MasterData.h"
#include "masterdata/MasterDataStore.h"
#include "masterdata/ProductNames.h"

#include <QEvent>

namespace qv::masterdata {

PageSettings::PageSettings(const qv::pages::PageContext &context, MasterDataStore &masterData, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::PageSettings>()), m_masterData(masterData)
{
    ui->setupUi(this);
    m_pointLists = {ui->ComboBoxProduct1, ui->ComboBoxProduct2, ui->ComboBoxProduct3, ui->ComboBoxProduct4,
        ui->ComboBoxProduct5, ui->ComboBoxProduct6, ui->ComboBoxProduct7, ui->ComboBoxProduct8, ui->ComboBoxProduct9,
        ui->ComboBoxProduct10};
    m_pointButtons = {ui->ButtonSaveQuality1, ui->ButtonSaveQuality2, ui->ButtonSaveQuality3, ui->ButtonSaveQuality4,
        ui->ButtonSaveQuality5, ui->ButtonSaveQuality6, ui->ButtonSaveQuality7, ui->ButtonSaveQuality8,
        ui->ButtonSaveQuality9, ui->ButtonSaveQuality10};

    connect(ui->UpDownProduct, &qv::pages::UpDownArrows::stepped, this,
        qv::core::guarded(ui->UpDownProduct, this, &PageSettings::UpDownProductClick));
    // Only the user's choice counts as a selection, not the lists being
    // loaded.
    for (QComboBox *list : m_pointLists)
        connect(list, &QComboBox::activated, this,
            qv::core::guarded(list, [this, list] { ComboBoxProduct1Select(list); }));
    for (QPushButton *button : m_pointButtons) {
        connect(button, &QPushButton::clicked, this,
            qv::core::guarded(button, [this, button] { ButtonSaveQuality1Click(button); }));
        button->installEventFilter(this);
    }

    connect(ui->UpDownQualityNr, &qv::pages::UpDownArrows::stepped, this,
        qv::core::guarded(ui->UpDownQualityNr, this, &PageSettings::UpDownQualityNrClick));
    connect(ui->ButtonSaveQuality, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonSaveQuality, this, &PageSettings::ButtonSaveQualityClick));
    ui->ButtonSaveQuality->installEventFilter(this);
    connect(ui->EditQuality, &QLineEdit::textChanged, this, &PageSettings::showGroupMark);

    connect(ui->ComboBoxUserNumber, &QComboBox::activated, this,
        qv::core::guarded(ui->ComboBoxUserNumber, [this] { ComboBoxUserNumberSelect(); }));
    connect(ui->UpDownUserNumber, &qv::pages::UpDownArrows::stepped, this,
        qv::core::guarded(ui->UpDownUserNumber, this, &PageSettings::UpDownUserNumberClick));
    connect(ui->ButtonSaveUserName, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonSaveUserName, this, &PageSettings::ButtonSaveUserNameClick));
    ui->ButtonSaveUserName->installEventFilter(this);
}

PageSettings::~PageSettings() = default;

bool PageSettings::eventFilter(QObject *watched, QEvent *event)
{
    // A save button shows OK after its save until the focus leaves it.
    if (event->type() == QEvent::FocusOut) {
        if (auto *button = qobject_cast<QPushButton *>(watched))
            button->setText(context().texts.TEXT_SAVE);
    }
    return QWidget::eventFilter(watched, event);
}

void PageSettings::TabSheetSettingsShow()
{
    // The point lists are filled and loaded once per run; later showings keep
    // what they show.
    if (ui->ComboBoxProduct1->count() == 0) {
        const QStringList numbers = PointProductNumbers();
        for (QComboBox *list : m_pointLists) {
            list->addItems(numbers);
            list->setCurrentIndex(-1);
        }
        ShowPointQualities(ui->LabelVRKAdresse->text());
    }
    FillUserNumberList();
}

// --- Products at the points ----------------------------------------------------

void PageSettings::ShowPointQualities(const QString &address)
{
    const auto products = m_masterData.pointProducts(address);
    // A point without a row, or with a product the list does not offer, shows
    // no selection rather than what the previous controller had there.
    for (int i = 0; i < PointsPerController; ++i)
        m_pointLists[i]->setCurrentIndex(products[i].isEmpty() ? -1 : m_pointLists[i]->findText(products[i]));
    // The product-name box follows point 1; without a product there it keeps
    // its number, so that it always names a product.
    if (ui->ComboBoxProduct1->currentIndex() >= 0)
        showProductName(ui->ComboBoxProduct1->currentText());
}

void PageSettings::UpDownProductClick(bool next)
{
    for (QPushButton *button : m_pointButtons)
        button->setText(context().texts.TEXT_SAVE);
    ui->LabelVRKAdresse->setText(SteppedAddress(ui->LabelVRKAdresse->text(), next ? Step::Next : Step::Previous));
    ui->LabelVRKAdresse->repaint();
    ShowPointQualities(ui->LabelVRKAdresse->text());
}

void PageSettings::ComboBoxProduct1Select(QComboBox *list)
{
    showProductName(list->currentText());
}

void PageSettings::ButtonSaveQuality1Click(QPushButton *button)
{
    const int point = button->toolTip().toInt();
    if (point < 1 || point > PointsPerController)
        return;
    const QComboBox *list = m_pointLists[point - 1];
    // A list without a selection has nothing to save; saving its empty text
    // would disconnect the point's product.
    if (list->currentIndex() < 0)
        return;
    m_masterData.savePointProduct(ui->LabelVRKAdresse->text(), point, list->currentText());
    button->setText(context().texts.TEXT_OK);
}

// --- Product names ---------------------------------------------------------------

void PageSettings::showProductName(const QString &product)
{
    ui->LabelQualityNr->setText(product);
    // The name as stored is what is edited and saved; the group mark the
    // other pages append stands beside the field, never in it (the field
    // holds 12 characters, and a save would keep the cut mark).
    ui->EditQuality->setText(m_masterData.storedProductName(product));
    showGroupMark();
}

void PageSettings::showGroupMark()
{
    ui->LabelQualityGroup->setText(IsGroupName(ui->EditQuality->text()) ? QStringLiteral("(Group)") : QString());
}

void PageSettings::UpDownQualityNrClick(bool next)
{
    ui->ButtonSaveQuality->setText(context().texts.TEXT_SAVE);
    showProductName(SteppedProductNumber(ui->LabelQualityNr->text(), next ? Step::Next : Step::Previous));
}

void PageSettings::ButtonSaveQualityClick()
{
    if (!m_masterData.saveProductName(ui->LabelQualityNr->text(), ui->EditQuality->text())) {
        ui->EditQuality->setFocus();
        return;
    }
    ui->ButtonSaveQuality->setText(context().texts.TEXT_OK);
}

// --- Operator names --------------------------------------------------------------

void PageSettings::showOperator(const QString &number)
{
    ui->LabelUserNo->setText(number);
    ui->LabelUserNo->repaint();
    ui->EditUserName->setText(m_masterData.operatorName(number.toInt()));
}

void PageSettings::FillUserNumberList()
{
    QComboBox *list = ui->ComboBoxUserNumber;
    const QString shown = list->currentText();
    list->clear();
    list->addItems(m_masterData.operatorsWithDispensings());
    list->setCurrentIndex(shown.isEmpty() ? (list->count() > 0 ? 0 : -1) : list->findText(shown));
    // The number and the name field always belong to the same operator: with
    // no operator selected the number stays and the field is emptied.
    if (list->currentIndex() >= 0)
        showOperator(list->currentText());
    else
        ui->EditUserName->clear();
}

void PageSettings::UpDownUserNumberClick(bool next)
{
    ui->ButtonSaveUserName->setText(context().texts.TEXT_SAVE);
    showOperator(SteppedOperatorNumber(ui->LabelUserNo->text(), next ? Step::Next : Step::Previous));
}

void PageSettings::ComboBoxUserNumberSelect()
{
    showOperator(ui->ComboBoxUserNumber->currentText());
}

void PageSettings::ButtonSaveUserNameClick()
{
    if (!m_masterData.saveOperatorName(ui->LabelUserNo->text().toInt(), ui->EditUserName->text())) {
        ui->EditUserName->setFocus();
        return;
    }
    ui->ButtonSaveUserName->setText(context().texts.TEXT_OK);
}

} // namespace qv::masterdata
