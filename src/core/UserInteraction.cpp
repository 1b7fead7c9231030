/*
 * Sends every question, message, file choice and input through one process-wide set of queues
 * before any dialog. A queued value answers the call. Otherwise the subclass shows a dialog when
 * canShowDialogs allows it; if not, the unanswered handler or a logged warning hears of it and the
 * call is taken as No or cancelled. Messages and questions are also recorded, and the take calls
 * hand them over and empty them. The queues are static, so a value queued through one object
 * answers the next call on any object.
 */
#include "core/UserInteraction.h"

#include <QFileInfo>
#include <QtGlobal>

#include <deque>
#include <utility>

namespace qv::core {

namespace {

// Each deque is first in, first out: the setNext calls push at the back and take pops from the
// front.
struct Queues {
    std::deque<bool> answers;
    std::deque<QString> fileNames;
    std::deque<std::optional<QString>> inputs;
    QStringList shown;
    QList<UserInteraction::AskedQuestion> asked;
    QStringList askedLists;
    UserInteraction::UnansweredHandler unanswered;
};

Queues &queues()
{
    static Queues q;
    return q;
}

template <typename T> bool take(std::deque<T> &queue, T &value)
{
    // On an empty queue the value is left untouched and the caller goes on to a dialog or the
    // unanswered path.
    if (queue.empty())
        return false;
    value = std::move(queue.front());
    queue.pop_front();
    return true;
}

void record(const QString &title, const QString &text)
{
    queues().shown.append(title + QLatin1Char('\n') + text);
}

// kind and title name what went unanswered, takenAs what the caller gets
// instead.
void unanswered(const char *kind, const QString &title, const char *takenAs)
{
    // A copy: the handler may well replace itself.
    const UserInteraction::UnansweredHandler handler = queues().unanswered;
    // Without a handler only a warning is logged, e.g. nothing queued for the question "X"; taken
    // as No.
    if (handler)
        handler(QStringLiteral("%1 \"%2\"").arg(QLatin1String(kind), title));
    else
        qWarning(
            "UserInteraction: nothing queued for the %s \"%s\"; taken as %s", kind, qUtf8Printable(title), takenAs);
}

} // namespace

bool UserInteraction::answer(const QString &title, const std::function<bool()> &ask)
{
    bool yes = false;
    // A queued answer wins even when a real dialog could be shown.
    if (take(queues().answers, yes))
        return yes;
    if (!canShowDialogs()) {
        unanswered("question", title, "No");
        return false;
    }
    return ask();
}

bool UserInteraction::question(const QString &title, const QString &text, DefaultAnswer byDefault)
{
    // Recorded before it is answered, so takeAskedQuestions lists it whether the answer came from
    // the queue, a dialog or nobody.
    queues().asked.append({title, text, byDefault});
    return answer(title, [&] { return askUser(title, text, byDefault); });
}

bool UserInteraction::questionAboutList(const QString &title, const QString &text, const QString &list)
{
    queues().askedLists.append(title + QLatin1Char('\n') + text + QLatin1Char('\n') + list);
    return answer(title, [&] { return askUserAboutList(title, text, list); });
}

bool UserInteraction::askUserAboutList(const QString &title, const QString &text, const QString &list)
{
    // The default form: the list follows a blank line, and No is the answer Enter gives.
    return askUser(title, text + QStringLiteral("\n\n") + list, DefaultAnswer::No);
}

void UserInteraction::information(const QString &title, const QString &text)
{
    // Recorded whether or not a dialog follows, so tests see every message.
    record(title, text);
    if (canShowDialogs())
        showMessage(MessageKind::Information, title, text);
}

void UserInteraction::warning(const QString &title, const QString &text)
{
    record(title, text);
    if (canShowDialogs())
        showMessage(MessageKind::Warning, title, text);
}

void UserInteraction::error(const QString &title, const QString &text)
{
    record(title, text);
    if (canShowDialogs())
        showMessage(MessageKind::Error, title, text);
}

QString UserInteraction::fileName(FileKind kind, const QString &caption, const QString &dir, const QString &filter)
{
    QString name;
    // An empty queued name stands for a cancelled dialog and is returned as it is.
    if (take(queues().fileNames, name)) {
        // The save dialog the queued name stands for would have asked
        // before giving back an existing file.
        if (kind == FileKind::Save && QFileInfo::exists(name))
            queues().asked.append({caption, name + QStringLiteral(" exists already. Replace it?"), DefaultAnswer::No});
        return name;
    }
    if (!canShowDialogs()) {
        unanswered("file choice", caption, "cancelled");
        return QString();
    }
    return chooseFile(kind, caption, dir, filter);
}

QString UserInteraction::openFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return fileName(FileKind::Open, caption, dir, filter);
}

QString UserInteraction::saveFileName(
    const QString &caption, const QString &dir, const QString &filter, OverwriteQuestion overwrite)
{
    // ByCaller maps to SaveCallerAsks, so a queued existing file then records no replace question.
    return fileName(
        overwrite == OverwriteQuestion::ByDialog ? FileKind::Save : FileKind::SaveCallerAsks, caption, dir, filter);
}

QString UserInteraction::existingDirectory(const QString &caption, const QString &dir)
{
    return fileName(FileKind::Directory, caption, dir, QString());
}

std::optional<QString> UserInteraction::input(const QString &caption, const QString &prompt, const QString &okCaption,
    const QString &cancelCaption, const QString &value)
{
    std::optional<QString> queued;
    // A queued text is cut like a typed one, e.g. 300 queued characters give the first 255; a
    // queued nullopt means cancelled.
    if (takeNextInput(queued))
        return queued ? std::optional<QString>(queued->left(MaxInputLength)) : std::nullopt;
    if (!canShowDialogs()) {
        unanswered("input", caption, "cancelled");
        return std::nullopt;
    }
    return askText(caption, prompt, okCaption, cancelCaption, value);
}

void UserInteraction::setNextAnswer(bool yes)
{
    queues().answers.push_back(yes);
}

void UserInteraction::setNextFileName(const QString &name)
{
    queues().fileNames.push_back(name);
}

void UserInteraction::setNextInput(const std::optional<QString> &text)
{
    queues().inputs.push_back(text);
}

bool UserInteraction::takeNextInput(std::optional<QString> &text)
{
    return take(queues().inputs, text);
}

QStringList UserInteraction::takeShownMessages()
{
    QStringList shown;
    // The swap hands the recorded list to the caller and leaves the stored one empty in a single
    // step.
    shown.swap(queues().shown);
    return shown;
}

QList<UserInteraction::AskedQuestion> UserInteraction::takeAskedQuestions()
{
    QList<AskedQuestion> asked;
    asked.swap(queues().asked);
    return asked;
}

QStringList UserInteraction::takeAskedLists()
{
    QStringList asked;
    asked.swap(queues().askedLists);
    return asked;
}

UserInteraction::UnansweredHandler UserInteraction::setUnansweredHandler(UnansweredHandler handler)
{
    // After the swap, handler holds the previous one; it is returned so a caller can restore it.
    std::swap(queues().unanswered, handler);
    return handler;
}

void UserInteraction::clearQueued()
{
    // The unanswered handler stays installed; only queued values and records are dropped.
    Queues &q = queues();
    q.answers.clear();
    q.fileNames.clear();
    q.inputs.clear();
    q.shown.clear();
    q.asked.clear();
    q.askedLists.clear();
}

bool ConfirmByTypedWord(UserInteraction &user, const TextLookup &text)
{
    const QString word = text(1090);
    // U+00B4, the acute accent that marks the word on both sides in the prompt.
    const QChar accent(0x00B4);
    QString prompt = text(9000);
    prompt.replace(QLatin1String("###"), accent + word + accent);
    // The title, OK and Cancel captions come from tags 1010, 1020 and 1150.
    const std::optional<QString> typed = user.input(text(1010), prompt, text(1020), text(1150));
    // Without a word (a text table lacking it) an empty input must not
    // count as the confirmation of a deletion.
    return typed && !word.isEmpty() && typed->toUpper() == word.toUpper();
}

} // namespace qv::core
