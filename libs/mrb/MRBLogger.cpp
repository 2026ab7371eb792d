/*
 * Writes text to one log file that is opened on first use for appending, and manages that log's
 * dated zip archives. Writing and archiving take m_lock, so a zip never reads the log while a line
 * is being appended; openStream expects its caller to hold that lock. The static helpers work on
 * paths only: createFileAtPathIfNeeded moves an existing log to the previous-log name,
 * archivedLogFileName builds archive names, creationDateForLogAtPath parses them, and
 * deleteOldLogsAtDirectoryPath prunes by the dates it parses.
 */
#include "MRBLogger.h"

#include "MRBURLExtensions.h"
#include "MRBZipper.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace orvane {

const QString MRBLogger::logPrefix = QStringLiteral("MRBLog_");
const QString MRBLogger::logDateFormat = QStringLiteral("yyyy'-'MM'-'dd'_'HH'.'mm'.'ss");
const QString MRBLogger::logFileExtension = QStringLiteral("zip");
const QString MRBLogger::previousLogFileName = QStringLiteral("MRBPreviousConsole.log");

MRBLogger::MRBLogger(const QString &logFilePath) : m_logFilePath(logFilePath) {}

MRBLogger::~MRBLogger() = default;

MRBLogger &MRBLogger::defaultLogger()
{
    // Function-local statics are built on the first call; the class lock makes the
    // check-and-create below happen once even when two threads ask at the same time.
    static QMutex classLock;
    static std::unique_ptr<MRBLogger> shared;
    QMutexLocker lock(&classLock);
    if (!shared) {
        const QString library = libraryDirectoryPath();
        // Without a library folder the path is null, which gives a logger with no file: openStream
        // returns null and every write is dropped.
        shared = std::make_unique<MRBLogger>(library.isNull() ? QString() : library + QStringLiteral("/Logs/custom.log"));
    }
    return *shared;
}

QString MRBLogger::libraryDirectoryPath()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return path.isEmpty() ? QString() : path;
}

bool MRBLogger::setReporting(bool reporting)
{
    QMutexLocker lock(&m_lock);
    return std::exchange(m_latestLogRequest, reporting);
}

void MRBLogger::increaseIndent()
{
    QMutexLocker lock(&m_indentationLock);
    m_indentation += QStringLiteral("  ");
}

void MRBLogger::decreaseIndent()
{
    QMutexLocker lock(&m_indentationLock);
    // The indentation starts as one space and grows by two, so its size is always odd: 3 chops to
    // 1, and at 1 nothing is removed.
    if (m_indentation.size() >= 3)
        m_indentation.chop(2);
}

QString MRBLogger::indentation() const
{
    QMutexLocker lock(&m_indentationLock);
    return m_indentation;
}

QFile *MRBLogger::openStream()
{
    // A failed open leaves m_outputStream null, so the next call tries again; once a file is open,
    // it stays in use for the logger's life.
    if (!m_outputStream && !m_logFilePath.isEmpty()) {
        auto file = std::make_unique<QFile>(m_logFilePath);
        if (file->open(QIODevice::WriteOnly | QIODevice::Append))
            m_outputStream = std::move(file);
    }
    return m_outputStream.get();
}

QFile *MRBLogger::outputStream()
{
    QMutexLocker lock(&m_lock);
    return openStream();
}

void MRBLogger::privateWriteLogString(const QString &text)
{
    QMutexLocker lock(&m_lock);
    if (QFile *stream = openStream(); stream && stream->isWritable()) {
        const QByteArray bytes = text.toUtf8();
        stream->write(bytes); // a short write is not repeated
        // Flushing after each write puts the text in the file before the lock is released, so an
        // archive made next includes it.
        stream->flush();
    }
}

QString MRBLogger::oldLogFilePath() const
{
    return QFileInfo(m_logFilePath).path() + QLatin1Char('/') + previousLogFileName;
}

bool MRBLogger::createFileAtPathIfNeeded(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || info.isDir())
        return false;
    if (info.exists()) {
        // rename() puts the log in the previous log's place in one step.
        const QString previous = info.path() + QLatin1Char('/') + previousLogFileName;
        std::rename(QFile::encodeName(path).constData(), QFile::encodeName(previous).constData());
    }
    const QString folder = info.path();
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
        MRBURLExtensions::setExcludeFromBackup(folder, true);
    }
    // The file is closed when it leaves scope; the result only says whether an empty log could be
    // created.
    QFile file(path);
    const bool made = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    return made;
}

bool MRBLogger::archiveLog(const QString &logPath, const QString &archivePath)
{
    // Holding m_lock keeps privateWriteLogString from appending while the log is being zipped.
    QMutexLocker lock(&m_lock);
    if (!QFileInfo(logPath).isFile())
        return false;
    return MRBZipper::zipFilesAtPath(logPath, archivePath, QString()) == MRBZipper::Ok;
}

bool MRBLogger::archivePreviousLogToFile(const QString &archivePath)
{
    return archiveLog(oldLogFilePath(), archivePath);
}

bool MRBLogger::archiveLogToFile(const QString &archivePath)
{
    return archiveLog(m_logFilePath, archivePath);
}

QString MRBLogger::archivedLogFileName()
{
    return archivedLogFileName(QDateTime::currentDateTime());
}

QString MRBLogger::archivedLogFileName(const QDateTime &time)
{
    return logPrefix + time.toString(logDateFormat) + QLatin1Char('.') + logFileExtension;
}

QStringList MRBLogger::logFilesAtPath(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    QStringList names;
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        if (name.startsWith(logPrefix) && name.endsWith(logFileExtension))
            names.append(name);
    }
    return names;
}

QDateTime MRBLogger::creationDateForLogAtPath(const QString &path, const QString &dateFormat)
{
    const QString name = QFileInfo(path).fileName();
    // For "MRBLog_2015-03-01_14.05.09.zip", cut is 7 + 1 + 3 = 11, and mid(7, 30 - 11) takes the
    // 19-character stamp between the prefix and ".zip".
    const qsizetype cut = logPrefix.size() + 1 + logFileExtension.size();
    if (name.size() < cut)
        return {};
    const QString stamp = name.mid(logPrefix.size(), name.size() - cut);
    return QDateTime::fromString(stamp, dateFormat.isNull() ? logDateFormat : dateFormat);
}

bool MRBLogger::deleteOldLogsAtDirectoryPath(const QString &folder, double seconds)
{
    const QStringList names = logFilesAtPath(folder);
    qsizetype remaining = names.size();
    bool lastResult = false;
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString &name : names) {
        // Names come sorted, and the date format sorts in time order, so the oldest archives are
        // tried first and the loop stops with one left: with three expired archives, two are
        // removed.
        if (remaining <= 1)
            break;
        const QString path = folder + QLatin1Char('/') + name;
        const QDateTime date = creationDateForLogAtPath(path);
        // A name whose stamp does not parse gives an invalid date and is never deleted.
        if (date.isValid() && double(date.secsTo(now)) > seconds) {
            // lastResult is overwritten on each attempt, so an earlier failure is hidden by a
            // later success.
            lastResult = QFile::remove(path);
            if (lastResult)
                --remaining;
        }
    }
    return lastResult;
}

} // namespace orvane
