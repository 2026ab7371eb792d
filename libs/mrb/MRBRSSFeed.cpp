/*
 * Writes and reads the feed record through the keyed archive. The article list becomes an
 * NSMutableArray of entry objects. The cloud service, the date and the category list go through
 * the MRBRSSCoding helpers.
 */
#include "MRBRSSFeed.h"

#include "MRBRSSCloudService.h"
#include "MRBRSSCoding.h"
#include "MRBRSSEntry.h"
#include "MRBRecordVersion.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

#include <algorithm>

namespace orvane {

using platform::ArchiveValue;

void MRBRSSFeed::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeString(m_styleSheet, StyleSheetKey);
    coder.encodeString(m_styleSheetURL, StyleSheetURLKey);
    coder.encodeString(m_title, TitleKey);
    coder.encodeString(m_descriptionText, DescriptionKey);
    coder.encodeString(m_url, URLKey);
    MRBRSSCoding::encodeDate(coder, m_date, DateKey);
    coder.encodeString(m_author, AuthorKey);
    ArchiveValue::Array articles;
    articles.reserve(m_articles.size());
    // Null article pointers are skipped, so the archived array holds only real entries and may be
    // shorter than m_articles.
    for (const auto &article : m_articles) {
        if (article)
            articles.append(ArchiveValue::fromObject(article));
    }
    coder.encodeObject(ArchiveValue::fromArray(articles, QStringLiteral("NSMutableArray")), ArticlesKey);
    coder.encodeString(m_ID, IDKey);
    coder.encodeString(m_language, LanguageKey);
    coder.encodeString(m_copyright, CopyrightKey);
    MRBRSSCoding::encodeStrings(coder, m_categories, CategoriesKey);
    coder.encodeString(m_generator, GeneratorKey);
    coder.encodeString(m_iconURL, IconURLKey);
    MRBRSSCoding::encodeRecord(coder, m_cloudService, CloudServiceKey);
    coder.encodeInteger(m_type, TypeKey);
    coder.encodeDouble(m_validTime, ValidTimeKey);
    MRBRecordVersion::encode(coder, ClassName);
}

bool MRBRSSFeed::initWithCoder(platform::KeyedUnarchiver &coder)
{
    // An incompatible version leaves every field at its default, and the method still returns
    // true.
    if (!MRBRecordVersion::isCompatible(coder, ClassName, MRBRecordVersion::Comparison::Unsigned))
        return true;
    // The archived integer is 64-bit and is clamped to the qint32 field, so 5000000000 is stored
    // as 2147483647 instead of wrapping.
    m_type = qint32(std::clamp<qint64>(coder.decodeInteger(TypeKey), INT32_MIN, INT32_MAX));
    m_styleSheet = coder.decodeString(StyleSheetKey);
    m_styleSheetURL = coder.decodeString(StyleSheetURLKey);
    m_title = coder.decodeString(TitleKey);
    m_descriptionText = coder.decodeString(DescriptionKey);
    m_url = coder.decodeString(URLKey);
    m_date = MRBRSSCoding::decodeDate(coder, DateKey);
    m_author = coder.decodeString(AuthorKey);
    const ArchiveValue articles =
        coder.decodeObjectOfClasses(ArticlesKey, {QStringLiteral("NSArray"), MRBRSSEntry::ClassName});
    for (const ArchiveValue &article : articles.toArray()) {
        // Elements that are not entries are dropped; the rest are appended to m_articles in
        // archive order.
        if (auto entry = article.objectAs<MRBRSSEntry>())
            m_articles.append(std::move(entry));
    }
    m_ID = coder.decodeString(IDKey);
    m_language = coder.decodeString(LanguageKey);
    m_copyright = coder.decodeString(CopyrightKey);
    m_categories = MRBRSSCoding::decodeStrings(coder, CategoriesKey);
    m_generator = coder.decodeString(GeneratorKey);
    m_validTime = coder.decodeDouble(ValidTimeKey);
    m_iconURL = coder.decodeString(IconURLKey);
    m_cloudService = coder.decodeObjectOfClass<MRBRSSCloudService>(CloudServiceKey, MRBRSSCloudService::ClassName);
    return true;
}

} // namespace orvane
