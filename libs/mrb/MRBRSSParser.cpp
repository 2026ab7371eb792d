/*
 * Downloads a feed document, or takes one as a buffer, and turns it into an MRBRSSFeed in one pass
 * of a QXmlStreamReader. Each start element pushes a Frame with its attributes and empty text and
 * extends m_tagPath, and character tokens add to the top frame's text. Each end element looks up
 * its full path in the rows table, stores the text or attributes into the feed or the open entry,
 * then pops the frame. The delegate hears at most one outcome per call: rssParserDidParseFeed at
 * the end, or rssParserErrorOccurred from handleError.
 */
#include "MRBRSSParser.h"

#include "MRBPathString.h"
#include "MRBRSSAttachedMedia.h"
#include "MRBRSSCloudService.h"
#include "MRBRSSDateFormatter.h"
#include "MRBRSSEntry.h"
#include "MRBRSSFeed.h"

#include "platform/foundation/Localization.h"
#include "platform/network/HttpClient.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <limits>

namespace orvane {

// The domain of every m_parseError this parser sets, paired with an ErrorCode.
const QString MRBRSSParser::ErrorDomain = QStringLiteral("MRBRSSParserErrorDomain");

namespace {

// What the closing of an element at a known path stores.
enum class Row {
    // Feed rows write to the feed at any time. The Entry rows other than EntryEnd apply only while
    // an entry is open, and EntryEnd hands the open entry to the feed.
    FeedTitle, FeedDescription, FeedID, FeedURL, FeedLanguage, FeedCopyright, FeedCategory, FeedGenerator,
    FeedValidTime, FeedIconURL, FeedCloud, FeedDate, FeedManagingEditor, FeedAuthorName, FeedAuthorEmail,
    EntryTitle, EntryURL, EntrySummary, EntryCategory, EntryComments, EntryAuthor, EntryContent, EntryEnclosure,
    EntryID, EntryDate, EntryCopyright, EntryEnd
};

const QHash<QString, Row> &rows()
{
    // Built once on first use; RSS and Atom paths that mean the same field share a row. Prefixed
    // names such as dc:date and content:encoded are matched literally because namespace processing
    // is off, so a feed that binds the same namespace to another prefix is not read there.
    static const QHash<QString, Row> table{
        {QStringLiteral("/rss/channel/title"), Row::FeedTitle},
        {QStringLiteral("/feed/title"), Row::FeedTitle},
        {QStringLiteral("/rss/channel/description"), Row::FeedDescription},
        {QStringLiteral("/feed/subtitle"), Row::FeedDescription},
        {QStringLiteral("/feed/id"), Row::FeedID},
        {QStringLiteral("/rss/channel/link"), Row::FeedURL},
        {QStringLiteral("/feed/link"), Row::FeedURL},
        {QStringLiteral("/rss/channel/language"), Row::FeedLanguage},
        {QStringLiteral("/rss/channel/copyright"), Row::FeedCopyright},
        {QStringLiteral("/feed/rights"), Row::FeedCopyright},
        {QStringLiteral("/rss/channel/category"), Row::FeedCategory},
        {QStringLiteral("/feed/category"), Row::FeedCategory},
        {QStringLiteral("/rss/channel/generator"), Row::FeedGenerator},
        {QStringLiteral("/feed/generator"), Row::FeedGenerator},
        {QStringLiteral("/rss/channel/ttl"), Row::FeedValidTime},
        {QStringLiteral("/rss/channel/image/url"), Row::FeedIconURL},
        {QStringLiteral("/feed/icon"), Row::FeedIconURL},
        {QStringLiteral("/rss/channel/cloud"), Row::FeedCloud},
        {QStringLiteral("/rss/channel/lastBuildDate"), Row::FeedDate},
        {QStringLiteral("/rss/channel/dc:date"), Row::FeedDate},
        {QStringLiteral("/feed/updated"), Row::FeedDate},
        {QStringLiteral("/rss/channel/managingEditor"), Row::FeedManagingEditor},
        {QStringLiteral("/feed/author/name"), Row::FeedAuthorName},
        {QStringLiteral("/feed/author/email"), Row::FeedAuthorEmail},
        {QStringLiteral("/rss/channel/item/title"), Row::EntryTitle},
        {QStringLiteral("/feed/entry/title"), Row::EntryTitle},
        {QStringLiteral("/rss/channel/item/link"), Row::EntryURL},
        {QStringLiteral("/feed/entry/link"), Row::EntryURL},
        {QStringLiteral("/rss/channel/item/description"), Row::EntrySummary},
        {QStringLiteral("/feed/entry/summary"), Row::EntrySummary},
        {QStringLiteral("/rss/channel/item/category"), Row::EntryCategory},
        {QStringLiteral("/feed/entry/category"), Row::EntryCategory},
        {QStringLiteral("/rss/channel/item/comments"), Row::EntryComments},
        {QStringLiteral("/rss/channel/item/author"), Row::EntryAuthor},
        {QStringLiteral("/feed/entry/author/name"), Row::EntryAuthor},
        {QStringLiteral("/rss/channel/item/content:encoded"), Row::EntryContent},
        {QStringLiteral("/feed/entry/content"), Row::EntryContent},
        {QStringLiteral("/rss/channel/item/enclosure"), Row::EntryEnclosure},
        {QStringLiteral("/rss/channel/item/guid"), Row::EntryID},
        {QStringLiteral("/feed/entry/id"), Row::EntryID},
        {QStringLiteral("/rss/channel/item/pubDate"), Row::EntryDate},
        {QStringLiteral("/rss/channel/item/dc:date"), Row::EntryDate},
        {QStringLiteral("/feed/entry/updated"), Row::EntryDate},
        {QStringLiteral("/feed/entry/rights"), Row::EntryCopyright},
        {QStringLiteral("/rss/channel/item"), Row::EntryEnd},
        {QStringLiteral("/feed/entry"), Row::EntryEnd},
    };
    return table;
}

// The leading decimal integer of text (after white space, with a sign), 0 when
// there is none, saturated at the 32-bit limits.
qint64 leadingInt32(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    // A lone sign is accepted and leaves no digits, so "-" gives 0.
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            break;
        // Each step caps the value at 2^31, one past the largest qint32, so long digit runs cannot
        // overflow and the negated cap is exactly the smallest qint32: "99999999999" gives
        // 2147483647 and "-99999999999" gives -2147483648.
        value = std::min<qint64>(value * 10 + (c.unicode() - u'0'), qint64(std::numeric_limits<qint32>::max()) + 1);
    }
    value = negative ? -value : value;
    return std::clamp<qint64>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
}

// The leading decimal number of text as a single-precision value; 0 when there is none.
double leadingFloat(QStringView text)
{
    // Accepts leading white space, a sign, digits with an optional point or a point with digits,
    // and an exponent: "60 minutes" gives 60, ".5" gives 0.5 and "abc" gives 0.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?"));
    const QRegularExpressionMatch match = number.match(text.toString());
    // toFloat goes through single precision, so a value such as 0.1 comes back as the nearest
    // float, not the nearest double.
    return match.hasMatch() ? double(match.capturedView(0).trimmed().toFloat()) : 0.0;
}

// The attribute's value, or the element's text when the attribute is absent.
QString attributeOrText(const QXmlStreamAttributes &attributes, const QString &name, const QString &text)
{
    // Atom link and category carry their value in href and term, and RSS carries it in the text;
    // an attribute that is present but empty wins over the text.
    return attributes.hasAttribute(name) ? attributes.value(name).toString() : text;
}

QString attribute(const QXmlStreamAttributes &attributes, const QString &name)
{
    return attributes.hasAttribute(name) ? attributes.value(name).toString() : QString();
}

} // namespace

MRBRSSParser::MRBRSSParser(const QUrl &url, MRBRSSParserDelegate *delegate) : m_url(url), m_delegate(delegate)
{
}

MRBRSSParser::~MRBRSSParser() = default;

bool MRBRSSParser::isCancelled() const
{
    // There are two cancellation sources, the flag set by abortParsing and the optional
    // m_isCancelled callback; either one stops both the download and the reading.
    return m_aborted.load() || (m_isCancelled && m_isCancelled());
}

void MRBRSSParser::abortParsing()
{
    // m_aborted is read with load(), so setting it from another thread while parse runs stops the
    // read at its next token check.
    m_aborted = true;
}

bool MRBRSSParser::parse()
{
    m_feed.reset();
    m_parseError = {};
    // The abort flag is cleared on entry, so an abortParsing call made before parse starts has no
    // effect.
    m_aborted = false;
    platform::HttpClient::Options options;
    // The document size limit is also given to the download as its body limit.
    options.maxBodySize = maxDocumentSize;
    options.isCancelled = [this] { return isCancelled(); };
    const platform::HttpResponse response = platform::HttpClient::get(m_url, options);
    // A failed download sets m_parseError with CannotLoad and the transport's failureReason.
    if (!response.ok) {
        // Nothing was parsed, so the delegate hears nothing; the reason stays readable.
        m_parseError = platform::Error(ErrorDomain, CannotLoad, platform::localized(QStringLiteral("NewsFeedCannotBeRead")),
                                       response.error.failureReason);
        return false;
    }
    return parseData(response.body);
}

bool MRBRSSParser::parseData(const QByteArray &document)
{
    m_feed.reset();
    m_entry.reset();
    m_parseError = {};
    // The size is checked here as well as in the download, so a buffer from any source is bounded.
    // The feed is started first, which leaves an empty MRBRSSFeed in place when the error is
    // reported.
    if (document.size() > maxDocumentSize) {
        parserDidStartDocument();
        handleError(TooLarge, QStringLiteral("The document is larger than %1 bytes.").arg(maxDocumentSize));
        return false;
    }
    QXmlStreamReader reader(document);
    // With namespace processing off, qualifiedName keeps the prefixes, which is what the dc: and
    // content: paths in rows() expect.
    reader.setNamespaceProcessing(false);
    return runReader(reader);
}

bool MRBRSSParser::runReader(QXmlStreamReader &reader)
{
    while (!reader.atEnd()) {
        // Cancellation is checked before every token, not only between elements.
        if (isCancelled()) {
            handleError(Aborted, QStringLiteral("Reading was stopped."));
            return false;
        }
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            parserDidStartDocument();
            break;
        case QXmlStreamReader::DTD:
            // Entities of the document's own make expansion attacks possible and no
            // feed needs them.
            if (!reader.entityDeclarations().isEmpty()) {
                handleError(DeclaresEntities, QStringLiteral("The document declares entities."));
                return false;
            }
            break;
        case QXmlStreamReader::ProcessingInstruction:
            foundProcessingInstruction(reader.processingInstructionTarget().toString(),
                                       reader.processingInstructionData().toString());
            break;
        case QXmlStreamReader::StartElement:
            // The depth is checked before the frame is pushed, so maxDepth frames can be open and
            // the next start element fails.
            if (int(m_tagStack.size()) >= maxDepth) {
                handleError(TooDeep, QStringLiteral("Elements are nested more than %1 deep.").arg(maxDepth));
                return false;
            }
            didStartElement(reader.qualifiedName().toString(), reader.attributes());
            break;
        case QXmlStreamReader::Characters:
            // Text spread over several tokens, such as text around a CDATA section, is joined in
            // the top frame.
            foundCharacters(reader.text());
            break;
        case QXmlStreamReader::EndElement:
            didEndElement();
            break;
        case QXmlStreamReader::EndDocument:
            parserDidEndDocument();
            return true;
        case QXmlStreamReader::Invalid:
            handleError(NotWellFormed, QStringLiteral("%1 (line %2, column %3)")
                                           .arg(reader.errorString())
                                           .arg(reader.lineNumber())
                                           .arg(reader.columnNumber()));
            return false;
        default: // comments, undeclared entity references of an external DTD
            break;
        }
    }
    // The reader ends without EndDocument only on an error.
    handleError(NotWellFormed, reader.errorString());
    return false;
}

void MRBRSSParser::parserDidStartDocument()
{
    // Every document starts with a fresh feed, an empty stack and the root path "/".
    m_feed = std::make_shared<MRBRSSFeed>();
    m_tagStack.clear();
    m_tagPath = QStringLiteral("/");
}

void MRBRSSParser::foundProcessingInstruction(const QString &target, const QString &data)
{
    // When no feed exists yet, the instruction is ignored, since there is no feed to take the
    // address.
    if (target != u"xml-stylesheet" || !m_feed)
        return;
    // Only a type of text/css is taken: the data type="text/css" href="style.css" sets the address
    // to style.css, and any other type leaves it unset.
    if (valueOfAttribute(QStringLiteral("type"), data) == u"text/css")
        m_feed->setStyleSheetURL(valueOfAttribute(QStringLiteral("href"), data));
}

void MRBRSSParser::didStartElement(const QString &name, const QXmlStreamAttributes &attributes)
{
    // A start element that arrives with no feed yet starts one, so didEndElement can dereference
    // m_feed whenever a frame exists.
    if (!m_feed)
        parserDidStartDocument();
    // The names are tested at any depth, not only at the root, so the last rss or feed element
    // seen sets the type.
    if (name == u"rss")
        m_feed->setType(MRBRSSFeed::RSS);
    else if (name == u"feed")
        m_feed->setType(MRBRSSFeed::Atom);
    else if (name == u"item" || name == u"entry")
        m_entry = std::make_shared<MRBRSSEntry>();
    // The text starts empty rather than null: an empty element stores "", not "absent".
    m_tagStack.push_back(Frame{attributes, QStringLiteral("")});
    MRB_appendPathComponent(m_tagPath, name);
}

void MRBRSSParser::foundCharacters(QStringView text)
{
    // Only the innermost open element collects text, so a parent's text excludes its children's.
    if (!m_tagStack.empty())
        m_tagStack.back().text += text;
}

void MRBRSSParser::didEndElement()
{
    if (m_tagStack.empty())
        return;
    // These references stay valid until the pop at the end, which comes after their last use.
    const Frame &frame = m_tagStack.back();
    const QString &text = frame.text;
    const QXmlStreamAttributes &attributes = frame.attributes;
    // The full path from the root selects the row, so title under /rss/channel sets the feed title
    // while title under /rss/channel/item sets the entry title.
    const auto row = rows().constFind(m_tagPath);
    MRBRSSFeed &feed = *m_feed;
    MRBRSSEntry *entry = m_entry.get();
    if (row != rows().constEnd()) {
        switch (*row) {
        case Row::FeedTitle: feed.setTitle(text); break;
        case Row::FeedDescription: feed.setDescriptionText(text); break;
        case Row::FeedID: feed.setID(text); break;
        case Row::FeedURL: feed.setUrl(attributeOrText(attributes, QStringLiteral("href"), text)); break;
        case Row::FeedLanguage: feed.setLanguage(text); break;
        case Row::FeedCopyright: feed.setCopyright(text); break;
        case Row::FeedCategory: feed.categories().append(attributeOrText(attributes, QStringLiteral("term"), text)); break;
        case Row::FeedGenerator: feed.setGenerator(text); break;
        case Row::FeedValidTime: feed.setValidTime(leadingFloat(text)); break;
        case Row::FeedIconURL: feed.setIconURL(text); break;
        case Row::FeedCloud: {
            auto cloud = std::make_shared<MRBRSSCloudService>();
            cloud->setDomain(attribute(attributes, QStringLiteral("domain")));
            // A missing or non-numeric port becomes 0, and the other attributes stay null when
            // absent.
            cloud->setPort(leadingInt32(attribute(attributes, QStringLiteral("port"))));
            cloud->setPath(attribute(attributes, QStringLiteral("path")));
            cloud->setProcedure(attribute(attributes, QStringLiteral("registerProcedure")));
            cloud->setProtocol(attribute(attributes, QStringLiteral("protocol")));
            feed.setCloudService(std::move(cloud));
            break;
        }
        // Unreadable text stores an invalid date, which clears any date set earlier.
        case Row::FeedDate: feed.setDate(dateFromString(text)); break;
        case Row::FeedManagingEditor: feed.setAuthor(text); break;
        case Row::FeedAuthorName: // the name comes first, whichever element was first
            // For example, an email "e" closed first stores "e", and a name "n" closed after it
            // gives "n (e)"; the email row builds the same order from the other side.
            feed.setAuthor(feed.author().isNull() ? text : QStringLiteral("%1 (%2)").arg(text, feed.author()));
            break;
        case Row::FeedAuthorEmail:
            feed.setAuthor(feed.author().isNull() ? text : QStringLiteral("%1 (%2)").arg(feed.author(), text));
            break;
        case Row::EntryEnd:
            if (m_entry)
                feed.articles().append(std::exchange(m_entry, nullptr));
            break;
        default:
            // Entry rows are ignored when no entry is open, for example after a nested item has
            // closed the outer one.
            if (entry) {
                switch (*row) {
                case Row::EntryTitle: entry->setTitle(text); break;
                case Row::EntryURL: entry->setURL(attributeOrText(attributes, QStringLiteral("href"), text)); break;
                case Row::EntrySummary: entry->setSummary(text); break;
                case Row::EntryCategory:
                    entry->categories().append(attributeOrText(attributes, QStringLiteral("term"), text));
                    break;
                case Row::EntryComments: entry->setComments(text); break;
                case Row::EntryAuthor: entry->setAuthor(text); break;
                case Row::EntryContent: entry->setContent(text); break;
                case Row::EntryEnclosure: {
                    auto media = std::make_shared<MRBRSSAttachedMedia>();
                    media->setURL(attribute(attributes, QStringLiteral("url")));
                    // A missing or non-numeric length becomes 0, and lengths beyond the qint32
                    // range saturate.
                    media->setLength(leadingInt32(attribute(attributes, QStringLiteral("length"))));
                    media->setType(attribute(attributes, QStringLiteral("type")));
                    entry->setAttachedMedia(std::move(media));
                    break;
                }
                case Row::EntryID: entry->setID(text); break;
                case Row::EntryDate: entry->setDate(dateFromString(text)); break;
                case Row::EntryCopyright: entry->setCopyright(text); break;
                default: break;
                }
            }
            break;
        }
    }
    // Every end element that has an open frame pops it, which keeps the stack and m_tagPath in
    // step with the open elements.
    m_tagStack.pop_back();
    MRB_deleteLastPathComponent(m_tagPath);
}

void MRBRSSParser::parserDidEndDocument()
{
    if (!m_feed)
        parserDidStartDocument();
    if (m_delegate)
        m_delegate->rssParserDidParseFeed(*this, m_feed);
    // The working state is cleared after the delegate returns, and m_feed is kept.
    clearAuxiliaryVariables();
}

void MRBRSSParser::handleError(ErrorCode code, const QString &reason)
{
    // The error is stored before the delegate runs, so it is already set during the callback and
    // stays readable afterwards.
    m_parseError =
        platform::Error(ErrorDomain, code, platform::localized(QStringLiteral("NewsFeedCannotBeRead")), reason);
    clearAuxiliaryVariables();
    if (m_delegate)
        m_delegate->rssParserErrorOccurred(*this, m_parseError);
}

void MRBRSSParser::clearAuxiliaryVariables()
{
    // m_feed is not reset here, so after an error the partly built feed remains until the next
    // parse or parseData.
    m_tagStack.clear();
    m_tagPath.clear();
    m_entry.reset();
}

QDateTime MRBRSSParser::dateFromString(const QString &text)
{
    return MRBRSSDateFormatter::dateFromString(text);
}

QString MRBRSSParser::valueOfAttribute(const QString &name, const QString &data)
{
    // The pattern is built on each call from the escaped name and takes the text up to the next
    // double quote. For the name href and the data href = "a.css" it gives a.css; single-quoted or
    // empty values give a null QString.
    const QRegularExpression pattern(QRegularExpression::escape(name) + QStringLiteral("\\s*=\\s*\"([^\"]+)"));
    const QRegularExpressionMatch match = pattern.match(data);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace orvane
