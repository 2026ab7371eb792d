/*
 * Writes and reads an article record through the keyed archive, one key per field, using the
 * shared helpers for the date, the category list and the attached media.
 */
#include "MRBRSSEntry.h"

#include "MRBRSSAttachedMedia.h"
#include "MRBRSSCoding.h"
#include "MRBRecordVersion.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace orvane {

void MRBRSSEntry::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeString(m_title, TitleKey);
    coder.encodeString(m_URL, URLKey);
    coder.encodeString(m_ID, IDKey);
    MRBRSSCoding::encodeDate(coder, m_date, DateKey);
    coder.encodeString(m_summary, SummaryKey);
    MRBRSSCoding::encodeStrings(coder, m_categories, CategoriesKey);
    coder.encodeString(m_comments, CommentsKey);
    coder.encodeString(m_content, ContentKey);
    coder.encodeString(m_copyright, CopyrightKey);
    MRBRSSCoding::encodeRecord(coder, m_attachedMedia, AttachedMediaKey);
    coder.encodeString(m_author, AuthorKey);
    // The version marker is written after the fields, and initWithCoder checks it before reading
    // any of them.
    MRBRecordVersion::encode(coder, ClassName);
}

bool MRBRSSEntry::initWithCoder(platform::KeyedUnarchiver &coder)
{
    // When the version check fails, no field is read and the record keeps its defaults, yet the
    // method still reports success.
    if (!MRBRecordVersion::isCompatible(coder, ClassName, MRBRecordVersion::Comparison::Unsigned))
        return true;
    m_title = coder.decodeString(TitleKey);
    m_URL = coder.decodeString(URLKey);
    m_ID = coder.decodeString(IDKey);
    m_date = MRBRSSCoding::decodeDate(coder, DateKey);
    m_summary = coder.decodeString(SummaryKey);
    m_categories = MRBRSSCoding::decodeStrings(coder, CategoriesKey);
    m_comments = coder.decodeString(CommentsKey);
    m_content = coder.decodeString(ContentKey);
    m_copyright = coder.decodeString(CopyrightKey);
    // The class name restricts what this key may decode to; encodeRecord writes no key at all when
    // there is no media.
    m_attachedMedia = coder.decodeObjectOfClass<MRBRSSAttachedMedia>(AttachedMediaKey, MRBRSSAttachedMedia::ClassName);
    m_author = coder.decodeString(AuthorKey);
    return true;
}

} // namespace orvane
