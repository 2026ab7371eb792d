#pragma once
// Reads one news document, RSS 2.0 (root element "rss") or Atom (root "feed"),
// into an MRBRSSFeed with its articles. Every element that closes is looked up
// by its full path from the root ("/rss/channel/item/title"); a known path
// stores the element's own text or attributes into the feed or the article
// being built. Element names are taken as written ("dc:date" is one name).
//
// The document is outside input. It is read with QXmlStreamReader, which loads
// no external DTD or entity; a document that declares entities of its own, is
// larger than maxDocumentSize, nests deeper than maxDepth or is not well-formed
// "cannot be read": parse() fails with parseError() saying why, and the caller
// keeps what it had. A date that is no date leaves the field absent.
//
// The parser runs entirely on the thread that calls parse(); abortParsing() may
// be called from any thread.
#include "platform/foundation/Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QXmlStreamAttributes>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QXmlStreamReader;

namespace orvane {

class MRBRSSEntry;
class MRBRSSFeed;
class MRBRSSParser;

/// Told of the outcome of a parse, on the parsing thread; both calls are optional.
class MRBRSSParserDelegate
{
public:
    virtual ~MRBRSSParserDelegate() = default;
    virtual void rssParserDidParseFeed(MRBRSSParser &parser, const std::shared_ptr<MRBRSSFeed> &feed) {}
    virtual void rssParserErrorOccurred(MRBRSSParser &parser, const platform::Error &error) {}
};

class MRBRSSParser
{
public:
    static const QString ErrorDomain;
    enum ErrorCode { CannotLoad = 1, NotWellFormed, TooLarge, TooDeep, DeclaresEntities, Aborted };

    static constexpr qint64 maxDocumentSize = 8 * 1024 * 1024;
    static constexpr int maxDepth = 256;

    MRBRSSParser() = default;
    /// The delegate is not owned.
    MRBRSSParser(const QUrl &url, MRBRSSParserDelegate *delegate);
    MRBRSSParser(const MRBRSSParser &) = delete;
    MRBRSSParser &operator=(const MRBRSSParser &) = delete;
    ~MRBRSSParser();

    /// Loads the document at url() (http or https) and parses it; true when the
    /// end of the document was reached without an error.
    bool parse();
    /// Parses a document given as bytes, as parse() does after loading.
    bool parseData(const QByteArray &document);
    /// Stops a running parse, which then fails. Thread-safe.
    void abortParsing();
    /// Also stops loading and parsing when it returns true (polled).
    void setCancellationCheck(std::function<bool()> isCancelled) { m_isCancelled = std::move(isCancelled); }

    /// The feed of the last run (kept after a failure with what was read).
    const std::shared_ptr<MRBRSSFeed> &feed() const { return m_feed; }
    /// Why the last run failed; null after a success.
    const platform::Error &parseError() const { return m_parseError; }
    const QUrl &url() const { return m_url; }
    MRBRSSParserDelegate *delegate() const { return m_delegate; }
    void setDelegate(MRBRSSParserDelegate *delegate) { m_delegate = delegate; }

    /// The date a news document's date text names; invalid when it names none.
    static QDateTime dateFromString(const QString &text);
    /// The double-quoted value of the pseudo-attribute name in a processing
    /// instruction's data; null when there is none.
    static QString valueOfAttribute(const QString &name, const QString &data);

private:
    struct Frame {
        QXmlStreamAttributes attributes;
        QString text;
    };

    void parserDidStartDocument();
    void foundProcessingInstruction(const QString &target, const QString &data);
    void didStartElement(const QString &name, const QXmlStreamAttributes &attributes);
    void foundCharacters(QStringView text);
    void didEndElement();
    void parserDidEndDocument();
    void handleError(ErrorCode code, const QString &reason);
    void clearAuxiliaryVariables();
    bool runReader(QXmlStreamReader &reader);
    bool isCancelled() const;

    QUrl m_url;
    MRBRSSParserDelegate *m_delegate = nullptr;
    std::shared_ptr<MRBRSSFeed> m_feed;
    std::shared_ptr<MRBRSSEntry> m_entry;
    std::vector<Frame> m_tagStack;
    QString m_tagPath;
    platform::Error m_parseError;
    std::atomic<bool> m_aborted = false;
    std::function<bool()> m_isCancelled;
};

} // namespace orvane
