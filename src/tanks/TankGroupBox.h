#pragma once

#include "pages/FollowedMoment.h"
#include "pages/PageContext.h"
#include "tanks/TankStock.h"

#include <QDateTime>
#include <QHash>
#include <QList>

#include <memory>
#include <optional>

class QLabel;
class QTimer;

namespace Ui {
class TankGroupBox;
}

namespace qv::tanks {

class TankStore;

// The tank group of the overview tab: one product's computed tank level with
// its gauge, the refills, the capacity of a new tank and the warning level.
// Saving and deleting are for the administrator.
class TankGroupBox : public qv::pages::Page {
    Q_OBJECT
public:
    TankGroupBox(const qv::pages::PageContext &context, TankStore &tanks, QWidget *parent = nullptr);
    ~TankGroupBox() override;

    // The products of the drop-down list anew; the label shows the one
    // selected.
    void FillTankQualityList();
    // Fills the group for a product number.
    void ShowTankData(const QString &quality);
    // The shown tank anew after a dispensing: the level follows, while a
    // refill being typed and the capacity entered for a new tank stay.
    void refreshShownTank();
    // The product shown; empty until the tab is first shown.
    QString shownQuality() const;
    void setAdminMode(bool loggedIn);
    // The refill's date and time show the present again, unless the user
    // has set them since the last booking; the tab calls it when shown, and
    // while the group is shown it runs every second.
    void followClock();
    // The unit's name beside the fields, and the tank shown anew in it.
    void displayUnitChanged();
    void placeTexts() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void connectHandlers();
    void ComboBoxTankQualitySelect(int index);
    void UpDownTankQualityClick(bool next);
    void EditTankZugangEnter();
    void EditTankZugangChange();
    void ButtonSaveTankdataClick();
    void ButtonDeleteTankClick();
    void EditTankWarnLevelExit();
    void ButtonTankCapacityClick();
    // The capacity dialog: what was typed (nullopt: cancelled) and the
    // capacity when it is accepted.
    struct TypedCapacity {
        std::optional<QString> typed;
        std::optional<double> capacity;
        TankInputError error = TankInputError::None;
    };
    TypedCapacity askCapacity();
    // "Tank capacity in ltr"
    QString capacityPrompt() const;
    void AskTankCapacity();
    void PreviewFirstTankFilling();
    void clearValues();
    QList<QLabel *> quantityCaptions() const;
    void showUnitInCaptions();
    void placeRows();
    QDateTime refillTime() const;
    QString quantityText(double value) const;
    // The quantity with the unit's name after it.
    QString quantityWithUnit(double value) const;
    // Why the tank's field captioned `caption` does not take `typed`, in
    // the display language; outOfRangeTag words the range of that field.
    void refuseInput(const QString &caption, const QString &typed, TankInputError error, int outOfRangeTag);
    // Asks before a booking that takes the tank below zero or above its
    // capacity; true when it is to be booked.
    bool confirmBooking(const BookingCheck &check);
    QString momentText(const QDateTime &moment) const;

    std::unique_ptr<Ui::TankGroupBox> ui;
    TankStore &m_tanks;
    bool m_admin = false;
    // While the capacity dialog is open: the focus coming back to the refill
    // field must not ask again.
    bool m_askingCapacity = false;
    QString m_shownWarnLevel;
    // The quantity captions in the language, and as shown with the unit.
    QHash<QLabel *, QString> m_captions;
    QHash<QLabel *, QString> m_shownCaptions;
    qv::pages::FollowedMoment *m_refillMoment = nullptr;
    QTimer *m_clockTimer = nullptr;
};

} // namespace qv::tanks
