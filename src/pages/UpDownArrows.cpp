/*
 * Builds two expanding tool buttons side by side, with no margins and a one-pixel gap. Their
 * clicks become a single stepped signal whose flag says which arrow fired.
 */
#include "pages/UpDownArrows.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace qv::pages {

UpDownArrows::UpDownArrows(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    const auto arrow = [this, layout](Qt::ArrowType type, const char *name) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setArrowType(type);
        // A held arrow keeps emitting clicked, so stepped fires again for each repeat.
        button->setAutoRepeat(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
        return button;
    };
    m_previous = arrow(Qt::LeftArrow, "previous");
    m_next = arrow(Qt::RightArrow, "next");
    connect(m_previous, &QToolButton::clicked, this, [this] { emit stepped(false); });
    connect(m_next, &QToolButton::clicked, this, [this] { emit stepped(true); });
}

} // namespace qv::pages
