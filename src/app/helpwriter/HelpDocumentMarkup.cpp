/*
 * Turns the help markup into an attributed string whose control tags are attachments, then loads
 * that string into a document. parse splits the markup into lines and writes each "# " line as a
 * chapter tag plus a bold heading. It hands every other line to parseLine, which scans the line's
 * {tag} tokens with one pattern and writes the text between them in the body font. parseLine keeps
 * a per-line stack of open pairs, so each closing token gets a closing tag built from its
 * innermost opening. fillDocument puts the parsed text into the document's storage, binds its tags
 * and leaves edit mode.
 */
#include "app/helpwriter/HelpDocumentMarkup.h"

#include "document/Document.h"
#include "platform/foundation/FontDescriptor.h"
#include "tags/ChapterTag.h"
#include "tags/RateTag.h"
#include "tags/SilenceTag.h"
#include "tags/SkipTextTag.h"
#include "tags/TextModeTag.h"
#include "tags/VolumeTag.h"

#include <QRegularExpression>

#include <vector>

namespace orvane {

using platform::AttributedString;
using platform::AttributeName::Font;
using platform::FontDescriptor;

namespace {

const QString FontFamily = QStringLiteral("DejaVu Sans");

platform::Attributes bodyAttributes()
{
    return {{Font, FontDescriptor(FontFamily, 13)}};
}

platform::Attributes headingAttributes()
{
    return {{Font, FontDescriptor(FontFamily, 18, FontDescriptor::Bold)}};
}

// One entry of a line's stack of open pairs: the markup name that a closing token must match, and
// the opening tag its closing tag is built from.
struct OpenPair {
    QString name;
    std::shared_ptr<ControlTag> opening;
};

/// A closing tag of `opening`'s class sharing its id and value.
std::shared_ptr<ControlTag> closingFor(const std::shared_ptr<ControlTag> &opening)
{
    // Copying the opening keeps the closing tag in the same class, and the shared id ties the two
    // into one pair; for example, {rate 180} yields a closing rate tag that also carries 180.
    std::shared_ptr<ControlTag> closing = opening->copy();
    closing->setScopeType(ControlTagScopeLocalEnd);
    closing->setTagId(opening->tagId());
    closing->reuseValueFromTag(opening);
    return closing;
}

bool parseLine(const QString &line, AttributedString &out, QString *error)
{
    // Captures an optional slash, a lowercase name and an optional argument of digits and dots:
    // "{rate 180}" gives "", "rate", "180" and "{/rate}" gives "/", "rate", "". Tokens such as
    // "{Rate}" or "{rate -1}" do not match and stay text.
    static const QRegularExpression tagPattern(QStringLiteral(R"(\{(/?)([a-z]+)(?: ([0-9.]+))?\})"));
    std::vector<OpenPair> open;
    // Index just past the previous token; the text from here to the next token's start is written
    // as body text.
    qsizetype position = 0;
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    for (auto it = tagPattern.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The text run before this token; it is empty when the token starts the line or directly
        // follows another token.
        out.append(AttributedString(line.mid(position, match.capturedStart() - position), bodyAttributes()));
        position = match.capturedEnd();
        const bool closing = !match.captured(1).isEmpty();
        const QString name = match.captured(2);
        const QString argument = match.captured(3);
        if (closing) {
            // Only the innermost open pair may close, so "{rate 200}{spell}x{/rate}" fails because
            // spell is still on top.
            if (open.empty() || open.back().name != name)
                return fail(QStringLiteral("Unexpected {/%1}").arg(name));
            out.append(AttributedString::withAttachment(closingFor(open.back().opening), bodyAttributes()));
            open.pop_back();
            continue;
        }
        std::shared_ptr<ControlTag> tag;
        // Rate, volume and silence need their argument; without it, "{rate}" falls through to the
        // unknown-tag error.
        if (name == QLatin1String("rate") && !argument.isEmpty())
            tag = std::make_shared<RateTag>(argument.toDouble(), ControlTagScopeLocalBegin);
        else if (name == QLatin1String("volume") && !argument.isEmpty())
            tag = std::make_shared<VolumeTag>(argument.toDouble(), ControlTagScopeLocalBegin);
        else if (name == QLatin1String("spell"))
            tag = std::make_shared<TextModeTag>(true, ControlTagScopeLocalBegin);
        else if (name == QLatin1String("skip"))
            tag = std::make_shared<SkipTextTag>(true, ControlTagScopeLocalBegin);
        else if (name == QLatin1String("silence") && !argument.isEmpty()) {
            // A silence has no closing partner, so it is written directly and never pushed onto
            // the stack.
            out.append(AttributedString::withAttachment(std::make_shared<SilenceTag>(argument.toULongLong()),
                                                        bodyAttributes()));
            continue;
        } else {
            return fail(QStringLiteral("Unknown tag {%1}").arg(name));
        }
        out.append(AttributedString::withAttachment(tag, bodyAttributes()));
        open.push_back({name, tag});
    }
    // The stack is local to one line, so a pair cannot span two lines; an unclosed pair fails even
    // when a later line closes it.
    if (!open.empty())
        return fail(QStringLiteral("{%1} is not closed").arg(open.back().name));
    out.append(AttributedString(line.mid(position), bodyAttributes()));
    return true;
}

} // namespace

std::optional<AttributedString> HelpDocumentMarkup::parse(const QString &markup, QString *error)
{
    AttributedString text;
    // A trailing newline leaves empty last elements, which are dropped so they add no empty
    // paragraphs; blank lines in the middle stay as empty paragraphs.
    QStringList lines = markup.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("# "))) {
            // Heading titles are trimmed and not scanned for tokens.
            const QString title = line.mid(2).trimmed();
            text.append(AttributedString::withAttachment(std::make_shared<ChapterTag>(title), headingAttributes()));
            text.append(AttributedString(title + QLatin1Char('\n'), headingAttributes()));
            continue;
        }
        // Parsing stops at the first bad line, and the text built so far is discarded.
        if (!parseLine(line, text, error))
            return std::nullopt;
        text.append(AttributedString(QStringLiteral("\n"), bodyAttributes()));
    }
    return text;
}

bool HelpDocumentMarkup::fillDocument(Document &document, const QString &markup, QString *error)
{
    const std::optional<AttributedString> text = parse(markup, error);
    if (!text)
        return false;
    // Tags are bound only after the storage holds the new text.
    document.replaceRealStorageWithAttributedString(*text);
    document.bindTagsToDirector();
    document.setEditing(false);
    return true;
}

} // namespace orvane
