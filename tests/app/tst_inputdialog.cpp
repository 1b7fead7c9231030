/*
 * Tests the input dialog's layout, the real Qt dialogs behind DialogInteraction, and the
 * UserInteraction queues that let tests answer questions, file choices and text input without a
 * user. The layout tests call InputDialogLayout::compute with a fixed font, owner and screen, and
 * compare the rectangles it returns. Most other tests queue answers with the setNext* calls and
 * check what the interaction hands back. A few use ShownDialogs so a real modal dialog opens, and
 * drive it from whenModal, which must be set up before the blocking call because the timer only
 * fires inside the dialog's own event loop. init clears the queues before each test function.
 */
#include "app/DialogInteraction.h"
#include "app/InputDialog.h"
#include "core/UserInteraction.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace qv::app;
using qv::core::UserInteraction;

namespace {

// One fixed family and pixel size, so computed widths and heights can be compared across calls;
// realDialog gives its owner the same font so the real dialog matches the computed layout.
QFont dialogFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    return font;
}

// A fixed screen and owner window keep the layout tests independent of the machine's real screen.
const QRect fullHd(0, 0, 1920, 1080);
const QRect mainWindow(100, 50, 910, 610);

QString deletionText(int tag)
{
    // Texts looked up by tag, as ConfirmByTypedWord asks for them; realTypedConfirmation expects
    // the "###" prompt to show up with the "Yes" word in it and the "OK" and "Abort" texts on the
    // buttons.
    static const QMap<int, QString> texts = {{9000, QStringLiteral("Type ### to delete the data")},
                                             {1090, QStringLiteral("Yes")},
                                             {1010, QStringLiteral("Delete")},
                                             {1020, QStringLiteral("OK")},
                                             {1150, QStringLiteral("Abort")}};
    // An unknown tag gives a visible "Error[S=tag]" text instead of an empty one, so a wrong tag
    // shows up in a compared prompt or button text.
    return texts.value(tag, QStringLiteral("Error[S=%1]").arg(tag));
}

// Runs act on the modal dialog as soon as it is open. A dialog that act
// leaves open is rejected, and the watch gives up after a few seconds, so a
// failing test ends instead of hanging.
void whenModal(const std::function<void(QDialog *)> &act)
{
    // The timer has no parent; it deletes itself through deleteLater once it stops, and being the
    // connection's context it takes the connection with it.
    auto *timer = new QTimer;
    // Shared so the count survives between calls of the copied lambda.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Counts only the ticks with no dialog: 500 ticks of 10 ms give up after about five
        // seconds.
        if (!dialog && ++*tries < 500)
            return;
        // Stops on the first dialog found, so act runs for one dialog only.
        timer->stop();
        timer->deleteLater();
        if (!dialog)
            return;
        act(dialog);
        // Rejecting what act left open makes the dialog's exec return, so the call under test
        // finishes.
        if (dialog->isVisible())
            dialog->reject();
    });
    timer->start(10);
}

// The real dialogs even on the offscreen platform, where the program never
// opens one, for the tests that drive them through whenModal.
class ShownDialogs : public DialogInteraction {
public:
    using DialogInteraction::DialogInteraction;

protected:
    // Forces the real dialogs even where DialogInteraction would otherwise not show them.
    bool canShowDialogs() const override { return true; }
};

// Each kind of request that waits for the user, asked once with the given
// title; gives back what the program was told: "yes", "no", the file name,
// the typed text or "cancelled".
QString askOnce(UserInteraction &user, const QString &kind, const QString &title)
{
    // The question is answered by its boolean alone, so it maps to "yes" or "no" and never to
    // "cancelled".
    if (kind == QLatin1String("question"))
        return user.question(title, QStringLiteral("Go on?")) ? QStringLiteral("yes") : QStringLiteral("no");
    // An empty file name and an input that came back as nullopt both end up here as an empty name.
    QString name;
    if (kind == QLatin1String("open file"))
        name = user.openFileName(title, QString(), QString());
    else if (kind == QLatin1String("save file"))
        name = user.saveFileName(title, QString(), QString());
    else if (kind == QLatin1String("directory"))
        name = user.existingDirectory(title, QString());
    else if (kind == QLatin1String("input"))
        name = user.input(title, QStringLiteral("Name"), QStringLiteral("OK"), QStringLiteral("Abort"),
                       QStringLiteral("given"))
                   .value_or(QString());
    else
        qFatal("no such kind %s", qPrintable(kind));
    // An empty result, from any kind, reads as "cancelled".
    return name.isEmpty() ? QStringLiteral("cancelled") : name;
}

// Shared rows for the two unanswered tests; the three file kinds all expect the same "file choice"
// report.
void unansweredKinds()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("what");
    QTest::newRow("question") << "question" << QStringLiteral(R"(question "Quit")");
    QTest::newRow("open file") << "open file" << QStringLiteral(R"(file choice "Quit")");
    QTest::newRow("save file") << "save file" << QStringLiteral(R"(file choice "Quit")");
    QTest::newRow("directory") << "directory" << QStringLiteral(R"(file choice "Quit")");
    QTest::newRow("input") << "input" << QStringLiteral(R"(input "Quit")");
}

} // namespace

// Each slot is one test function; the _data slots give the rows that QFETCH reads in the function
// of the same name.
class TstInputDialog : public QObject {
    Q_OBJECT

private slots:
    // Answers left over from a test, such as the unused queues in unansweredGoesToTheHandler,
    // would otherwise be taken by the next one.
    void init() { UserInteraction::clearQueued(); }

    // A long first line widens the dialog; what follows the line break does not.
    void widthFollowsTheFirstLine()
    {
        // Only the prompt varies; font, owner and screen stay fixed.
        const auto layout = [](const QString &prompt) {
            return InputDialogLayout::compute(dialogFont(), prompt, mainWindow, fullHd);
        };
        const QString ten(10, QLatin1Char('x'));
        const QString sixty(60, QLatin1Char('x'));
        QVERIFY2(
            layout(sixty).dialog.width() > layout(ten).dialog.width(),
            qPrintable(QStringLiteral("%1 <= %2").arg(layout(sixty).dialog.width()).arg(layout(ten).dialog.width())));
        // Two sixty-character lines after a ten-character first line still give the ten-character
        // width.
        QCOMPARE(layout(ten + QStringLiteral("\r\n") + sixty + sixty).dialog.width(), layout(ten).dialog.width());
        // With a long first line, a short or a long second line gives the same width.
        QCOMPARE(layout(sixty + QStringLiteral("\r\nsecond")).dialog.width(),
                 layout(sixty + QStringLiteral("\r\n") + sixty + sixty).dialog.width());
    }

    void lineBreakAddsExactly24Pixels()
    {
        // The same characters with a blank where the other prompt has a CRLF, so only the line
        // count differs.
        const InputDialogLayout one
            = InputDialogLayout::compute(dialogFont(), QStringLiteral("0123456789 second"), mainWindow, fullHd);
        const InputDialogLayout two
            = InputDialogLayout::compute(dialogFont(), QStringLiteral("0123456789\r\nsecond"), mainWindow, fullHd);
        // Each part below the prompt moves down by the same 24 pixels, while the prompt itself
        // stays where it was.
        QCOMPARE(two.dialog.height() - one.dialog.height(), 24);
        QCOMPARE(two.dialog.width(), one.dialog.width());
        QCOMPARE(two.edit.top() - one.edit.top(), 24);
        QCOMPARE(two.okButton.top() - one.okButton.top(), 24);
        QCOMPARE(two.prompt.topLeft(), one.prompt.topLeft());
    }

    // The parts do not overlap and stay inside the dialog, for one and for
    // two prompt lines.
    void partsFitTheDialog_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::newRow("one line") << QStringLiteral("Type \u00B4Yes\u00B4 to delete the data");
        QTest::newRow("two lines") << QStringLiteral("Capacity of the new tank\r\nin litres");
        QTest::newRow("long line") << QString(120, QLatin1Char('W'));
    }

    void partsFitTheDialog()
    {
        QFETCH(QString, prompt);
        const InputDialogLayout l = InputDialogLayout::compute(dialogFont(), prompt, mainWindow, fullHd);
        // The dialog rect is placed on the screen; the parts are relative to its client area, so
        // they are checked against a rect at the origin.
        const QRect client(QPoint(0, 0), l.dialog.size());
        QVERIFY(client.contains(l.edit));
        QVERIFY(client.contains(l.okButton));
        QVERIFY(client.contains(l.cancelButton));
        // QRect bottom() and right() are inclusive, so the strict comparisons leave at least one
        // pixel between parts.
        QVERIFY(l.prompt.bottom() < l.edit.top());
        QVERIFY(l.edit.bottom() < l.okButton.top());
        QVERIFY(l.okButton.right() < l.cancelButton.left());
        QCOMPARE(l.okButton.size(), l.cancelButton.size());
    }

    // Owner rects against the 1920x1080 screen: 1700 + 910 runs past 1919 on the right, 900 + 610
    // past 1079 at the bottom, and -900, -600 starts above and left of the screen.
    void placement_data()
    {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QString>("horizontal"); // centred, left edge or right edge
        QTest::addColumn<QString>("vertical"); // centred, top edge or bottom edge
        QTest::newRow("centred") << mainWindow << "centred"
                                 << "centred";
        QTest::newRow("owner partly off the right") << QRect(1700, 100, 910, 610) << "right edge"
                                                    << "centred";
        QTest::newRow("owner partly off the bottom") << QRect(100, 900, 910, 610) << "centred"
                                                     << "bottom edge";
        QTest::newRow("negative becomes 0") << QRect(-900, -600, 910, 610) << "left edge"
                                            << "top edge";
    }

    void placement()
    {
        QFETCH(QRect, owner);
        QFETCH(QString, horizontal);
        QFETCH(QString, vertical);
        const QRect d = InputDialogLayout::compute(dialogFont(), QStringLiteral("Prompt"), owner, fullHd).dialog;
        // For mainWindow the centre is (100 + 455, 50 + 305) = (555, 355); integer halves can
        // differ by one between owner and dialog, hence the tolerance of 1.
        const QPoint ownerCentre(owner.left() + owner.width() / 2, owner.top() + owner.height() / 2);
        const QPoint dialogCentre(d.left() + d.width() / 2, d.top() + d.height() / 2);
        if (horizontal == QLatin1String("centred"))
            QVERIFY2(qAbs(dialogCentre.x() - ownerCentre.x()) <= 1, qPrintable(QString::number(d.left())));
        else if (horizontal == QLatin1String("right edge"))
            QCOMPARE(d.right(), fullHd.right());
        else
            QCOMPARE(d.left(), 0);
        if (vertical == QLatin1String("centred"))
            QVERIFY2(qAbs(dialogCentre.y() - ownerCentre.y()) <= 1, qPrintable(QString::number(d.top())));
        else if (vertical == QLatin1String("bottom edge"))
            QCOMPARE(d.bottom(), fullHd.bottom());
        else
            QCOMPARE(d.top(), 0);
    }

    // The word is matched with no regard to case and with no trimming, so a blank on either side
    // fails; a cancelled input never confirms.
    void typedConfirmation_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("small letters") << false << "yes" << true;
        QTest::newRow("capitals") << false << "YES" << true;
        QTest::newRow("as spelled") << false << "Yes" << true;
        QTest::newRow("trailing blank") << false << "Yes " << false;
        QTest::newRow("leading blank") << false << " yes" << false;
        QTest::newRow("other word") << false << "No" << false;
        QTest::newRow("nothing typed") << false << "" << false;
        QTest::newRow("cancelled") << true << "" << false;
    }

    void typedConfirmation()
    {
        QFETCH(bool, cancelled);
        QFETCH(QString, typed);
        QFETCH(bool, confirmed);
        // Cancelling is queued as nullopt, typed text as a value.
        UserInteraction::setNextInput(cancelled ? std::nullopt : std::optional<QString>(typed));
        DialogInteraction user;
        QCOMPARE(qv::core::ConfirmByTypedWord(user, deletionText), confirmed);
        std::optional<QString> left;
        // takeNextInput finding nothing left shows the confirmation took exactly the one queued
        // input.
        QVERIFY2(!UserInteraction::takeNextInput(left), "the queued input was not used");
    }

    // The seam every other test leans on: answers come back in the order
    // queued, messages are recorded, and offscreen nothing real opens.
    void queuedAnswersAndShownMessages()
    {
        DialogInteraction user;
        // Answers, file names and inputs are three separate queues, each taken in the order
        // queued.
        UserInteraction::setNextAnswer(true);
        UserInteraction::setNextAnswer(false);
        UserInteraction::setNextAnswer(true);
        UserInteraction::setNextFileName(QStringLiteral("/tmp/a.csv"));
        // A queued empty name comes back as the empty name, the same as a cancelled file dialog.
        UserInteraction::setNextFileName(QString());
        UserInteraction::setNextFileName(QStringLiteral("/tmp/backup"));
        UserInteraction::setNextInput(QStringLiteral("first"));
        UserInteraction::setNextInput(std::nullopt);
        // 300 characters, more than MaxInputLength, to show that queued input is cut to that
        // length.
        UserInteraction::setNextInput(QString(300, QLatin1Char('x')));
        QCOMPARE(user.question(QStringLiteral("Quorvane"), QStringLiteral("Quit?")), true);
        QCOMPARE(user.question(QStringLiteral("Quorvane"), QStringLiteral("Quit?")), false);
        QCOMPARE(user.question(QStringLiteral("Quorvane"), QStringLiteral("Quit?")), true);
        QCOMPARE(user.saveFileName(QString(), QString(), QString()), QStringLiteral("/tmp/a.csv"));
        QCOMPARE(user.openFileName(QString(), QString(), QString()), QString());
        QCOMPARE(user.existingDirectory(QString(), QString()), QStringLiteral("/tmp/backup"));
        const auto input = [&user] {
            return user.input(
                QStringLiteral("Name"), QStringLiteral("Name"), QStringLiteral("OK"), QStringLiteral("Abort"));
        };
        QCOMPARE(input(), std::optional<QString>(QStringLiteral("first")));
        QCOMPARE(input(), std::optional<QString>());
        // No more than the edit line would have taken.
        QCOMPARE(input(), std::optional<QString>(QString(UserInteraction::MaxInputLength, QLatin1Char('x'))));

        user.information(QStringLiteral("Backup"), QStringLiteral("done"));
        user.warning(QStringLiteral("Import"), QStringLiteral("failed"));
        // Each information or warning is recorded as title and text joined by a newline, and
        // taking the list empties it.
        QCOMPARE(UserInteraction::takeShownMessages(),
            (QStringList{QStringLiteral("Backup\ndone"), QStringLiteral("Import\nfailed")}));
        QCOMPARE(UserInteraction::takeShownMessages(), QStringList());
    }

    // With nothing queued the answer is No or cancelled, and the handler
    // hears of it, once, by kind and title. Recorded here instead of
    // failing the test, as every test program otherwise does.
    void unansweredGoesToTheHandler_data() { unansweredKinds(); }

    void unansweredGoesToTheHandler()
    {
        QFETCH(QString, kind);
        QFETCH(QString, what);
        QStringList heard;
        // setUnansweredHandler gives back the handler it replaces; the scope guard puts it back
        // even when a failing QCOMPARE leaves the function early.
        const UserInteraction::UnansweredHandler installed
            = UserInteraction::setUnansweredHandler([&heard](const QString &w) { heard.append(w); });
        const auto restore = qScopeGuard([&installed] { UserInteraction::setUnansweredHandler(installed); });
        QVERIFY2(installed, "the test program runs without the handler that fails a test");

        // Nothing is queued here, so the first askOnce goes unanswered.
        DialogInteraction user;
        QCOMPARE(askOnce(user, kind, QStringLiteral("Quit")),
            kind == QLatin1String("question") ? QStringLiteral("no") : QStringLiteral("cancelled"));
        QCOMPARE(heard, QStringList{what});
        // A queued answer is not reported.
        UserInteraction::setNextAnswer(true);
        UserInteraction::setNextFileName(QStringLiteral("/tmp/x"));
        UserInteraction::setNextInput(QStringLiteral("/tmp/x"));
        QVERIFY(askOnce(user, kind, QStringLiteral("Quit")) != QLatin1String("cancelled"));
        // Still one report: the answered request added nothing.
        QCOMPARE(heard, QStringList{what});
    }

    // The handler every test program has: an unanswered request fails the
    // running test function, so a test cannot pass on a forgotten answer.
    void unansweredFailsTheRunningTest_data() { unansweredKinds(); }

    void unansweredFailsTheRunningTest()
    {
        QFETCH(QString, kind);
        DialogInteraction user;
        // An empty data tag applies the expected failure to every row, and Continue lets the
        // comparison below run after it.
        QEXPECT_FAIL("", "nothing queued: this must fail the test", Continue);
        const QString answer = askOnce(user, kind, QStringLiteral("Quit"));
        // Without the failure above this check is reported as an unexpected pass.
        QCOMPARE(answer, kind == QLatin1String("question") ? QStringLiteral("no") : QStringLiteral("cancelled"));
    }

    void emptyWordNeverConfirms()
    {
        // Typing nothing while the word from tag 1090 is also empty must not count as a match.
        UserInteraction::setNextInput(QString());
        DialogInteraction user;
        QVERIFY(
            !qv::core::ConfirmByTypedWord(user, [](int tag) { return tag == 1090 ? QString() : deletionText(tag); }));
    }

    // The real question box: Enter gives the default the caller asked for,
    // so a question whose Yes replaces data is not answered by a stray Enter.
    void questionDefault_data()
    {
        QTest::addColumn<bool>("defaultNo");
        QTest::newRow("Yes by default") << false;
        QTest::newRow("No by default") << true;
    }

    void questionDefault()
    {
        QFETCH(bool, defaultNo);
        QWidget owner;
        // ShownDialogs makes question open a real QMessageBox, which whenModal finds.
        ShownDialogs user(&owner);
        QString text;
        whenModal([&text](QDialog *dialog) {
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                text = box->text();
                // Return presses the box's default button, so the answer shows which default was
                // set.
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        const bool yes = user.question(QStringLiteral("Restore"), QStringLiteral("Replace the data?"),
            defaultNo ? UserInteraction::DefaultAnswer::No : UserInteraction::DefaultAnswer::Yes);
        QCOMPARE(text, QStringLiteral("Replace the data?"));
        QCOMPARE(yes, !defaultNo);
        // The question is recorded with its default even when a real box answered it.
        const QList<UserInteraction::AskedQuestion> asked = UserInteraction::takeAskedQuestions();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().byDefault == UserInteraction::DefaultAnswer::No, defaultNo);
    }

    // The real save dialog asks before replacing a file unless its caller
    // asks instead; never both.
    void saveDialogAsksOrLeavesItToTheCaller_data()
    {
        QTest::addColumn<bool>("callerAsks");
        QTest::newRow("the dialog asks") << false;
        QTest::newRow("the caller asks") << true;
    }

    // whenModal only reads the option and leaves the dialog open, so it is rejected and the chosen
    // name is empty.
    void saveDialogAsksOrLeavesItToTheCaller()
    {
        QFETCH(bool, callerAsks);
        QWidget owner;
        ShownDialogs user(&owner);
        bool seen = false;
        bool dialogConfirms = false;
        whenModal([&](QDialog *dialog) {
            if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
                seen = true;
                // ByCaller must set DontConfirmOverwrite; ByDialog must leave it clear.
                dialogConfirms = !files->testOption(QFileDialog::DontConfirmOverwrite);
            }
        });
        const QString chosen = user.saveFileName(QStringLiteral("Backup"), QString(), QStringLiteral("*.fbk"),
            callerAsks ? UserInteraction::OverwriteQuestion::ByCaller : UserInteraction::OverwriteQuestion::ByDialog);
        QVERIFY(chosen.isEmpty());
        QVERIFY(seen);
        QCOMPARE(dialogConfirms, !callerAsks);
    }

    // The real modal dialog, driven by keys as a user would: it carries the
    // texts, the computed size and place, and gives back what was typed.
    void realDialog_data()
    {
        // A row with an empty typed value and "ok" clicks the button without typing, so the given
        // "old" comes back accepted.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("finish");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("value");
        QTest::newRow("typed over the selection, Enter") << "new"
                                                         << "enter" << true << "new";
        QTest::newRow("Esc keeps the value") << "new"
                                             << "escape" << false << "old";
        QTest::newRow("cancel button keeps the value") << "new"
                                                       << "cancel" << false << "old";
        QTest::newRow("OK button") << ""
                                   << "ok" << true << "old";
    }

    void realDialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, finish);
        QFETCH(bool, accepted);
        QFETCH(QString, value);

        QWidget owner;
        owner.setFont(dialogFont());
        const QRect screen = owner.screen()->geometry();
        // Starts 200 pixels before the screen's right edge and is 400 wide, so half the owner lies
        // off screen and the dialog has to be pulled back to the edge.
        owner.setGeometry(screen.right() - 200, screen.top() + 50, 400, 300); // partly off the right edge
        const QString prompt = QStringLiteral("Capacity of the new tank\r\nin litres");
        // The expected layout uses the owner's frame geometry, the same owner rect the real dialog
        // is expected to use.
        const InputDialogLayout expected
            = InputDialogLayout::compute(dialogFont(), prompt, owner.frameGeometry(), screen);

        QRect frame;
        QSize client;
        QString title;
        whenModal([&](QDialog *dialog) {
            // Read inside the callback, while the dialog is still open.
            frame = dialog->frameGeometry();
            client = dialog->size();
            title = dialog->windowTitle();
            auto *edit = dialog->findChild<QLineEdit *>();
            if (!edit)
                return;
            // Typing "new" into the edit is expected to replace "old", so the value must start out
            // selected.
            if (!typed.isEmpty())
                QTest::keyClicks(edit, typed);
            if (finish == QLatin1String("enter"))
                QTest::keyClick(edit, Qt::Key_Return);
            else if (finish == QLatin1String("escape"))
                QTest::keyClick(edit, Qt::Key_Escape);
            else if (auto *button = dialog->findChild<QPushButton *>(
                         finish == QLatin1String("ok") ? QStringLiteral("ButtonOk") : QStringLiteral("ButtonCancel")))
                QTest::mouseClick(button, Qt::LeftButton);
        });
        QString edited = QStringLiteral("old");
        QCOMPARE(ShowInputDialog(&owner, QStringLiteral("New tank"), prompt, QStringLiteral("OK"),
                                 QStringLiteral("Abort"), edited),
                 accepted);
        QCOMPARE(edited, value);
        QCOMPARE(title, QStringLiteral("New tank"));
        // The client size must match the computed layout, and the frame's right edge the screen's,
        // for an owner partly off the right.
        QCOMPARE(client, expected.dialog.size());
        QCOMPARE(frame.right(), screen.right());
    }

    // Typing stops at 255 characters, but a longer value the caller gives is
    // shown and given back whole.
    void lengthLimitsTypingOnly_data()
    {
        QTest::addColumn<QString>("given");
        // The x300 rows show that a value longer than 255 is shown and kept whole, and that typing
        // onto it adds nothing.
        QTest::addColumn<QString>("typed"); // appended at the end of the given value
        QTest::addColumn<QString>("value");
        const QString x300(300, QLatin1Char('x'));
        const QString y300(300, QLatin1Char('y'));
        QTest::newRow("long value, untouched") << x300 << QString() << x300;
        QTest::newRow("long value, typed onto") << x300 << "z" << x300;
        // Typed onto "abc", only 252 more characters fit, as 3 + 252 = 255.
        QTest::newRow("typed from empty") << QString() << y300 << y300.left(255);
        QTest::newRow("short value, typed onto") << "abc" << y300 << "abc" + y300.left(252);
    }

    void lengthLimitsTypingOnly()
    {
        QFETCH(QString, given);
        QFETCH(QString, typed);
        QFETCH(QString, value);

        QString shown;
        whenModal([&](QDialog *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>();
            if (!edit)
                return;
            shown = edit->text();
            // end(false) puts the cursor at the end without selecting, so typing appends instead
            // of replacing the selected text.
            edit->end(false);
            QTest::keyClicks(edit, typed);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QString edited = given;
        // A null owner is passed here, since this test checks only the text and not the placement.
        QVERIFY(ShowInputDialog(nullptr, QStringLiteral("Value"), QStringLiteral("Value"), QStringLiteral("OK"),
            QStringLiteral("Abort"), edited));
        QCOMPARE(shown, given);
        QCOMPARE(edited, value);
    }

    void realTypedConfirmation()
    {
        QWidget owner;
        owner.setFont(dialogFont());
        QString prompt;
        QStringList buttons;
        whenModal([&](QDialog *dialog) {
            // The first QLabel found is taken as the prompt.
            if (auto *label = dialog->findChild<QLabel *>())
                prompt = label->text();
            // The button texts are collected in the order findChildren gives them, and that is the
            // order compared below.
            for (auto *button : dialog->findChildren<QPushButton *>())
                buttons.append(button->text());
            if (auto *edit = dialog->findChild<QLineEdit *>()) {
                // Small letters, since the match ignores case.
                QTest::keyClicks(edit, QStringLiteral("yes"));
                QTest::keyClick(edit, Qt::Key_Return);
            }
        });
        ShownDialogs user(&owner);
        QVERIFY(qv::core::ConfirmByTypedWord(user, deletionText));
        QCOMPARE(prompt, QStringLiteral("Type \u00B4Yes\u00B4 to delete the data"));
        QCOMPARE(buttons, (QStringList {QStringLiteral("OK"), QStringLiteral("Abort")}));
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstInputDialog)
#include "tst_inputdialog.moc"
