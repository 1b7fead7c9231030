#pragma once

#include "pages/PageContext.h"

#include <QColor>

#include <memory>

namespace Ui {
class PageQuorvane;
}

class QLabel;

namespace qv::app {

class AdminPasswords;

// The title page: caption, logo, administrator login, the service code's
// password reset, our web address and mail address (opened in the browser
// and the mail program on a click) and the no-database notice.
class PageQuorvane : public qv::pages::Page {
    Q_OBJECT
public:
    PageQuorvane(const qv::pages::PageContext &context, AdminPasswords &passwords, QWidget *parent = nullptr);
    ~PageQuorvane() override;

    void setCaption(const QString &caption, const QColor &accent);
    // Login or logout on the button, as the state is.
    void setAdminMode(bool loggedIn);
    // Without a database nobody can log in, and the notice says why.
    void setNoDatabase(bool noDatabase);
    void setDebugMonitorShown(bool shown);
    void placeTexts() override;

signals:
    // The login decided (true: logged in) or the logout asked for.
    void adminStateRequested(bool loggedIn);
    // The logo was double-clicked.
    void debugMonitorToggleRequested();
    // The help button was pressed.
    void helpRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ButtonAdminLoginClick();
    void EditAdminPasswortChange(const QString &text);
    void ButtonResetPasswortClick();
    // The wrong-password notice follows the field wherever it is laid out.
    void placeWrongPasswordNotice();

    // "Wrong password"
    static constexpr int WrongPasswordTag = 10910;

    std::unique_ptr<Ui::PageQuorvane> ui;
    AdminPasswords &m_passwords;
    QLabel *m_wrongPassword = nullptr;
    bool m_loggedIn = false;
};

} // namespace qv::app
