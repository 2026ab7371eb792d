#pragma once
// What a plug-in reads in place of a control tag whose class its build lacks: an
// attachment that accepts whatever the tag stored. The characters that carry one
// are removed before the text is used, so a text with such tags reads as the
// text without them, and reading never fails because of them.
#include "platform/foundation/AttributedString.h"
#include "platform/foundation/TextAttachment.h"

#include <QString>
#include <QStringList>

namespace orvane::plugins {

class TagPlaceholder final : public platform::TextAttachment {
public:
    explicit TagPlaceholder(QString className = QString()) : m_className(std::move(className)) {}

    /// The archived class the placeholder stands in for.
    QString className() const override { return m_className; }
    /// Placeholders are never written.
    void encodeWithCoder(platform::KeyedArchiver &) const override {}
    /// Accepts any stored tag; nothing of it is kept.
    bool initWithCoder(platform::KeyedUnarchiver &) override { return true; }

    /// The archived names of every tag class the application writes.
    static QStringList applicationTagClassNames();
    /// Makes the keyed-archive decoder read each of `classNames` as a placeholder
    /// (a tag class: its chain runs through "ControlTag" and "NSTextAttachment").
    /// Replaces a class registered under the same name before.
    static void standInForClasses(const QStringList &classNames);
    /// `text` without the characters that carry a placeholder.
    static platform::AttributedString removingPlaceholders(const platform::AttributedString &text);

private:
    QString m_className;
};

} // namespace orvane::plugins
