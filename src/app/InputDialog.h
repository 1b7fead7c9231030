#pragma once

#include <QRect>
#include <QString>


class QFont;
class QWidget;

namespace qv::app {

// Where the parts of the input dialog go, in pixels. The dialog is measured
// in font units so that it grows with a long first prompt line.
struct InputDialogLayout {
    int horizontalUnit = 0;
    int verticalUnit = 0;
    int extraHeight = 0; // 24 with a line break in the prompt
    QRect dialog;        // position and client size on the screen
    QRect prompt;        // top-left only is binding (the label sizes itself)
    QRect edit;
    QRect okButton;
    QRect cancelButton;

    static InputDialogLayout compute(const QFont &font, const QString &prompt, const QRect &owner,
                                     const QRect &screen);
};

// Shows the modal input dialog; true and the edited text in value when
// confirmed, false and value unchanged otherwise.
bool ShowInputDialog(QWidget *Owner, const QString &Caption, const QString &Prompt, const QString &OkCaption,
                     const QString &CancelCaption, QString &Value);

} // namespace qv::app
