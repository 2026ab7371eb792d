/*
 * Builds attributed test text from strings and control tags in order, and writes such text back as
 * a compact shape string. shapeOf walks each character and asks TagsAnalysis whether a tag sits
 * there. If so, the character becomes the tag's class name without "Tag", a scope sign and a
 * letter. Letters are given to tag ids in the order they are first seen.
 */
#include "support/TaggedText.h"

#include "tags/TagsAnalysis.h"

#include <QHash>

namespace orvane::test {

using platform::AttributedString;

AttributedString tagged(std::initializer_list<Piece> pieces)
{
    AttributedString text;
    for (const Piece &piece : pieces) {
        if (const QString *string = std::get_if<QString>(&piece))
            text.append(AttributedString(*string));
        else
            text.append(AttributedString::withAttachment(std::get<std::shared_ptr<ControlTag>>(piece)));
    }
    return text;
}

QString shapeOf(const AttributedString &text)
{
    QHash<QString, QChar> letters;
    QString out;
    const QString &string = text.string();
    for (qsizetype i = 0; i < string.size(); ++i) {
        const auto tag = TagsAnalysis::controlTagAt(text, uint64_t(i));
        if (!tag) {
            out += string[i];
            continue;
        }
        if (!letters.contains(tag->tagId()))
            letters.insert(tag->tagId(), QChar(char16_t(u'A' + letters.size())));
        const QChar scope = tag->scopeType() == ControlTagScopeGlobal      ? u'='
                            : tag->scopeType() == ControlTagScopeLocalBegin ? u'+'
                                                                            : u'-';
        QString name = tag->className();
        name.chop(3); // "Tag"
        out += u'<' + name + scope + letters.value(tag->tagId()) + u'>';
    }
    return out;
}

} // namespace orvane::test
