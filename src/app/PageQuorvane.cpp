/*
 * Builds the title page: it draws its logo in code, handles the administrator login and the
 * date-bound service code that offers a password reset, and shows the web and mail links read from
 * settings.ini. It never changes the admin state itself. The login button, Return in the field and
 * the reset all emit adminStateRequested, and the window answers through setAdminMode, which
 * m_loggedIn and the button text follow. An event filter on the logo and the password field turns
 * a double-click on the logo into the debug monitor request. It also keeps the wrong-password
 * label under the field when the field moves or resizes, and any edit of the field hides that
 * label again.
 */
#include "app/PageQuorvane.h"

#include "ui_PageQuorvane.h"

#include "app/AdminPasswords.h"
#include "app/ServiceCode.h"
#include "core/Clock.h"
#include "core/HandlerErrors.h"
#include "db/TUsername.h"
#include "language/SpeechTable.h"
#include "maintenance/UpdateCheck.h"
#include "pages/LinkLabel.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace qv::app {

namespace {

// The company picture: a drop of oil in the accent colour.
QPixmap companyPicture(const QSize &size)
{
    // Every measure scales with the target size: h is 80% of the height, the drop's width is 62%
    // of h, and its tip sits 8% down, centred. For a 100×100 label that gives h 80, width 49.6 and
    // the tip at (50, 8).
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green(188, 207, 19);
    const qreal h = size.height() * 0.8;
    const qreal w = h * 0.62;
    const QPointF top(size.width() / 2.0, size.height() * 0.08);
    QPainterPath drop;
    drop.moveTo(top);
    // The right side runs from the tip down to the widest point at 0.68 h. The arc, from 0 to -180
    // degrees, runs clockwise through the bottom of the ellipse centred there. The left side then
    // mirrors back up to the tip.
    drop.cubicTo(top + QPointF(w * 0.15, h * 0.25), top + QPointF(w * 0.5, h * 0.45), top + QPointF(w * 0.5, h * 0.68));
    drop.arcTo(QRectF(top.x() - w / 2, top.y() + h * 0.36, w, h * 0.64), 0, -180);
    drop.cubicTo(top + QPointF(-w * 0.5, h * 0.45), top + QPointF(-w * 0.15, h * 0.25), top);
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawPath(drop);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(int(h * 0.22));
    p.setFont(f);
    // The text box spans the drop's width from 0.45 h to 0.85 h below the tip, inside the round
    // part.
    p.drawText(QRectF(top.x() - w / 2, top.y() + h * 0.45, w, h * 0.4), Qt::AlignCenter, QStringLiteral("Q6"));
    return pm;
}

} // namespace

PageQuorvane::PageQuorvane(const qv::pages::PageContext &context, AdminPasswords &passwords, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::PageQuorvane>()), m_passwords(passwords)
{
    ui->setupUi(this);
    // The picture is drawn once, at the label's size as it stands right after setupUi.
    ui->ImageCompany->setPixmap(companyPicture(ui->ImageCompany->size()));
    ui->ImageCompany->installEventFilter(this);
    // Notices that only appear when needed.
    ui->LabelNoDatabase->setVisible(false);
    ui->LabelDebugAnzeige->setVisible(false);
    // A failed login says so beside the field, until the field changes.
    m_wrongPassword = new QLabel(this);
    m_wrongPassword->setObjectName(QStringLiteral("LabelWrongPassword"));
    m_wrongPassword->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
    m_wrongPassword->setVisible(false);
    // Moves and resizes of the field re-place the notice through eventFilter.
    ui->EditAdminPasswort->installEventFilter(this);
    connect(ui->ButtonAdminLogin, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonAdminLogin, this, &PageQuorvane::ButtonAdminLoginClick));
    connect(ui->EditAdminPasswort, &QLineEdit::textChanged, this,
        qv::core::guarded(ui->EditAdminPasswort, this, &PageQuorvane::EditAdminPasswortChange));
    connect(ui->EditAdminPasswort, &QLineEdit::returnPressed, this,
        qv::core::guarded(ui->EditAdminPasswort, this, &PageQuorvane::ButtonAdminLoginClick));
    connect(ui->BitBtnPDF, &QPushButton::clicked, this, &PageQuorvane::helpRequested);
    connect(ui->ButtonResetPasswort, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonResetPasswort, this, &PageQuorvane::ButtonResetPasswortClick));

    // Our home page in the browser; a mail to the service, its subject the
    // window's caption.
    using qv::pages::LinkLabel;
    const auto addresses = qv::maintenance::UpdateAddresses::read(context.shell.SettingsIniFile());
    ui->LabelUrl->setText(addresses.web);
    ui->LabelMailto->setText(addresses.mail);
    // The lambdas build the URL at click time, so the mail subject uses the window title as it is
    // when the link is clicked.
    LinkLabel::install(ui->LabelUrl, LinkLabel::Kind::Web, [web = addresses.web] { return QUrl(web); });
    LinkLabel::install(ui->LabelMailto, LinkLabel::Kind::Web,
        [this, mail = addresses.mail] { return LinkLabel::mailUrl(mail, window()->windowTitle()); });
}

PageQuorvane::~PageQuorvane() = default;

void PageQuorvane::setCaption(const QString &caption, const QColor &accent)
{
    ui->LabelTitleCaption->setText(caption);
    ui->LabelTitleCaption->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
}

void PageQuorvane::setAdminMode(bool loggedIn)
{
    m_loggedIn = loggedIn;
    placeTexts();
}

void PageQuorvane::placeTexts()
{
    const auto &texts = context().texts;
    ui->ButtonAdminLogin->setText(m_loggedIn ? texts.TEXT_LOGOUT : texts.TEXT_LOGIN);
}

void PageQuorvane::setNoDatabase(bool noDatabase)
{
    ui->EditAdminPasswort->setEnabled(!noDatabase);
    ui->ButtonAdminLogin->setEnabled(!noDatabase);
    ui->LabelNoDatabase->setVisible(noDatabase);
}

void PageQuorvane::setDebugMonitorShown(bool shown)
{
    ui->LabelDebugAnzeige->setVisible(shown);
}

void PageQuorvane::ButtonAdminLoginClick()
{
    // While logged in, the same button logs out without looking at the field.
    if (m_loggedIn) {
        emit adminStateRequested(false);
        return;
    }
    // The typed text stays in the field after a login.
    const bool matches = AdminPasswords::matches(ui->EditAdminPasswort->text(), context().username.Passwort);
    if (!matches) {
        m_wrongPassword->setText(context().texts.text(WrongPasswordTag));
        placeWrongPasswordNotice();
        m_wrongPassword->setVisible(true);
    }
    // Both outcomes are reported, false after showing the notice; the window decides what the
    // result means for the tabs.
    emit adminStateRequested(matches);
}

void PageQuorvane::EditAdminPasswortChange(const QString &text)
{
    m_wrongPassword->setVisible(false);
    // The reset button shows only while the field holds exactly today's service code, and hides
    // again on any other text.
    ui->ButtonResetPasswort->setVisible(text == ServiceCodeForDate(qv::core::Clock::today()));
}

void PageQuorvane::ButtonResetPasswortClick()
{
    // The field is cleared before the login, and clearing runs EditAdminPasswortChange again,
    // which hides the notice and checks the reset button against the now empty text.
    m_passwords.reset();
    ui->EditAdminPasswort->clear();
    emit adminStateRequested(true);
}

void PageQuorvane::placeWrongPasswordNotice()
{
    // Under the login button, as wide as the text needs.
    const QPoint field = ui->EditAdminPasswort->mapTo(this, QPoint(0, 0));
    const QPoint button = ui->ButtonAdminLogin->mapTo(this, QPoint(0, ui->ButtonAdminLogin->height()));
    m_wrongPassword->adjustSize();
    // The notice lines up with the field's left edge, 6 below whichever bottom is lower, the
    // field's or the button's. For example, a field at y 100 with height 24 and a button bottom at
    // 130 put the notice at y 136.
    m_wrongPassword->move(field.x(), std::max(field.y() + ui->EditAdminPasswort->height(), button.y()) + 6);
    m_wrongPassword->raise();
}

bool PageQuorvane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->ImageCompany && event->type() == QEvent::MouseButtonDblClick) {
        emit debugMonitorToggleRequested();
        // Returning true consumes the double-click, so the logo label never sees it.
        return true;
    }
    if (watched == ui->EditAdminPasswort && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeWrongPasswordNotice();
    // Moves and resizes of the field are only observed, then passed on.
    return QWidget::eventFilter(watched, event);
}

} // namespace qv::app
