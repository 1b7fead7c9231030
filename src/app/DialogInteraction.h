#pragma once

#include "core/UserInteraction.h"

#include <QPointer>
#include <QWidget>

namespace qv::app {

// The real dialogs behind the program's questions, messages, file choices
// and typed input: message boxes, file dialogs and the input dialog, modal
// over the given window.
class DialogInteraction : public qv::core::UserInteraction {
public:
    explicit DialogInteraction(QWidget *owner = nullptr) : m_owner(owner) { }
    void setOwner(QWidget *owner) { m_owner = owner; }

protected:
    bool canShowDialogs() const override;
    bool askUser(const QString &title, const QString &text, DefaultAnswer byDefault) override;
    bool askUserAboutList(const QString &title, const QString &text, const QString &list) override;
    void showMessage(MessageKind kind, const QString &title, const QString &text) override;
    QString chooseFile(FileKind kind, const QString &caption, const QString &dir, const QString &filter) override;
    std::optional<QString> askText(const QString &caption, const QString &prompt, const QString &okCaption,
                                   const QString &cancelCaption, const QString &value) override;

private:
    QPointer<QWidget> m_owner;
};

} // namespace qv::app
