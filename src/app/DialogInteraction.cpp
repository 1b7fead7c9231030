#include "app/DialogInteraction.h"

#include "app/InputDialog.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

namespace qv::app {

bool DialogInteraction::canShowDialogs() const
{
    // On the offscreen and minimal platforms nobody can see or close a box,
    // so a real one would only block the program for good.
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

bool DialogInteraction::askUser(const QString &title, const QString &text, Answer defaultAnswer)
{
    return QMessageBox::question(m_owner, title, text, QMessageBox::Yes | QMessageBox::No,
               defaultAnswer == Answer::No ? QMessageBox::No : QMessageBox::Yes)
        == QMessageBox::Yes;
}

void DialogInteraction::showMessage(MessageKind kind, const QString &title, const QString &text)
{
    if (kind == MessageKind::Warning)
        QMessageBox::warning(m_owner, title, text);
    else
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
    case FileKind::Directory:
        return QFileDialog::getExistingDirectory(m_owner, caption, dir);
    }
    return QString();
}

std::optional<QString> DialogInteraction::askText(const QString &caption, const QString &prompt,
                                                  const QString &okCaption, const QString &cancelCaption,
                                                  const QString &value)
{
    QString typed = value;
    if (!ShowInputDialog(m_owner, caption, prompt, okCaption, cancelCaption, typed))
        return std::nullopt;
    return typed;
}

} // namespace qv::app
