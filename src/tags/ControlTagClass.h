#pragma once
// The class-level side of a control tag class: its archived name, how to make a
// plain tag of it, whether it may form local pairs and its image operations.
// Each tag class has one instance (ControlTag::tagClass()); palette entries
// (TagEntity) name the class of tag they insert with it.
//
// Classes are found by name through a registry; registerClass also registers
// the class for keyed-archive decoding. The built-in classes are registered by
// registerBuiltInClasses() (called by every decode helper of this library).
#include "tags/ControlTagScope.h"
#include "tags/TagValueContainer.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

namespace orvane {

class ControlTag;
class TagImageStorages;

class ControlTagClass {
public:
    explicit ControlTagClass(QString name) : m_name(std::move(name)) {}
    virtual ~ControlTagClass() = default;
    ControlTagClass(const ControlTagClass &) = delete;
    ControlTagClass &operator=(const ControlTagClass &) = delete;

    /// "RateTag", "VoiceTag", …
    const QString &name() const { return m_name; }
    /// The archive class chain: the name, "ControlTag", "NSTextAttachment", "NSObject"
    /// (just "ControlTag", … for the base class itself).
    QStringList classChain() const;

    /// A tag made with the class's plain initialiser (its default value, global scope).
    virtual std::shared_ptr<ControlTag> create() const = 0;

    /// Whether tags of the class may form local pairs; YES by default.
    virtual bool canBeLocal() const { return true; }

    /// The class's image cache; the base logs that it is not overridden and returns null.
    virtual TagImageStorages *imageStorages() const;

    /// The image cache key: "ScaleFactor=%@_scopeType=%@_needScale=%@_isTagEnabled=%@"
    /// (the value is ignored; voice and language tags append value parts).
    virtual QString stringKeyOfImageForScaleFactor(uint64_t scale, uint64_t scope, const TagValue &value,
                                                   bool needScaleSizeOfImage, bool isTagEnabled) const;

    /// The base lookup: the image stored under this class's key in the first of
    /// its storages that has one, else null. Classes draw and store the enabled
    /// image on a miss.
    virtual QImage controlTagImageForScaleFactor(uint64_t scale, uint64_t scope, const TagValue &value,
                                                 bool needScaleSizeOfImage, bool isTagEnabled) const;

    /// Registers a class (kept for the life of the process) by name and for
    /// keyed-archive decoding. A later class of the same name replaces the earlier one.
    static void registerClass(const ControlTagClass &tagClass);
    /// The registered class of that name; null for unknown names.
    static const ControlTagClass *named(const QString &name);
    /// Registers the eight built-in tag classes and the value box; once.
    static void registerBuiltInClasses();

private:
    QString m_name;
};

} // namespace orvane
