#pragma once
// A custom tag template: a palette entry of the user's own making with a label, a
// badge (background colour and symbol) and up to six speech settings, each
// switched on or off by its own flag. Custom tags (CustomTag) made from it follow
// it until they are changed themselves.
//
// Every setter is an undoable change once the template is bound to a director
// with an undo manager (the document or the find/replace fields bind the
// templates they hold): the undo step is registered under a localized action
// name, the director's delegate is told and a notification is posted with the
// template (a CustomTagTemplate pointer) as object. A template that no owner holds
// yet, or a detached copy, changes silently.
//
// Held by std::shared_ptr. Main thread only, except that readers may read the
// speech settings from other threads while nothing changes.
#include "tags/CustomTagProperties.h"
#include "tags/TagEntity.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

namespace orvane {

class TagsStateDirector;

class CustomTagTemplate final : public TagEntity, public CustomTagProperties {
public:
    static inline const QString ClassName = QStringLiteral("CustomTagTemplate");

    static inline const QString DidChangeLabelNotification =
        QStringLiteral("CustomTagTemplateDidChangeLabelNotification");
    static inline const QString DidChangePropertiesNotification =
        QStringLiteral("CustomTagTemplateDidChangePropertiesNotification");
    /// The name ends in a double n; other parts of the system listen for it as it stands.
    static inline const QString DidChangeVisualPropertiesNotification =
        QStringLiteral("CustomTagTemplateDidChangeVisualPropertiesNotificationn");

    static inline const QString PropertyUndoActionNameKey = QStringLiteral("CustomTagPropertyUndoRedoActionName");
    static inline const QString BackgroundColorUndoActionNameKey =
        QStringLiteral("CustomTagBackgroundColorUndoRedoActionName");
    static inline const QString ImageSymbolUndoActionNameKey =
        QStringLiteral("CustomTagImageSymbolUndoRedoActionName");

    static inline const QString BackgroundColorIdentifierKey = QStringLiteral("BackgroundColorIdentifier");
    static inline const QString ImageSymbolIdentifierKey = QStringLiteral("ImageSymbolIdentifier");
    /// The drag payload key of the live template's process-local reference.
    static inline const QString TemplateReferenceKey = QStringLiteral("templateReference");

    static constexpr double DefaultRate = 180.0;
    static constexpr double DefaultVolume = 0.5;
    static constexpr uint64_t DefaultSilence = 1000;

    /// Rate 180, volume 0.5, silence 1000, character by character on, every flag
    /// off, no label, colour, symbol or director; inserts CustomTag.
    CustomTagTemplate();
    ~CustomTagTemplate() override;

    /// Registers the class (with the tag classes) for decoding; once.
    static void registerCodingClass();

    // Label and badge; undoable setters. Strings compare by value (a null text is
    // "none" and differs from an empty one).
    QString label() const override { return TagEntity::label(); }
    void setLabel(const QString &label) override;
    const QString &backgroundColorIdentifier() const { return m_backgroundColorIdentifier; }
    void setBackgroundColorIdentifier(const QString &identifier);
    const QString &imageSymbolIdentifier() const { return m_imageSymbolIdentifier; }
    void setImageSymbolIdentifier(const QString &identifier);

    // The twelve speech settings; undoable setters. Values compare exactly; the
    // voice compares by object identity.
    bool isLanguageEnabled() const override { return m_languageEnabled; }
    void setLanguageEnabled(bool enabled) override;
    QString languageCode() const override { return m_languageCode; }
    void setLanguageCode(const QString &languageCode) override;
    bool isVoiceEnabled() const override { return m_voiceEnabled; }
    void setVoiceEnabled(bool enabled) override;
    OVVoiceIdentifierPtr voiceIdentifier() const override { return m_voiceIdentifier; }
    void setVoiceIdentifier(const OVVoiceIdentifierPtr &voiceIdentifier) override;
    bool isTextModeEnabled() const override { return m_textModeEnabled; }
    void setTextModeEnabled(bool enabled) override;
    bool isCharacterByCharacterMode() const override { return m_characterByCharacterMode; }
    void setCharacterByCharacterMode(bool on) override;
    bool isRateEnabled() const override { return m_rateEnabled; }
    void setRateEnabled(bool enabled) override;
    double rate() const override { return m_rate; }
    void setRate(double rate) override;
    bool isVolumeEnabled() const override { return m_volumeEnabled; }
    void setVolumeEnabled(bool enabled) override;
    double volume() const override { return m_volume; }
    void setVolume(double volume) override;
    bool isSilenceEnabled() const override { return m_silenceEnabled; }
    void setSilenceEnabled(bool enabled) override;
    uint64_t silence() const override { return m_silence; }
    void setSilence(uint64_t milliseconds) override;

    /// Weak link to the owner's tag state; no side effects.
    std::shared_ptr<TagsStateDirector> tagsStateDirector() const { return m_director.lock(); }
    void setTagsStateDirector(const std::shared_ptr<TagsStateDirector> &director) { m_director = director; }

    /// Same class; labels, colours and symbols present and equal; equal speech
    /// settings (values whose flag is off are not compared).
    bool isEqualToTemplate(const TagEntity *other) const;

    /// A new mutable dictionary {"CTPTagTemplate": this template} on every call.
    TagValue tagValue() const override;
    /// Drawn on first request from the colour and symbol, kept until either changes.
    QImage panelImage() const override;
    /// Ignored: the panel image is derived.
    void setPanelImage(const QImage &) override {}
    bool shouldSavePanelImage() const override { return false; }

    /// Every property but the director: a detached template.
    std::shared_ptr<TagEntity> copy() const override;
    std::shared_ptr<CustomTagTemplate> copyTemplate() const;

    // Drag form: the entry's payload plus "templateReference", a number that
    // identifies this live template inside the running process only.
    QByteArray pasteboardPropertyListForType(const QString &type) const override;
    /// This template's process-local reference (made on the first request); 0 when
    /// the template is not held by a std::shared_ptr.
    qint64 templateReference() const;
    /// The live template with that reference; null for a reference of a template
    /// that is gone, of another process, or one never handed out.
    static std::shared_ptr<CustomTagTemplate> liveTemplateForReference(qint64 reference);
    /// The live template a drag payload refers to; null when the payload has no
    /// usable "templateReference" (the reader then decodes "archivedTagEntity").
    static std::shared_ptr<CustomTagTemplate> liveTemplateOfDragPayload(const platform::ArchiveValue::Dictionary &payload);

    // Keyed archiving: the entry's keys, then the badge and the speech settings.
    // Decoding refuses an entry whose tag class is not CustomTag.
    QString className() const override { return ClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    bool initWithCoder(platform::KeyedUnarchiver &coder) override;

protected:
    std::shared_ptr<TagEntity> makeEmpty() const override;

private:
    enum class Change { Label, Speech, BackgroundColor, ImageSymbol };

    /// Registers `revert` with the director's undo manager under the change's action name.
    void registerUndo(Change change, std::function<void(CustomTagTemplate &)> revert);
    /// After a change, only when the director has an undo manager: tells the
    /// delegate (speech and visual changes) and posts the change's notification.
    void announce(Change change);
    /// Drops the cached images after a colour or symbol change.
    void dropBadgeImages();
    /// The undoable change of one speech setting: the value is stored only when it
    /// differs (voices by identity).
    template <class T> void changeSpeechSetting(T CustomTagTemplate::*field, const T &value);

    bool m_languageEnabled = false;
    bool m_voiceEnabled = false;
    bool m_textModeEnabled = false;
    bool m_characterByCharacterMode = true;
    bool m_rateEnabled = false;
    bool m_volumeEnabled = false;
    bool m_silenceEnabled = false;
    QString m_backgroundColorIdentifier;
    QString m_imageSymbolIdentifier;
    QString m_languageCode;
    OVVoiceIdentifierPtr m_voiceIdentifier;
    double m_rate = DefaultRate;
    double m_volume = DefaultVolume;
    uint64_t m_silence = DefaultSilence;
    std::weak_ptr<TagsStateDirector> m_director;
    mutable QImage m_panelImage;
    mutable qint64 m_reference = 0;
};

} // namespace orvane
