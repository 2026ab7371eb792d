#pragma once
// The attachment cell of every control tag: places the tag's image in the text
// line (5 points wider than the image, 3 points below the baseline), takes no
// room while tags are hidden, and makes the tag an accessibility button whose
// press asks for the tag's editor ("ControlTagShouldBeOpenNotification").
#include "platform/foundation/TextAttachmentCell.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace orvane {

class ControlTag;

class ControlTagCell : public platform::TextAttachmentCell {
public:
    static constexpr double WidthPadding = 5.0;
    static constexpr double BaselineDrop = 3.0;

    static inline const QString AXRoleAttribute = QStringLiteral("AXRole");
    static inline const QString AXSubroleAttribute = QStringLiteral("AXSubrole");
    static inline const QString AXDescriptionAttribute = QStringLiteral("AXDescription");
    static inline const QString AXTitleAttribute = QStringLiteral("AXTitle");
    static inline const QString AXButtonRole = QStringLiteral("AXButton");
    static inline const QString AXPressAction = QStringLiteral("AXPress");

    ControlTagCell() = default;

    /// The owning tag (null before the cell is given to one).
    ControlTag *controlTag() const;
    /// True when the tag is bound to a director that shows tags.
    bool tagsVisible() const;

    /// While tags are visible: the base frame with its width enlarged by 5 (a width
    /// of 0 stays 0); otherwise the zero rectangle.
    QRectF cellFrame(const QRectF &lineFragment, const QPointF &glyphPosition,
                     uint64_t characterIndex) const override;
    /// The base offset lowered by 3 points (y grows upwards from the baseline).
    QPointF cellBaselineOffset() const override;

    /// While visible: the platform's names plus description and title, without the
    /// subrole; while hidden: none.
    QStringList accessibilityAttributeNames() const;
    /// Description and title: the tag's axDescription; role: "AXButton"; hidden: none.
    QVariant accessibilityAttributeValue(const QString &attribute) const;
    /// While visible: the platform's actions plus "AXPress"; while hidden: none.
    QStringList accessibilityActionNames() const;
    /// "AXPress" on a visible tag posts "ControlTagShouldBeOpenNotification" with the tag as object.
    void accessibilityPerformAction(const QString &action);

    /// The attribute and action names a plain attachment cell offers.
    static QStringList platformAttributeNames();
    static QStringList platformActionNames();
};

} // namespace orvane
