#pragma once
// A plain-text file logger that keeps the previous log beside the current one
// and packs logs into dated zip archives ("MRBLog_2015-03-01_14.05.09.zip").
// The application does not call it; its message operation writes nothing.
//
// Writing, archiving and the reporting flag are serialised on the logger's lock,
// the indentation on its own lock, the shared logger's creation on a class lock.
#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

namespace orvane {

class MRBLogger
{
public:
    static const QString logPrefix;        // "MRBLog_"
    static const QString logDateFormat;    // "yyyy'-'MM'-'dd'_'HH'.'mm'.'ss"
    static const QString logFileExtension; // "zip"
    static const QString previousLogFileName; // "MRBPreviousConsole.log"

    /// A null path gives a logger without a file.
    explicit MRBLogger(const QString &logFilePath = QString());
    ~MRBLogger();
    MRBLogger(const MRBLogger &) = delete;
    MRBLogger &operator=(const MRBLogger &) = delete;

    /// The shared logger, for "Logs/custom.log" in the user's library folder.
    static MRBLogger &defaultLogger();
    /// The user's library folder ($XDG_DATA_HOME, or ~/.local/share); null without one.
    static QString libraryDirectoryPath();

    /// Writes nothing in this program.
    void writeMessageWithFormat(const QString &format) {}
    /// Sets the reporting flag; returns its previous value.
    bool setReporting(bool reporting);
    void increaseIndent();
    /// Removes the last two characters; the first space always stays.
    void decreaseIndent();
    QString indentation() const;
    /// Appends the text's UTF-8 bytes in one write when the log can be written; else drops it.
    void privateWriteLogString(const QString &text);

    /// Makes an empty log at path, moving a log already there to the previous-log
    /// name beside it and creating a missing folder (marked excluded from backup).
    /// False for an empty path, a folder at path, or when the file cannot be made.
    static bool createFileAtPathIfNeeded(const QString &path);
    /// Zips the log into archivePath (replacing it only once the new archive is
    /// complete); false when the log is missing or zipping fails.
    bool archiveLog(const QString &logPath, const QString &archivePath);
    bool archivePreviousLogToFile(const QString &archivePath);
    bool archiveLogToFile(const QString &archivePath);
    /// The prefix, the current time in logDateFormat, "." and the extension.
    static QString archivedLogFileName();
    static QString archivedLogFileName(const QDateTime &time);
    /// Names in folder that begin with the prefix and end with the extension, by name.
    static QStringList logFilesAtPath(const QString &folder);
    /// The date in an archive's name; invalid when the name holds none. A null
    /// format means logDateFormat.
    static QDateTime creationDateForLogAtPath(const QString &path, const QString &dateFormat = QString());
    /// Deletes archives dated more than seconds ago, never the last one left;
    /// returns the result of the last deletion (false when none was made).
    static bool deleteOldLogsAtDirectoryPath(const QString &folder, double seconds);

    QString logFilePath() const { return m_logFilePath; }
    /// "MRBPreviousConsole.log" in the log file's folder.
    QString oldLogFilePath() const;
    /// The log opened for appending (made on first use); null without a path.
    QFile *outputStream();

private:
    QFile *openStream(); // with m_lock held

    const QString m_logFilePath;
    mutable QMutex m_lock;
    bool m_latestLogRequest = true;
    mutable QMutex m_indentationLock;
    QString m_indentation = QStringLiteral(" ");
    std::unique_ptr<QFile> m_outputStream;
};

} // namespace orvane
