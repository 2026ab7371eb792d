#pragma once
// A keyed archiver that marks the document text being written: tags under it code
// only their scope and tag id, and their value boxes travel separately as the
// dictionary tag id → box (the document's "tagInstances.plist").
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/KeyedArchiver.h"
#include "tags/TagValueContainer.h"

#include <QByteArray>

namespace orvane {

class TextArchiver final : public platform::KeyedArchiver {
public:
    TextArchiver() = default;

    /// The archive of `text` as the document writes it (root object: the text as
    /// "NSMutableAttributedString"); empty when it could not be written.
    static QByteArray archivedText(const platform::AttributedString &text);
    /// The boxes of the tags in `text` by tag id (tags without a box are left out).
    static TagValuesDictionary tagValuesDictionary(const platform::AttributedString &text);
    /// A keyed archive whose root is an "NSDictionary" of tag id → TagValueContainer.
    static QByteArray archivedTagValues(const TagValuesDictionary &dictionary);
};

} // namespace orvane
