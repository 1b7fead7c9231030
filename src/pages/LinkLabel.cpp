/*
 * Makes a QLabel act as a link by watching its events: the object is parented to the label, sets a
 * hand cursor and filters the label's events. Entering and leaving toggle bold. A left release
 * inside the label asks the target callback for an address and hands any non-empty one to
 * QDesktopServices.
 */
#include "pages/LinkLabel.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace qv::pages {

LinkLabel::LinkLabel(QLabel *label, Kind kind, std::function<QUrl()> target)
    : QObject(label), m_label(label), m_kind(kind), m_target(std::move(target))
{
    // A click opens; it selects nothing.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(this);
    // Sets the resting font at once, so a web link is underlined before the pointer ever enters.
    setHovered(false);
}

LinkLabel *LinkLabel::install(QLabel *label, Kind kind, std::function<QUrl()> target)
{
    return new LinkLabel(label, kind, std::move(target));
}

QUrl LinkLabel::mailUrl(const QString &address, const QString &subject)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    // The subject is percent-encoded first, so an & or = in it stays part of Subject instead of
    // starting another query item.
    url.setQuery(
        QStringLiteral("Subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject)) + QStringLiteral("&Body="),
        QUrl::StrictMode);
    return url;
}

void LinkLabel::setHovered(bool hovered)
{
    QFont font = m_label->font();
    font.setBold(hovered);
    // Underline depends only on the kind, so hovering a folder link changes nothing but bold.
    font.setUnderline(m_kind == Kind::Web);
    m_label->setFont(font);
}

bool LinkLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_label) {
        switch (event->type()) {
        case QEvent::Enter:
            setHovered(true);
            break;
        case QEvent::Leave:
            setHovered(false);
            break;
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // The release must fall inside the label: a press dragged off before release opens
            // nothing.
            if (mouse->button() == Qt::LeftButton && m_label->rect().contains(mouse->position().toPoint())) {
                const QUrl url = m_target();
                if (!url.isEmpty())
                    QDesktopServices::openUrl(url);
                // The click is consumed even when the target gives an empty address.
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qv::pages
