#include "window/SystemFontCatalog.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace orvane {

QStringList SystemFontCatalog::families() const
{
    QStringList families;
    for (const QString &family : QFontDatabase::families()) {
        if (!QFontDatabase::isPrivateFamily(family) && !families.contains(family))
            families << family;
    }
    return families;
}

std::vector<FontCatalog::Member> SystemFontCatalog::availableMembersOfFontFamily(const QString &family) const
{
    std::vector<Member> members;
    // The font database answers an alias with the faces of whatever it resolves to
    // (often a lone synthesized "Normal"); an alias has no faces of its own.
    if (isAlias(family) || !QFontDatabase::families().contains(family))
        return members;
    for (const QString &style : QFontDatabase::styles(family)) {
        Member member;
        member.postScriptName = family + QLatin1Char('-') + QString(style).remove(QLatin1Char(' '));
        member.styleName = style;
        member.weight = QFontDatabase::weight(family, style);
        if (member.weight >= 600)
            member.traits |= platform::FontDescriptor::Bold;
        // The database calls only italic faces italic; an oblique face slants too.
        if (QFontDatabase::italic(family, style) || style.contains(QLatin1String("Oblique"), Qt::CaseInsensitive))
            member.traits |= platform::FontDescriptor::Italic;
        members.push_back(member);
    }
    return members;
}

QStringList SystemFontCatalog::familyAliases() const
{
    return {QStringLiteral("Sans Serif"), QStringLiteral("Serif"), QStringLiteral("Monospace"),
            QStringLiteral("sans-serif"), QStringLiteral("serif"), QStringLiteral("monospace")};
}

QString SystemFontCatalog::defaultFamily() const
{
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
}

} // namespace orvane
