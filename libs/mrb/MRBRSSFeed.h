/*
 * Declares the feed record, a Coding subclass with a key constant and a get/set pair for each
 * field. It also has live list accessors for the articles and categories, which the parser appends
 * to, and archive methods defined in MRBRSSFeed.cpp. The parser builds one feed per document. The
 * entries and the cloud service it holds are shared with anyone else who keeps those pointers.
 */
#pragma once
// One parsed news document (RSS 2.0 or Atom) with its articles in document
// order. Absent strings are null QStrings, an absent date is an invalid QDateTime.
#include "platform/foundation/Coding.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace orvane {

// These types are held only through shared_ptr, so forward declarations are enough.
class MRBRSSCloudService;
class MRBRSSEntry;

class MRBRSSFeed final : public platform::Coding
{
public:
    /// The kind of document: root element "rss" or "feed".
    enum Type : qint32 { RSS = 0, Atom = 1 };

    // Returned by className(), registered in MRBRSSCoding and passed to the record version
    // helpers; the Key strings below are the stored format, so renaming one hides that field in
    // existing archives.
    static inline const QString ClassName = QStringLiteral("MRBRSSFeed");
    static inline const QString TypeKey = QStringLiteral("MRBRSSFeedTypeKey");
    static inline const QString StyleSheetKey = QStringLiteral("MRBRSSFeedStyleSheetKey");
    static inline const QString StyleSheetURLKey = QStringLiteral("MRBRSSFeedStyleSheetURLKey");
    static inline const QString TitleKey = QStringLiteral("MRBRSSFeedTitleKey");
    static inline const QString DescriptionKey = QStringLiteral("MRBRSSFeedDescriptionKey");
    static inline const QString URLKey = QStringLiteral("MRBRSSFeedURLKey");
    static inline const QString DateKey = QStringLiteral("MRBRSSFeedDateKey");
    static inline const QString AuthorKey = QStringLiteral("MRBRSSFeedAuthorKey");
    static inline const QString ArticlesKey = QStringLiteral("MRBRSSFeedArticlesKey");
    static inline const QString IDKey = QStringLiteral("MRBRSSFeedIDKey");
    static inline const QString LanguageKey = QStringLiteral("MRBRSSFeedLanguageKey");
    static inline const QString CopyrightKey = QStringLiteral("MRBRSSFeedCopyrightKey");
    static inline const QString CategoriesKey = QStringLiteral("MRBRSSFeedCategoriesKey");
    static inline const QString GeneratorKey = QStringLiteral("MRBRSSFeedGeneratorKey");
    static inline const QString ValidTimeKey = QStringLiteral("MRBRSSFeedValidTimeKey");
    static inline const QString IconURLKey = QStringLiteral("MRBRSSFeedIconURLKey");
    static inline const QString CloudServiceKey = QStringLiteral("MRBRSSFeedCloudServiceKey");

    using Articles = QList<std::shared_ptr<MRBRSSEntry>>;

    // The getter returns the raw qint32, not Type: a decoded archive may hold any clamped integer,
    // so a value other than RSS or Atom is possible.
    qint32 type() const { return m_type; }
    void setType(qint32 value) { m_type = value; }
    /// The text of the feed's CSS style sheet (downloaded after parsing).
    const QString &styleSheet() const { return m_styleSheet; }
    void setStyleSheet(const QString &value) { m_styleSheet = value; }
    /// The address of the "xml-stylesheet" processing instruction.
    const QString &styleSheetURL() const { return m_styleSheetURL; }
    void setStyleSheetURL(const QString &value) { m_styleSheetURL = value; }
    const QString &title() const { return m_title; }
    void setTitle(const QString &value) { m_title = value; }
    const QString &descriptionText() const { return m_descriptionText; }
    void setDescriptionText(const QString &value) { m_descriptionText = value; }
    // Atom link elements give their href and RSS link gives its text; with several links, the last
    // one closed wins.
    const QString &url() const { return m_url; }
    void setUrl(const QString &value) { m_url = value; }
    // Filled from lastBuildDate, dc:date or Atom updated; it is invalid when absent or unreadable.
    const QDateTime &date() const { return m_date; }
    void setDate(const QDateTime &value) { m_date = value; }
    // Filled from RSS managingEditor, or for Atom from the author name and email combined as "name
    // (email)".
    const QString &author() const { return m_author; }
    void setAuthor(const QString &value) { m_author = value; }
    /// The live list of articles, in document order.
    Articles &articles() { return m_articles; }
    const Articles &articles() const { return m_articles; }
    const QString &ID() const { return m_ID; }
    void setID(const QString &value) { m_ID = value; }
    const QString &language() const { return m_language; }
    void setLanguage(const QString &value) { m_language = value; }
    const QString &copyright() const { return m_copyright; }
    void setCopyright(const QString &value) { m_copyright = value; }
    /// The live list of the feed's categories.
    QStringList &categories() { return m_categories; }
    const QStringList &categories() const { return m_categories; }
    const QString &generator() const { return m_generator; }
    void setGenerator(const QString &value) { m_generator = value; }
    /// The RSS "ttl" as given (no unit conversion).
    double validTime() const { return m_validTime; }
    void setValidTime(double value) { m_validTime = value; }
    // Filled from RSS image/url or Atom icon, taken as text.
    const QString &iconURL() const { return m_iconURL; }
    void setIconURL(const QString &value) { m_iconURL = value; }
    // Null unless the RSS channel has a cloud element.
    const std::shared_ptr<MRBRSSCloudService> &cloudService() const { return m_cloudService; }
    void setCloudService(std::shared_ptr<MRBRSSCloudService> value) { m_cloudService = std::move(value); }

    QString className() const override { return ClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver &coder) override;

private:
    // A new feed is RSS until the parser sees a feed element.
    qint32 m_type = RSS;
    QString m_styleSheet;
    QString m_styleSheetURL;
    QString m_title;
    QString m_descriptionText;
    QString m_url;
    QDateTime m_date;
    QString m_author;
    // May hold null pointers if they are added through the live list; encoding skips them.
    Articles m_articles;
    QString m_ID;
    QString m_language;
    QString m_copyright;
    QStringList m_categories;
    QString m_generator;
    // Stays 0 when the feed has no ttl or its text has no leading number.
    double m_validTime = 0;
    QString m_iconURL;
    std::shared_ptr<MRBRSSCloudService> m_cloudService;
};

} // namespace orvane
