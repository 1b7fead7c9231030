#pragma once

#include "orders/BarcodeLabel.h"

#include <QWidget>

namespace qv::orders {

// A small picture of a label as the printer would print it: the Code 128
// barcode drawn with libzint and the three text lines under it, so the office
// sees what a label holds before a printer is attached.
class LabelPreview : public QWidget {
    Q_OBJECT
public:
    explicit LabelPreview(QWidget *parent = nullptr);

    void setLabel(const OrderLabel &label);
    void clear();
    const OrderLabel &label() const { return m_label; }
    // Whether the barcode could be encoded (false for an empty label).
    bool hasBarcode() const { return !m_bars.isEmpty(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OrderLabel m_label;
    // The bars in the symbol's own units (x, width), and its total width.
    QVector<QPair<double, double>> m_bars;
    double m_symbolWidth = 0;
};

} // namespace qv::orders
