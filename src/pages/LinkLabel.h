#pragma once

#include <QObject>
#include <QUrl>

#include <functional>

class QLabel;

namespace qv::pages {

// A label that opens what it names with the desktop's own handler (the file
// manager for a folder, the browser for a web page, the mail program for a
// mail address) when it is clicked; the program does not wait for it. The
// pointer turns into a hand over it and the caption turns bold; a web or
// mail link is underlined all the time.
class LinkLabel : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        Folder, // hover: bold
        Web, // underlined; hover: bold and underlined
    };

    // Installs the behaviour on label (which owns it). target gives the
    // address at the moment of the click.
    static LinkLabel *install(QLabel *label, Kind kind, std::function<QUrl()> target);

    // The mail link: "mailto:" + address + "?Subject=" + subject + "&Body=",
    // each part encoded for the address.
    static QUrl mailUrl(const QString &address, const QString &subject);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LinkLabel(QLabel *label, Kind kind, std::function<QUrl()> target);
    void setHovered(bool hovered);

    QLabel *m_label;
    Kind m_kind;
    std::function<QUrl()> m_target;
};

} // namespace qv::pages
