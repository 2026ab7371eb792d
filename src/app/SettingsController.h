#pragma once
// The application's one settings store. It keeps no state of its own: every
// setting lives in the user defaults, split between the standard domain and the
// application-group suite, and every getter reads afresh. Each setter writes at
// once and, for the settings others follow, posts one notification per setting
// family with the store as object.
//
// Writers run on the main thread. Getters may also be called from worker threads
// (the audio export reads the language defaults and the detection flag).
#include "platform/foundation/AttributeValue.h"
#include "platform/foundation/Color.h"
#include "tags/OVVoiceIdentifier.h"

#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orvane {

namespace platform {
class NotificationCenter;
class UserDefaults;
} // namespace platform

class PasswordStore;

class SettingsController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isUsingAutoLanguageDetectionOnTheFly READ isUsingAutoLanguageDetectionOnTheFly WRITE
                   setIsUsingAutoLanguageDetectionOnTheFly NOTIFY isUsingAutoLanguageDetectionOnTheFlyChanged)
public:
    // Settings keys.
    static inline const QString GlobalShortcutsKey = QStringLiteral("OVGlobalShortcuts");
    static inline const QString ActiveLanguageCodesKey = QStringLiteral("OVActiveLanguageCodes");
    static inline const QString DefaultSpeechAttributesKey = QStringLiteral("OVDefaultSpeechAttributes");
    static inline const QString BackgroundColorKey = QStringLiteral("OVBackgroundColor");
    static inline const QString SelectedTextBackgroundColorKey = QStringLiteral("OVSelectedTextBackgroundColor");
    static inline const QString IsHighlightTextKey = QStringLiteral("OVIsHighlightText");
    static inline const QString HighlightTextOptionKey = QStringLiteral("OVHighlightTextOption");
    static inline const QString AutoLanguageDetectionKey = QStringLiteral("OVIsUsingAutoLanguageDetectionOnTheFly");
    static inline const QString DefaultDocumentTypingAttributeKey =
        QStringLiteral("OVDefaultDocumentTypingAttributeKey");
    static inline const QString IsFirstLaunchKey = QStringLiteral("OVIsFirstLaunchKey");
    static inline const QString TransferredIntoAppGroupKey =
        QStringLiteral("OVDefaultsHaveBeenTransferIntoAppGroupContainer");
    static inline const QString AllowEditingKey = QStringLiteral("OVIsAllowEditingKey");
    static inline const QString PasswordProtectionKey = QStringLiteral("OVIsPasswordProtectionKey");
    static inline const QString TagsPanelAllowedKey = QStringLiteral("OVIsTagsPanelAllowedKey");
    static inline const QString FormattingControlsAllowedKey = QStringLiteral("OVIsFormattingControlsAllowedKey");
    static inline const QString PaletteVisibleKey = QStringLiteral("OVTagsFindReplacePalleteVisibleKey");
    static inline const QString PaletteOriginKey = QStringLiteral("OVTagsFindReplacePalleteOriginKey");

    // Entries of a language's speech attributes (also user-info keys).
    static inline const QString DefaultVoiceKey = QStringLiteral("OVDefaultVoice");
    static inline const QString DefaultRateKey = QStringLiteral("OVDefaultRate");
    static inline const QString DefaultVolumeKey = QStringLiteral("OVDefaultVolume");
    static inline const QString LanguageCodeUserInfoKey = QStringLiteral("OVLanguageCodeKey");

    // Keys of a hot-key entry.
    static inline const QString HotKeyCommandKey = QStringLiteral("Command");
    static inline const QString HotKeyMenuItemTagKey = QStringLiteral("MenuItemTag");
    static inline const QString HotKeyActionSelectorKey = QStringLiteral("ActionSelector");
    static inline const QString HotKeyShortcutKey = QStringLiteral("HotKey");
    static inline const QString HotKeyKeyCodeKey = QStringLiteral("keyCode");
    static inline const QString HotKeyModifierFlagsKey = QStringLiteral("modifierFlags");
    static inline const QString HotKeyActiveKey = QStringLiteral("Active");

    // Notifications (object: the store).
    static inline const QString HotKeyDidChangeNotification =
        QStringLiteral("SettingsControllerHotKeyDidChangeNotification");
    static inline const QString HotKeysDidRevertToDefaultsNotification =
        QStringLiteral("SettingsControllerHotKeysDidRevertedToDefaultsNotification");
    static inline const QString DefaultSpeechAttributeDidChangeNotification =
        QStringLiteral("SettingsControllerDefaultSpeechAttributeDidChangeNotification");
    static inline const QString ActiveLanguagesDidChangeNotification =
        QStringLiteral("SettingsControllerActiveLanguagesDidChangeNotification");
    static inline const QString BackgroundColorDidChangeNotification =
        QStringLiteral("SettingsControllerBackgroundColorDidChangeNotification");
    static inline const QString SelectedTextBackgroundColorDidChangeNotification =
        QStringLiteral("SettingsControllerSelectedTextBackgroundColorDidChangeNotification");
    static inline const QString HighlightTextAttributesDidChangeNotification =
        QStringLiteral("SettingsControllerHighlightTextAttributesDidChangeNotification");
    static inline const QString AllowEditingTextDidChangeNotification =
        QStringLiteral("SettingsControllerAllowEditingTextDidChangeNotification");
    static inline const QString AllowTagsPanelDidChangeNotification =
        QStringLiteral("SettingsControllerAllowTagsPanelDidChangeNotification");
    static inline const QString FormattingControlsAllowedDidChangeNotification =
        QStringLiteral("SettingsControllerFormattingControlsAllowedDidChangeNotification");
    static inline const QString DefaultDocumentTypingAttributeDidChangeNotification =
        QStringLiteral("SettingsControllerDefaultDocumentTypingAttributeDidChangeNotification");

    static constexpr double DefaultRate = 180.0;
    static constexpr double DefaultVolume = 1.0;

    /// The store over the standard domain and the application-group suite,
    /// posting to the default notification centre.
    explicit SettingsController(QObject *parent = nullptr);
    /// The store over the given domains and centre (all must outlive it).
    SettingsController(platform::UserDefaults &standardDefaults, platform::UserDefaults &appGroupDefaults,
                       platform::NotificationCenter &center, QObject *parent = nullptr);
    ~SettingsController() override;

    /// The centre the store posts its notifications to.
    platform::NotificationCenter &notificationCenter() const { return m_center; }

    // Application group.
    /// "<team id>.com.quillfen.orvane"; the team id is a build setting.
    static QString appGroupIdentifier();
    /// The suite of the application group, made once and kept for the process.
    static platform::UserDefaults &appGroupContainerSharedUserDefaults();
    /// The eight keys kept in the application group, in order.
    static const QStringList &appGroupContainerKeys();
    static bool isAppGroupContainerKey(const QString &key);

    // Raw access, in the key's domain. An invalid QVariant removes the key.
    QVariant userDefaultsObjectForKey(const QString &key) const;
    bool setDefaultsObject(const QVariant &object, const QString &key);

    // Global shortcuts.
    /// The stored hot-key entries; none when neither stored nor registered.
    std::optional<QVariantList> hotKeys() const;
    /// Replaces the first stored entry with the same "Command" and posts; an
    /// unknown command changes nothing. False when nothing was stored.
    bool setHotKey(const QVariantMap &entry);
    /// Stores the default entries (removes the key without any) and posts.
    void revertShortcutsToDefaults();
    /// ":/data/DefaultShortcuts.plist", or null when the resource is missing.
    static QString defaultShortcutsPlistPath();
    /// The whole resource, read at each call; none when missing or unreadable.
    static std::optional<QVariantMap> defaultShortcutsDictionary();
    /// Its "OVGlobalShortcuts"; none when absent.
    static std::optional<QVariantList> defaultShortcuts();

    // Languages.
    QStringList activeLanguageCodes() const;
    void setActiveLanguageCodes(const QStringList &codes);
    OVVoiceIdentifierPtr defaultVoiceIDForLanguageCode(const QString &languageCode) const;
    /// Words per minute; 180.0 when none is stored. Read back through float.
    double defaultRateForLanguageCode(const QString &languageCode) const;
    /// 0 to 1; 1.0 when none is stored. Read back through float.
    double defaultVolumeForLanguageCode(const QString &languageCode) const;
    /// A null voice clears the language's voice. An empty code changes nothing.
    void setDefaultVoiceID(const OVVoiceIdentifierPtr &voice, const QString &languageCode);
    /// The same for several languages in one write of the settings, then one
    /// notification per language, in order.
    void setDefaultVoiceIDs(const std::vector<std::pair<QString, OVVoiceIdentifierPtr>> &voices);
    /// An empty code or a value that is not a finite number changes nothing.
    void setDefaultRate(double rate, const QString &languageCode);
    void setDefaultVolume(double volume, const QString &languageCode);

    // Colours.
    /// White when nothing is stored or the data cannot be read.
    platform::Color backgroundColor() const;
    /// The system selected-text colour when nothing is stored; none when the
    /// stored data cannot be read.
    std::optional<platform::Color> selectedTextBackgroundColor() const;
    void setBackgroundColor(const platform::Color &color);
    void setSelectedTextBackgroundColor(const platform::Color &color);
    /// The colour used when no highlight colour is stored: a fixed light blue.
    static platform::Color systemSelectedTextBackgroundColor();

    // Typing attributes of new documents.
    /// The stored attributes with font, colours and shadow read back; the font is
    /// always present (the default font when the stored one cannot be read).
    platform::Attributes defaultDocumentTypingAttributes() const;
    /// Needs a font entry (false otherwise, nothing stored). Entries that a
    /// settings file cannot hold (paragraph styles, attachments, …) are left out.
    bool setDefaultDocumentTypingAttributes(const platform::Attributes &attributes);
    /// The default font of new text: the desktop's general font.
    static platform::FontDescriptor defaultTypingFont();

    // Flags and numbers.
    bool doHighlightSpokenText() const;
    void setDoHighlightSpokenText(bool highlight);
    /// 0 word, 1 sentence; read as a 32-bit integer.
    quint32 textHighlightMode() const;
    void setTextHighlightMode(quint32 mode);
    bool isUsingAutoLanguageDetectionOnTheFly() const;
    void setIsUsingAutoLanguageDetectionOnTheFly(bool enabled);
    bool isFirstLaunch() const;
    void setIsFirstLaunch(bool firstLaunch);
    bool isTextEditingAllowed() const;
    void setIsTextEditingAllowed(bool allowed);
    bool isTagsPanelAllowed() const;
    void setTagsPanelAllowed(bool allowed);
    bool isFormattingControlsAllowed() const;
    void setFormattingControlsAllowed(bool allowed);

    // Insert-and-replace-tags palette.
    bool tagsFindReplacePalleteVisible() const;
    void setTagsFindReplacePalleteVisible(bool visible);
    /// The zero point when nothing is stored.
    QPointF tagsFindReplacePalleteOrigin() const;
    void setTagsFindReplacePalleteOrigin(const QPointF &origin);
    /// "{x, y}", and back (missing numbers read as 0).
    static QString stringFromPoint(const QPointF &point);
    static QPointF pointFromString(const QString &text);

    // Preferences lock. The password itself is never stored or handed out.
    bool isPasswordProtectionEnabled() const;
    /// False when the setting could not be stored (it then stays as it was).
    bool setIsPasswordProtectionEnabled(bool enabled);
    bool hasPreferencesPassword();
    bool checkPreferencesPassword(const QString &candidate);
    /// A null or empty password removes it.
    bool setPreferencesPassword(const QString &password);

    /// The settings block of the diagnostics report: twelve "name = value" lines,
    /// each followed by an empty line.
    QString diagnosticsInfo() const;

signals:
    /// Key-value notice of "isUsingAutoLanguageDetectionOnTheFly", sent after each write.
    void isUsingAutoLanguageDetectionOnTheFlyChanged(bool enabled);

private:
    void registerDefaults();
    /// Moves the application-group keys out of the standard domain, once.
    void transferIntoAppGroupIfNeeded() const;
    platform::UserDefaults &domainForKey(const QString &key) const;
    QVariant objectForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;
    bool setObject(const QString &key, const QVariant &value);
    void post(const QString &name, const QVariantMap &userInfo = {});
    QVariantMap speechAttributes(const QString &languageCode) const;
    void setSpeechAttribute(const QString &languageCode, const QString &entry, const QVariant &value,
                            const QVariant &notifiedValue);
    struct SpeechAttributeChange {
        QString languageCode;
        QVariant value;
        QVariant notifiedValue;
    };
    void setSpeechAttributes(const QString &entry, const std::vector<SpeechAttributeChange> &changes);
    double speechNumber(const QString &languageCode, const QString &entry, double fallback) const;
    void setColor(const QString &key, const platform::Color &color, const QString &notification);

    platform::UserDefaults &m_standard;
    platform::UserDefaults &m_appGroup;
    platform::NotificationCenter &m_center;
    std::unique_ptr<PasswordStore> m_passwords;
    const platform::FontDescriptor m_defaultFont; // the typing font when none can be read
    mutable std::atomic<bool> m_transferred{false};
};

} // namespace orvane
