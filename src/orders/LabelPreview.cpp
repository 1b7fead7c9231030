#include "orders/LabelPreview.h"

#include <QPainter>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace qv::orders {

namespace {
constexpr int Margin = 10;
// The bars take the upper part of the label, the three text lines the rest,
// roughly as the printer lays them out (bars 100 dots high from y 25, text
// from y 140).
constexpr double BarShare = 0.55;

struct SymbolDeleter {
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};
} // namespace

LabelPreview::LabelPreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LabelPreview"));
}

QSize LabelPreview::sizeHint() const
{
    return {300, 150};
}

void LabelPreview::clear()
{
    m_label = OrderLabel();
    m_bars.clear();
    m_symbolWidth = 0;
    update();
}

void LabelPreview::setLabel(const OrderLabel &label)
{
    m_label = label;
    m_bars.clear();
    m_symbolWidth = 0;

    // Encoded once here, not on every paint: the bars are kept in the
    // symbol's own units and only scaled when drawn.
    const QByteArray data = label.barcodeData.toLatin1();
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(data.isEmpty() ? nullptr : ZBarcode_Create());
    if (symbol) {
        symbol->symbology = BARCODE_CODE128;
        symbol->input_mode = DATA_MODE;
        // The text lines under the bars say what a person needs; zint's own
        // line of digits would only repeat the barcode data.
        symbol->show_hrt = 0;
        const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
        if (ZBarcode_Encode(symbol.get(), bytes, int(data.size())) < ZINT_ERROR
            && ZBarcode_Buffer_Vector(symbol.get(), 0) < ZINT_ERROR && symbol->vector) {
            double left = HUGE_VAL;
            double right = -HUGE_VAL;
            for (const zint_vector_rect *rect = symbol->vector->rectangles; rect; rect = rect->next) {
                if (rect->colour != -1 || rect->width <= 0)
                    continue;
                m_bars.append({rect->x, rect->width});
                left = std::min(left, double(rect->x));
                right = std::max(right, double(rect->x + rect->width));
            }
            // Kept in modules (the narrowest bar is one), so the painter can
            // give each module whole pixels. Quiet zones and whitespace are
            // the label's margin, not zint's.
            double module = HUGE_VAL;
            for (const auto &bar : std::as_const(m_bars))
                module = std::min(module, bar.second);
            for (auto &bar : m_bars)
                bar = {(bar.first - left) / module, bar.second / module};
            if (!m_bars.isEmpty())
                m_symbolWidth = (right - left) / module;
        }
    }
    update();
}

void LabelPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(frame, Qt::white);
    painter.setPen(QPen(Qt::gray, 1));
    painter.drawRect(frame);

    const QRect inner = rect().adjusted(Margin, Margin, -Margin, -Margin);
    if (inner.width() <= 0 || inner.height() <= 0)
        return;
    const int barHeight = int(inner.height() * BarShare);

    if (!m_bars.isEmpty() && m_symbolWidth > 0) {
        // Whole pixels per module where the width allows it, so the bars stay
        // crisp; a narrow widget squeezes them instead of cutting them off.
        double scale = inner.width() / m_symbolWidth;
        if (scale >= 1)
            scale = std::floor(scale);
        const double left = inner.left() + (inner.width() - m_symbolWidth * scale) / 2;
        painter.setRenderHint(QPainter::Antialiasing, scale < 1);
        for (const auto &bar : std::as_const(m_bars))
            painter.fillRect(QRectF(left + bar.first * scale, inner.top(), bar.second * scale, barHeight), Qt::black);
    }

    if (m_label.textLines.isEmpty())
        return;
    QFont font = painter.font();
    font.setPointSizeF(std::max(6.0, font.pointSizeF() * 0.8));
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font);
    int y = inner.top() + barHeight + 4 + metrics.ascent();
    for (const QString &line : std::as_const(m_label.textLines)) {
        if (y > inner.bottom())
            break;
        painter.drawText(inner.left(), y, metrics.elidedText(line, Qt::ElideRight, inner.width()));
        y += metrics.lineSpacing();
    }
}

} // namespace qv::orders
