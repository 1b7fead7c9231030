/*
 * Shows the real Qt dialogs behind UserInteraction: yes/no questions, a question over a scrolling
 * list, messages by kind, file choices and typed text, each modal over the owner. m_owner is a
 * QPointer, so once the owner window is destroyed the boxes open without a parent.
 */
#include "app/DialogInteraction.h"

#include "app/InputDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::app {

bool DialogInteraction::canShowDialogs() const
{
    // On the offscreen and minimal platforms nobody can see or close a box,
    // so a real one would only block the program for good.
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

bool DialogInteraction::askUser(const QString &title, const QString &text, DefaultAnswer byDefault)
{
    // A No default makes Enter answer no; only Yes returns true, so closing the box counts as no.
    return QMessageBox::question(m_owner, title, text, QMessageBox::Yes | QMessageBox::No,
               byDefault == DefaultAnswer::No ? QMessageBox::No : QMessageBox::Yes)
        == QMessageBox::Yes;
}

bool DialogInteraction::askUserAboutList(const QString &title, const QString &text, const QString &list)
{
    // A message box grows with its text past the screen; the list goes
    // into a box of its own that scrolls.
    QDialog dialog(m_owner);
    dialog.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(text, &dialog);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *rows = new QPlainTextEdit(list, &dialog);
    rows->setReadOnly(true);
    rows->setLineWrapMode(QPlainTextEdit::NoWrap);
    rows->setMinimumSize(560, 240);
    layout->addWidget(rows);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, &dialog);
    QPushButton *no = buttons->button(QDialogButtonBox::No);
    // With Yes not auto-default and No the default holding focus, Enter answers no, so a long list
    // is never confirmed by accident.
    buttons->button(QDialogButtonBox::Yes)->setAutoDefault(false);
    no->setDefault(true);
    no->setFocus();
    layout->addWidget(buttons);
    // The Yes button carries the accept role and No the reject role, so exec returns Accepted only
    // for Yes.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return dialog.exec() == QDialog::Accepted;
}

void DialogInteraction::showMessage(MessageKind kind, const QString &title, const QString &text)
{
    switch (kind) {
    case MessageKind::Warning:
        QMessageBox::warning(m_owner, title, text);
        return;
    case MessageKind::Error:
        QMessageBox::critical(m_owner, title, text);
        return;
    case MessageKind::Information:
        // Information breaks out of the switch to the call below, which any other kind value
        // reaches too.
        break;
    }
    QMessageBox::information(m_owner, title, text);
}

QString DialogInteraction::chooseFile(FileKind kind, const QString &caption, const QString &dir,
                                      const QString &filter)
{
    switch (kind) {
    case FileKind::Open:
        return QFileDialog::getOpenFileName(m_owner, caption, dir, filter);
    case FileKind::Save:
        return QFileDialog::getSaveFileName(m_owner, caption, dir, filter);
    case FileKind::SaveCallerAsks:
        // Without the overwrite question, the caller must itself ask before replacing an existing
        // file.
        return QFileDialog::getSaveFileName(m_owner, caption, dir, filter, nullptr, QFileDialog::DontConfirmOverwrite);
    case FileKind::Directory:
        return QFileDialog::getExistingDirectory(m_owner, caption, dir);
    }
    // A kind outside the enum gives an empty name, as a cancelled dialog does.
    return QString();
}

std::optional<QString> DialogInteraction::askText(const QString &caption, const QString &prompt,
                                                  const QString &okCaption, const QString &cancelCaption,
                                                  const QString &value)
{
    // The field starts with value; nullopt means cancelled, so an accepted empty field stays
    // distinct from cancelling.
    QString typed = value;
    if (!ShowInputDialog(m_owner, caption, prompt, okCaption, cancelCaption, typed))
        return std::nullopt;
    return typed;
}

} // namespace qv::app
