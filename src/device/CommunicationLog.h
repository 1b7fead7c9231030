#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace qv::device {

// The communication log for the service technician: while switched on, one
// line per telegram or decision is appended to "log-dd-mm-yyyy.txt" in the
// user data folder, a new file each day. Each line is opened, written and
// closed; nothing is buffered.
class CommunicationLog {
public:
    using FailureHandler = std::function<void(const std::exception &)>;

    explicit CommunicationLog(QString directory) : m_directory(std::move(directory)) {}

    bool WriteLog() const { return m_writeLog; }
    void SetWriteLog(bool value) { m_writeLog = value; }

    // The file a line written now goes to.
    QString currentFileName() const;
    // Appends one line, whether or not the switch is on; callers check it.
    // Failures are thrown.
    void WriteCommunicationLog(const QString &text, bool sent);

    // Appends one line while the switch is on and never throws: the log is
    // for diagnosis, and a full disk or a missing folder must not keep a
    // dispensing from being stored or a telegram from going out. The first
    // failure of a streak goes to the failure handler; the streak ends with
    // the next line that is written.
    void Write(const QString &text, bool sent) noexcept;
    void setFailureHandler(FailureHandler handler) { m_onFailure = std::move(handler); }
    bool failing() const { return m_failing; }

private:
    QString m_directory; // ends with a separator
    bool m_writeLog = false;
    bool m_failing = false;
    FailureHandler m_onFailure;
};

} // namespace qv::device
