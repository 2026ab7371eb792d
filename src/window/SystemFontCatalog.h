#pragma once
// The font catalogue of the installed fonts (QFontDatabase).
#include "window/FontCatalog.h"

namespace orvane {

/// The fonts installed on this desktop.
class SystemFontCatalog : public FontCatalog {
public:
    QStringList families() const override;
    std::vector<Member> availableMembersOfFontFamily(const QString &family) const override;
    QStringList familyAliases() const override;
    QString defaultFamily() const override;
};

} // namespace orvane
