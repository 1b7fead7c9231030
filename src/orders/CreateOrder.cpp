#include "orders/CreateOrder.h"

#include "orders/OrderEntry.h"
#include "orders/OrderStore.h"

namespace qv::orders {

CreatedOrder CreateOrder(qv::db::DispensingTable &orders, const OrderInput &input)
{
    CreatedOrder order;
    order.orderNumber = NormalizeOrderNumber(input.orderNumber);
    if (order.orderNumber.isEmpty()) {
        order.outcome = CreatedOrder::Outcome::NoNumber;
        return order;
    }
    if (order.orderNumber.size() > OrderNumberLength) {
        order.outcome = CreatedOrder::Outcome::NumberTooLong;
        return order;
    }
    if (input.withPreset) {
        // The page corrects the field and shows the result before it gets
        // here; a caller without a window gets a refusal, never a quantity
        // other than the one it passed.
        const PresetCheck preset = CheckPreset(input.preset, input.minPreset, input.maxPreset, input.locale);
        switch (preset.problem) {
        case PresetProblem::NotANumber:
            order.outcome = CreatedOrder::Outcome::PresetNotANumber;
            return order;
        case PresetProblem::BelowMinimum:
            order.outcome = CreatedOrder::Outcome::PresetBelowMinimum;
            return order;
        case PresetProblem::AboveMaximum:
            order.outcome = CreatedOrder::Outcome::PresetAboveMaximum;
            return order;
        case PresetProblem::None:
            break;
        }
        order.entered = preset.value;
        order.litres = LitresFromEntered(order.entered, input.unitFactor);
    }
    // A position typed into but not left yet is padded all the same, so the
    // telegram keeps its layout.
    order.position = PositionFieldText(input.position);
    const QString additional = input.withAdditional ? input.additional.trimmed() : QString();

    // With the product option on, an order must name a product; with no
    // product at any dispensing point there is none to name.
    if (input.withQuality && input.quality.size() != 3) {
        order.outcome = CreatedOrder::Outcome::NoProduct;
        return order;
    }
    if (orders.isOrderOpen(order.orderNumber, order.position)) {
        order.outcome = CreatedOrder::Outcome::AlreadyOpen;
        return order;
    }

    order.quality = input.withQuality ? input.quality : QStringLiteral("000");

    NewOrder row;
    row.orderNumber = order.orderNumber;
    row.position = order.position;
    row.quality = order.quality;
    row.additional = additional;
    row.soll = order.litres;
    row.created = input.created;
    order.key = orders.insertOrder(row);
    order.outcome = CreatedOrder::Outcome::Created;

    order.labelNumber = order.orderNumber;
    if (input.devicePortOpen) {
        OrderTextFields fields;
        fields.orderNumber = order.orderNumber;
        fields.blanks = input.blanks;
        fields.quality = order.quality;
        fields.litres = order.litres;
        fields.gateway = input.gateway;
        fields.position = order.position;
        fields.additional = additional;
        order.orderText = BuildOrderText(fields);
        order.labelNumber = PaddedOrderNumber(order.orderNumber, input.blanks);
    }
    return order;
}

} // namespace qv::orders
