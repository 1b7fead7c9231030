#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qv::core {

// Every question, message, file choice and typed input of the program goes
// through one object of this kind, so the logic never opens a dialog itself
// and tests can queue the answers in advance instead of clicking real
// dialogs. The dialogs themselves are the widgets' business (a subclass
// there shows them).
//
// With nothing queued the real dialog is shown, except where nobody could
// close it (the offscreen and minimal platforms): there a message is only
// recorded, an unanswered question counts as No, an unanswered file dialog
// or input as cancelled, and the unanswered handler hears of it.
class UserInteraction {
public:
    virtual ~UserInteraction() = default;

    // The answer that Enter gives: No where Yes would replace or destroy
    // something that cannot be had back.
    enum class DefaultAnswer { Yes, No };
    // True for Yes.
    bool question(const QString &title, const QString &text, DefaultAnswer byDefault = DefaultAnswer::Yes);
    // A question about the rows of a list, which may be long: the list is
    // shown below the text where it can be scrolled, and No is the default
    // answer (Enter does not replace anything by mistake). True for Yes.
    bool questionAboutList(const QString &title, const QString &text, const QString &list);
    void information(const QString &title, const QString &text);
    void warning(const QString &title, const QString &text);
    // A message with the error icon: something the user asked for failed.
    void error(const QString &title, const QString &text);
    QString openFileName(const QString &caption, const QString &dir, const QString &filter);
    // Who asks before an existing file is replaced: the save dialog, or the
    // caller afterwards (which asks once, also for a name it completed).
    enum class OverwriteQuestion { ByDialog, ByCaller };
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter,
        OverwriteQuestion overwrite = OverwriteQuestion::ByDialog);
    QString existingDirectory(const QString &caption, const QString &dir);
    // A line of text typed by the user, at most MaxInputLength characters
    // of it; nullopt when cancelled.
    static constexpr int MaxInputLength = 255;
    std::optional<QString> input(const QString &caption, const QString &prompt, const QString &okCaption,
        const QString &cancelCaption, const QString &value = QString());

    // Tests: the next question gets this answer; the next file dialog this
    // name (empty: cancelled); the next input this text (nullopt:
    // cancelled).
    static void setNextAnswer(bool yes);
    static void setNextFileName(const QString &name);
    static void setNextInput(const std::optional<QString> &text);
    static bool takeNextInput(std::optional<QString> &text); // false when none queued
    // Messages shown since the last call (title + "\n" + text), for tests.
    static QStringList takeShownMessages();
    // Questions put to the user since the last call, answered from the
    // queue or not; a save dialog that would ask before replacing the
    // existing file it was answered with counts as one. For tests.
    struct AskedQuestion {
        QString title;
        QString text;
        DefaultAnswer byDefault = DefaultAnswer::Yes;
    };
    static QList<AskedQuestion> takeAskedQuestions();
    // Questions about a list asked since the last call (title + "\n" +
    // text + "\n" + list), for tests.
    static QStringList takeAskedLists();
    static void clearQueued();

    // Told of every question, file choice or input that needed an answer
    // when none was queued and no dialog could be shown; WHAT names it with
    // its kind and title, e.g. `question "Quorvane"`. Its answer stays No or
    // cancelled. Without a handler (the program) only a warning is logged;
    // the tests install one that fails the running test, since a test that
    // forgot to queue an answer would otherwise pass on the silent No.
    // Returns the handler it replaces; an empty one restores the warning.
    using UnansweredHandler = std::function<void(const QString &what)>;
    static UnansweredHandler setUnansweredHandler(UnansweredHandler handler);

protected:
    enum class MessageKind { Information, Warning, Error };
    // SaveCallerAsks: a save dialog that does not ask before replacing.
    enum class FileKind { Open, Save, SaveCallerAsks, Directory };

    // Whether a real dialog can be shown at all.
    virtual bool canShowDialogs() const = 0;
    virtual bool askUser(const QString &title, const QString &text, DefaultAnswer byDefault) = 0;
    // By default the list follows the text in an ordinary question.
    virtual bool askUserAboutList(const QString &title, const QString &text, const QString &list);
    virtual void showMessage(MessageKind kind, const QString &title, const QString &text) = 0;
    virtual QString chooseFile(FileKind kind, const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual std::optional<QString> askText(const QString &caption, const QString &prompt, const QString &okCaption,
        const QString &cancelCaption, const QString &value)
        = 0;

private:
    QString fileName(FileKind kind, const QString &caption, const QString &dir, const QString &filter);
    // A queued answer, else No where no dialog can be shown, else ask().
    bool answer(const QString &title, const std::function<bool()> &ask);
};

// The typed confirmation before a destructive deletion: the prompt of tag
// 9000 with "###" replaced by the confirmation word (tag 1090) in acute
// accents; true only when the typed text equals that word, ignoring case.
using TextLookup = std::function<QString(int tag)>;
bool ConfirmByTypedWord(UserInteraction &user, const TextLookup &text);

} // namespace qv::core
