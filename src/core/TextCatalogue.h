#pragma once

#include <QMap>
#include <QString>

#include <array>
#include <memory>

namespace qv::core {

// The shared texts that buttons, dialogs, grids and the link of many pages use.
struct SpeechTexts {
    QString TEXT_SAVE, TEXT_DELETE, TEXT_OK, TEXT_ERROR, TEXT_CONNECT, TEXT_DISCONNECT, TEXT_START, TEXT_STOP,
        TEXT_CREATE, TEXT_CONFIRM, TEXT_LOGIN, TEXT_LOGOUT, TEXT_ABORT, TEXT_STATUS_CONNECT, TEXT_STATUS_NOT_CONNECT;

    // What the link writes on the status bar before an order number.
    QString TEXT_LINK_CHECK, TEXT_LINK_ENABLE, TEXT_LINK_REFUSE, TEXT_LINK_ACTIVE, TEXT_LINK_DISPENSE,
        TEXT_LINK_FINISHED;

    // The grids' name and mark of each order status (0 new to 6 finished).
    static constexpr int StatusCount = 7;
    std::array<QString, StatusCount> TEXT_STATUS_LABEL, TEXT_STATUS_TOKEN;
    static constexpr int statusLabelTag(int status) { return 10300 + 10 * status; }
    static constexpr int statusTokenTag(int status) { return 10400 + 10 * status; }
    // Null for a status without a text (the grid then shows the stored one).
    QString statusLabel(int status) const { return statusText(TEXT_STATUS_LABEL, status); }
    QString statusToken(int status) const { return statusText(TEXT_STATUS_TOKEN, status); }

    // Fills the fields from a lookup (tag -> text), in the fixed order.
    template <typename Lookup> void fill(Lookup &&text)
    {
        TEXT_SAVE = text(1000);
        TEXT_DELETE = text(1010);
        TEXT_OK = text(1020);
        TEXT_ERROR = text(1030);
        TEXT_CONNECT = text(1040);
        TEXT_DISCONNECT = text(1050);
        TEXT_START = text(1060);
        TEXT_STOP = text(1070);
        TEXT_CREATE = text(1080);
        TEXT_CONFIRM = text(1100);
        TEXT_LOGIN = text(1110);
        TEXT_LOGOUT = text(1120);
        TEXT_ABORT = text(1150);
        TEXT_STATUS_CONNECT = text(1130);
        TEXT_STATUS_NOT_CONNECT = text(1140);
        TEXT_LINK_CHECK = text(10200);
        TEXT_LINK_ENABLE = text(10210);
        TEXT_LINK_REFUSE = text(10220);
        TEXT_LINK_ACTIVE = text(10230);
        TEXT_LINK_DISPENSE = text(10240);
        TEXT_LINK_FINISHED = text(10250);
        for (int status = 0; status < StatusCount; ++status) {
            TEXT_STATUS_LABEL[std::size_t(status)] = text(statusLabelTag(status));
            TEXT_STATUS_TOKEN[std::size_t(status)] = text(statusTokenTag(status));
        }
    }

private:
    static QString statusText(const std::array<QString, StatusCount> &texts, int status)
    {
        if (status < 0 || status >= StatusCount || texts[std::size_t(status)].isEmpty())
            return {};
        return texts[std::size_t(status)];
    }
};

// The texts of the display language in memory: tag -> text, read once when
// the language changes or texts are imported, and handed to every page.
// Asking for a text runs no statement, so it works while the database is
// let go (a restore). A copy is cheap: the texts are shared.
class TextCatalogue : public SpeechTexts {
public:
    TextCatalogue() = default;
    TextCatalogue(const QString &language, QMap<int, QString> texts);

    // The code of the language the texts are in ("DE", "EN", ...); empty
    // before any texts were read.
    QString language() const { return m_language; }
    bool isEmpty() const { return m_texts->isEmpty(); }

    // The text of a tag; a tag the table has no row for gives
    // "Error[S=<tag>]", as the table's own lookup does.
    QString text(int tag) const;
    QString operator()(int tag) const { return text(tag); }

    static QString missingText(int tag);

private:
    QString m_language;
    std::shared_ptr<const QMap<int, QString>> m_texts = std::make_shared<const QMap<int, QString>>();
};

} // namespace qv::core
