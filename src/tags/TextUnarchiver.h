#pragma once
// A keyed unarchiver for the document text: the tags it decodes take their value
// boxes from its dictionary (tag id → box), so all tags with one id share one box.
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "tags/TagValueContainer.h"

#include <QByteArray>

#include <optional>

namespace orvane {

class TextUnarchiver final : public platform::KeyedUnarchiver {
public:
    /// An unarchiver over `data` that hands `dictionary` to the tags it decodes
    /// (an empty dictionary stands for none).
    TextUnarchiver(TagValuesDictionary dictionary, const QByteArray &data);

    const TagValuesDictionary &tagValuesDictionary() const { return m_dictionary; }

    /// The box the tags with `tagId` share when the dictionary has no usable box
    /// for them (made by the first such tag); null until then.
    std::shared_ptr<TagValueContainer> replacementBox(const QString &tagId) const;
    void setReplacementBox(const QString &tagId, std::shared_ptr<TagValueContainer> box);

    /// Decodes the root object as attributed text (registers the text and tag
    /// classes first); none for anything else.
    std::optional<platform::AttributedString> decodeText();

    /// The document text of `data` with boxes from `dictionary`; none when it is not text.
    static std::optional<platform::AttributedString> unarchiveText(const TagValuesDictionary &dictionary,
                                                                   const QByteArray &data);
    /// The dictionary of an archive written by TextArchiver::archivedTagValues;
    /// entries that are not boxes are left out; none when the root is not a dictionary.
    static std::optional<TagValuesDictionary> unarchiveTagValues(const QByteArray &data);

private:
    TagValuesDictionary m_dictionary;
    TagValuesDictionary m_replacements;
};

} // namespace orvane
