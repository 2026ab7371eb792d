/*
 * Declares the article record as a Coding subclass. It has get and set accessors over private
 * fields, a key constant for each field, and the archive methods defined in MRBRSSEntry.cpp that
 * map each field to its key. The parser fills it through the setters and the live category list.
 */
#pragma once
// One article of a news feed: an RSS item or an Atom entry. Its ID (the RSS guid
// or the Atom id) is the identity the read marks use. Absent strings are null
// QStrings, an absent date is an invalid QDateTime.
#include "platform/foundation/Coding.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

namespace orvane {

// It is only held through shared_ptr here, so a forward declaration is enough.
class MRBRSSAttachedMedia;

class MRBRSSEntry final : public platform::Coding
{
public:
    // Returned by className(), registered as the class name in MRBRSSCoding, and passed to the
    // record version helpers.
    static inline const QString ClassName = QStringLiteral("MRBRSSEntry");
    // The key strings are part of the stored format: if one is changed, fields in existing
    // archives are no longer found under it.
    static inline const QString TitleKey = QStringLiteral("MRBRSSEntryTitleKey");
    static inline const QString URLKey = QStringLiteral("MRBRSSEntryURLKey");
    static inline const QString IDKey = QStringLiteral("MRBRSSEntryIDKey");
    static inline const QString DateKey = QStringLiteral("MRBRSSEntryDateKey");
    static inline const QString SummaryKey = QStringLiteral("MRBRSSEntrySummaryKey");
    static inline const QString CategoriesKey = QStringLiteral("MRBRSSEntryCategoriesKey");
    static inline const QString CommentsKey = QStringLiteral("MRBRSSEntryCommentsKey");
    static inline const QString ContentKey = QStringLiteral("MRBRSSEntryContentKey");
    static inline const QString CopyrightKey = QStringLiteral("MRBRSSEntryCopyrightKey");
    static inline const QString AttachedMediaKey = QStringLiteral("MRBRSSEntryAttachedMediaKey");
    static inline const QString AuthorKey = QStringLiteral("MRBRSSEntryAuthorKey");

    const QString &title() const { return m_title; }
    void setTitle(const QString &value) { m_title = value; }
    const QString &URL() const { return m_URL; }
    void setURL(const QString &value) { m_URL = value; }
    const QString &ID() const { return m_ID; }
    void setID(const QString &value) { m_ID = value; }
    // Filled from pubDate, dc:date or Atom updated; text that MRBRSSDateFormatter cannot read
    // stores an invalid date.
    const QDateTime &date() const { return m_date; }
    void setDate(const QDateTime &value) { m_date = value; }
    /// The HTML shown in the News view.
    const QString &summary() const { return m_summary; }
    void setSummary(const QString &value) { m_summary = value; }
    /// The live list: the parser appends to it.
    QStringList &categories() { return m_categories; }
    const QStringList &categories() const { return m_categories; }
    // Filled only from the RSS comments element, so Atom entries leave it null.
    const QString &comments() const { return m_comments; }
    void setComments(const QString &value) { m_comments = value; }
    // Filled from RSS content:encoded or Atom content, as the collected text of that element.
    const QString &content() const { return m_content; }
    void setContent(const QString &value) { m_content = value; }
    const QString &copyright() const { return m_copyright; }
    void setCopyright(const QString &value) { m_copyright = value; }
    // Null when the item has no enclosure; each enclosure element the parser closes replaces the
    // previous one.
    const std::shared_ptr<MRBRSSAttachedMedia> &attachedMedia() const { return m_attachedMedia; }
    void setAttachedMedia(std::shared_ptr<MRBRSSAttachedMedia> value) { m_attachedMedia = std::move(value); }
    const QString &author() const { return m_author; }
    void setAuthor(const QString &value) { m_author = value; }

    QString className() const override { return ClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver &coder) override;

private:
    QString m_title;
    QString m_URL;
    QString m_ID;
    QDateTime m_date;
    QString m_summary;
    QStringList m_categories;
    QString m_comments;
    QString m_content;
    QString m_copyright;
    std::shared_ptr<MRBRSSAttachedMedia> m_attachedMedia;
    QString m_author;
};

} // namespace orvane
