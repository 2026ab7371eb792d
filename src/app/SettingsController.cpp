/*
 * Keeps every setting in one of two user-defaults domains: keys on the eight-key application-group
 * list go to the group suite, and all others go to the standard domain. Reads go through
 * objectForKey. For a group key, that first runs a one-time move of the group keys out of the
 * standard domain, tracked by the atomic m_transferred flag and a stored marker. Writes go through
 * setObject, which routes by key, and most public setters then post a notification with the store
 * as object. Defaults are registered in the constructor, so getters have values before anything is
 * stored.
 */
#include "SettingsController.h"

#include "PasswordStore.h"
#include "SettingsArchive.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <cfloat>
#include <cmath>

#ifndef ORVANE_APP_GROUP_ID
// Used only when the build does not define ORVANE_APP_GROUP_ID; appGroupIdentifier returns it.
#define ORVANE_APP_GROUP_ID "ORVANETEAM.com.quillfen.orvane"
#endif

namespace orvane {

using platform::Attributes;
using platform::Color;
using platform::UserDefaults;

namespace {

// Qt resource path of the default shortcuts; defaultShortcutsPlistPath checks once whether it
// exists.
const QString DefaultShortcutsResource = QStringLiteral(":/data/DefaultShortcuts.plist");

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Also true when no application object exists, so code run before or without QCoreApplication
    // may perform the one-time transfer.
    return !app || QThread::currentThread() == app->thread();
}

/// Numbers as a property list gives them back (booleans are no speech values).
bool isStoredNumber(const QVariant &value)
{
    // Strings and booleans fall to the default branch, so a stored "200" or true makes
    // speechNumber return its fallback.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool toBool(const QVariant &value)
{
    return UserDefaults::boolFromValue(value);
}

qint64 toInteger(const QVariant &value)
{
    return UserDefaults::integerFromValue(value);
}

QVariantMap toMap(const QVariant &value)
{
    // Anything but a map, including an invalid QVariant, yields an empty map, so lookups such as
    // speechAttributes can chain without checks.
    return value.metaType().id() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

std::optional<QVariantList> toList(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QVariantList)
        return value.toList();
    // setActiveLanguageCodes stores a QStringList, so this branch turns it back into a
    // QVariantList; none is kept apart from an empty list.
    if (value.metaType().id() == QMetaType::QStringList) {
        QVariantList list;
        for (const QString &s : value.toStringList())
            list.append(s);
        return list;
    }
    return std::nullopt;
}

/// A hot-key entry's "Command"; null when absent or not a string.
QString commandOf(const QVariant &entry)
{
    const QVariant command = toMap(entry).value(SettingsController::HotKeyCommandKey);
    // An empty string still comes back as an empty, non-null command and can match; only a missing
    // or non-string value gives the null that setHotKey rejects.
    return command.metaType().id() == QMetaType::QString ? command.toString() : QString();
}

} // namespace

// Uses the process-wide standard domain, the group suite and the default centre.
SettingsController::SettingsController(QObject *parent)
    : SettingsController(UserDefaults::standard(), appGroupContainerSharedUserDefaults(),
                         platform::NotificationCenter::defaultCenter(), parent)
{
}

SettingsController::SettingsController(UserDefaults &standardDefaults, UserDefaults &appGroupDefaults,
                                       platform::NotificationCenter &center, QObject *parent)
    : QObject(parent),
      m_standard(standardDefaults),
      m_appGroup(appGroupDefaults),
      m_center(center),
      m_passwords(std::make_unique<PasswordStore>(standardDefaults)),
      m_defaultFont(defaultTypingFont())
{
    // Runs in the body, after every member is set, because it reads m_defaultFont and both
    // domains.
    registerDefaults();
}

// Defaulted here because the unique_ptr needs the complete PasswordStore type to delete it, and
// the header only declares that type.
SettingsController::~SettingsController() = default;

// ---------------------------------------------------------------------------
// Domains

QString SettingsController::appGroupIdentifier()
{
    return QStringLiteral(ORVANE_APP_GROUP_ID);
}

UserDefaults &SettingsController::appGroupContainerSharedUserDefaults()
{
    // UserDefaults::suite makes the object once, under its own lock.
    return UserDefaults::suite(appGroupIdentifier());
}

const QStringList &SettingsController::appGroupContainerKeys()
{
    // Every read and write of any key tests membership in this list by a linear scan.
    static const QStringList keys{BackgroundColorKey,      SelectedTextBackgroundColorKey,
                                  IsHighlightTextKey,      HighlightTextOptionKey,
                                  ActiveLanguageCodesKey,  DefaultSpeechAttributesKey,
                                  AutoLanguageDetectionKey, DefaultDocumentTypingAttributeKey};
    return keys;
}

bool SettingsController::isAppGroupContainerKey(const QString &key)
{
    return appGroupContainerKeys().contains(key);
}

void SettingsController::registerDefaults()
{
    QVariantMap standard;
    if (const std::optional<QVariantMap> shortcuts = defaultShortcutsDictionary())
        standard = *shortcuts;
    standard.insert(IsFirstLaunchKey, true);
    standard.insert(TransferredIntoAppGroupKey, false);
    standard.insert(AllowEditingKey, true);
    standard.insert(PasswordProtectionKey, false);
    standard.insert(TagsPanelAllowedKey, true);
    standard.insert(FormattingControlsAllowedKey, true);

    QVariantMap group;
    group.insert(ActiveLanguageCodesKey, QVariantList());
    group.insert(DefaultSpeechAttributesKey, QVariantMap());
    // A colour whose archive cannot be made is left out.
    if (const QByteArray white = SettingsArchive::archivedColor(Color::white(1.0)); !white.isEmpty())
        group.insert(BackgroundColorKey, white);
    if (const QByteArray highlight = SettingsArchive::archivedColor(systemSelectedTextBackgroundColor());
        !highlight.isEmpty())
        group.insert(SelectedTextBackgroundColorKey, highlight);
    group.insert(IsHighlightTextKey, true);
    // 0 is the word mode that textHighlightMode documents.
    group.insert(HighlightTextOptionKey, 0);
    group.insert(AutoLanguageDetectionKey, true);
    // If the font cannot be archived, an empty map is registered, and
    // defaultDocumentTypingAttributes then supplies m_defaultFont.
    group.insert(DefaultDocumentTypingAttributeKey,
                 SettingsArchive::storedTypingAttributes({{platform::AttributeName::Font, m_defaultFont}})
                     .value_or(QVariantMap()));

    m_standard.registerDefaults(standard);
    m_appGroup.registerDefaults(group);
}

void SettingsController::transferIntoAppGroupIfNeeded() const
{
    // Once set, the flag is never cleared, so later calls cost one atomic load; acquire pairs with
    // the release stores below.
    if (m_transferred.load(std::memory_order_acquire))
        return;
    // The stored marker covers later launches: the first call in a new process only sets the
    // in-memory flag.
    if (toBool(m_standard.objectForKey(TransferredIntoAppGroupKey))) {
        m_transferred.store(true, std::memory_order_release);
        return;
    }
    // The move writes, and writes belong to the main thread; a worker reading
    // before it happened reads through to the standard domain (objectForKey).
    if (!onMainThread())
        return;
    // Only keys present in this snapshot move; absent ones are skipped.
    const QVariantMap stored = m_standard.persistentDomain();
    for (const QString &key : appGroupContainerKeys()) {
        const auto it = stored.constFind(key);
        if (it == stored.cend())
            continue;
        // A key leaves the standard domain only after the group write succeeds; on failure it
        // stays there and is logged. The marker below is still written, so the move is not
        // retried.
        if (m_appGroup.setObject(key, *it))
            m_standard.removeObject(key);
        else
            OV_LOG(QStringLiteral("Failed to move the setting '%1' into the application group.").arg(key));
    }
    // The marker is written before the in-memory flag, so a thread that sees the flag also finds
    // the marker stored.
    m_standard.setBool(TransferredIntoAppGroupKey, true);
    m_transferred.store(true, std::memory_order_release);
}

UserDefaults &SettingsController::domainForKey(const QString &key) const
{
    return isAppGroupContainerKey(key) ? m_appGroup : m_standard;
}

QVariant SettingsController::objectForKey(const QString &key) const
{
    // Standard-domain keys never trigger the transfer.
    if (!isAppGroupContainerKey(key))
        return m_standard.objectForKey(key);
    transferIntoAppGroupIfNeeded();
    // Before the move has happened, for example on a worker thread, a value still kept in the
    // standard domain wins over the group's value or registered default.
    if (!m_transferred.load(std::memory_order_acquire)) {
        const QVariantMap stored = m_standard.persistentDomain();
        if (const auto it = stored.constFind(key); it != stored.cend())
            return *it;
    }
    return m_appGroup.objectForKey(key);
}

bool SettingsController::boolForKey(const QString &key) const
{
    return toBool(objectForKey(key));
}

bool SettingsController::setObject(const QString &key, const QVariant &value)
{
    // The transfer comes first so that a later move cannot overwrite the new group value with an
    // old copy from the standard domain.
    if (isAppGroupContainerKey(key))
        transferIntoAppGroupIfNeeded();
    return domainForKey(key).setObject(key, value);
}

void SettingsController::post(const QString &name, const QVariantMap &userInfo)
{
    m_center.post(name, this, userInfo);
}

QVariant SettingsController::userDefaultsObjectForKey(const QString &key) const
{
    return objectForKey(key);
}

bool SettingsController::setDefaultsObject(const QVariant &object, const QString &key)
{
    return setObject(key, object);
}

// ---------------------------------------------------------------------------
// Global shortcuts

std::optional<QVariantList> SettingsController::hotKeys() const
{
    // None when the stored value is neither kind of list.
    return toList(objectForKey(GlobalShortcutsKey));
}

bool SettingsController::setHotKey(const QVariantMap &entry)
{
    const QString command = commandOf(entry);
    std::optional<QVariantList> entries = hotKeys();
    // A null command or no entries list returns false without writing.
    if (command.isNull() || !entries)
        return false;
    // Only the first entry with a matching command is replaced, with the whole passed map; later
    // duplicates keep their old contents.
    for (qsizetype i = 0; i < entries->size(); ++i) {
        if (commandOf(entries->at(i)) != command)
            continue;
        (*entries)[i] = entry;
        if (!setObject(GlobalShortcutsKey, *entries))
            return false;
        // The new entry is sent as the user info.
        post(HotKeyDidChangeNotification, entry);
        return true;
    }
    return false;
}

void SettingsController::revertShortcutsToDefaults()
{
    const std::optional<QVariantList> defaults = defaultShortcuts();
    // Without readable defaults, the invalid QVariant removes the stored key. The notification is
    // posted whatever the write returns.
    setObject(GlobalShortcutsKey, defaults ? QVariant(*defaults) : QVariant());
    post(HotKeysDidRevertToDefaultsNotification);
}

QString SettingsController::defaultShortcutsPlistPath()
{
    // Static, so the resource is checked on the first call only. A missing resource gives a null
    // QString, which callers test with isNull.
    static const QString path = QFile::exists(DefaultShortcutsResource) ? DefaultShortcutsResource : QString();
    return path;
}

std::optional<QVariantMap> SettingsController::defaultShortcutsDictionary()
{
    const QString path = defaultShortcutsPlistPath();
    if (path.isNull())
        return std::nullopt;
    platform::Error error;
    // Parsed afresh on every call, including the one made from registerDefaults.
    const std::optional<platform::PropertyList> plist = platform::PropertyList::readFile(path, nullptr, &error);
    if (!plist || !plist->isDictionary()) {
        // The log tells a parse failure, with its error text, apart from a root that is not a
        // dictionary.
        OV_LOG(QStringLiteral("Failed to read the default shortcuts. Error = %1.")
                   .arg(plist ? QStringLiteral("not a dictionary") : error.toString()));
        return std::nullopt;
    }
    return plist->toVariant().toMap();
}

std::optional<QVariantList> SettingsController::defaultShortcuts()
{
    const std::optional<QVariantMap> dictionary = defaultShortcutsDictionary();
    return dictionary ? toList(dictionary->value(GlobalShortcutsKey)) : std::nullopt;
}

// ---------------------------------------------------------------------------
// Languages

QStringList SettingsController::activeLanguageCodes() const
{
    QStringList codes;
    // Elements that are not strings are dropped; a missing or non-list value gives an empty list.
    for (const QVariant &code : toList(objectForKey(ActiveLanguageCodesKey)).value_or(QVariantList())) {
        if (code.metaType().id() == QMetaType::QString)
            codes.append(code.toString());
    }
    return codes;
}

void SettingsController::setActiveLanguageCodes(const QStringList &codes)
{
    // Posted even when the write fails.
    setObject(ActiveLanguageCodesKey, codes);
    post(ActiveLanguagesDidChangeNotification);
}

QVariantMap SettingsController::speechAttributes(const QString &languageCode) const
{
    // Two levels: the stored map is keyed by language code, and each value is a map of entries
    // such as voice, rate and volume.
    return toMap(toMap(objectForKey(DefaultSpeechAttributesKey)).value(languageCode));
}

OVVoiceIdentifierPtr SettingsController::defaultVoiceIDForLanguageCode(const QString &languageCode) const
{
    if (languageCode.isEmpty())
        return nullptr;
    const QVariant voice = speechAttributes(languageCode).value(DefaultVoiceKey);
    // A voice stored as anything but a dictionary reads as no voice.
    return voice.metaType().id() == QMetaType::QVariantMap ? OVVoiceIdentifier::fromDictionary(voice.toMap())
                                                           : nullptr;
}

double SettingsController::speechNumber(const QString &languageCode, const QString &entry, double fallback) const
{
    if (languageCode.isEmpty())
        return fallback;
    const QVariant value = speechAttributes(languageCode).value(entry);
    if (!isStoredNumber(value))
        return fallback;
    const double stored = value.toDouble();
    // Rejects values a float cannot hold; for example 1e39 exceeds FLT_MAX and gives the fallback.
    if (!std::isfinite(stored) || std::fabs(stored) > FLT_MAX)
        return fallback;
    // Kept as a double, read back through its single-precision value.
    return static_cast<double>(static_cast<float>(stored));
}

double SettingsController::defaultRateForLanguageCode(const QString &languageCode) const
{
    return speechNumber(languageCode, DefaultRateKey, DefaultRate);
}

double SettingsController::defaultVolumeForLanguageCode(const QString &languageCode) const
{
    return speechNumber(languageCode, DefaultVolumeKey, DefaultVolume);
}

void SettingsController::setSpeechAttribute(const QString &languageCode, const QString &entry,
                                            const QVariant &value, const QVariant &notifiedValue)
{
    setSpeechAttributes(entry, {{languageCode, value, notifiedValue}});
}

void SettingsController::setSpeechAttributes(const QString &entry, const std::vector<SpeechAttributeChange> &changes)
{
    // Read-modify-write of the whole map, so attributes of languages not in `changes` are written
    // back unchanged.
    QVariantMap all = toMap(objectForKey(DefaultSpeechAttributesKey));
    std::vector<const SpeechAttributeChange *> applied;
    for (const SpeechAttributeChange &change : changes) {
        // A change with an empty code is neither stored nor notified.
        if (change.languageCode.isEmpty())
            continue;
        QVariantMap language = toMap(all.value(change.languageCode));
        // An invalid value, such as a cleared voice, removes the entry instead of storing it.
        if (change.value.isValid())
            language.insert(entry, change.value);
        else
            language.remove(entry);
        all.insert(change.languageCode, language);
        // Pointers into `changes`, which stays unmodified for the whole call.
        applied.push_back(&change);
    }
    // With nothing applied or a failed write, no notification is posted.
    if (applied.empty() || !setObject(DefaultSpeechAttributesKey, all))
        return;
    for (const SpeechAttributeChange *change : applied) {
        QVariantMap userInfo{{LanguageCodeUserInfoKey, change->languageCode}};
        // The notified value can differ from the stored one: a voice is stored as its dictionary
        // but sent as the identifier. A cleared voice sends only the language code.
        if (change->notifiedValue.isValid())
            userInfo.insert(entry, change->notifiedValue);
        post(DefaultSpeechAttributeDidChangeNotification, userInfo);
    }
}

void SettingsController::setDefaultVoiceID(const OVVoiceIdentifierPtr &voice, const QString &languageCode)
{
    setDefaultVoiceIDs({{languageCode, voice}});
}

void SettingsController::setDefaultVoiceIDs(const std::vector<std::pair<QString, OVVoiceIdentifierPtr>> &voices)
{
    std::vector<SpeechAttributeChange> changes;
    changes.reserve(voices.size());
    // A null voice gives two invalid values, which remove the language's voice entry.
    for (const auto &[code, voice] : voices)
        changes.push_back({code, voice ? QVariant(voice->dictionaryRepresentation()) : QVariant(),
                           voice ? QVariant::fromValue(voice) : QVariant()});
    setSpeechAttributes(DefaultVoiceKey, changes);
}

void SettingsController::setDefaultRate(double rate, const QString &languageCode)
{
    // NaN and infinities are rejected here; speechNumber rejects them again on read.
    if (!std::isfinite(rate))
        return;
    setSpeechAttribute(languageCode, DefaultRateKey, rate, rate);
}

void SettingsController::setDefaultVolume(double volume, const QString &languageCode)
{
    if (!std::isfinite(volume))
        return;
    setSpeechAttribute(languageCode, DefaultVolumeKey, volume, volume);
}

// ---------------------------------------------------------------------------
// Colours

Color SettingsController::systemSelectedTextBackgroundColor()
{
    // A light blue under black text, like the desktop's usual selection tint;
    // the widget palette's highlight is meant for light text and too dark here.
    return Color::rgb(0.70, 0.84, 1.0);
}

Color SettingsController::backgroundColor() const
{
    // A missing value converts to empty data, which colorFromArchive turns into none, so white is
    // used.
    return SettingsArchive::colorFromArchive(objectForKey(BackgroundColorKey).toByteArray())
        .value_or(Color::white(1.0));
}

std::optional<Color> SettingsController::selectedTextBackgroundColor() const
{
    const QVariant stored = objectForKey(SelectedTextBackgroundColorKey);
    // Only an absent value gives the fixed light blue; stored data that cannot be read gives none.
    if (!stored.isValid())
        return systemSelectedTextBackgroundColor();
    return SettingsArchive::colorFromArchive(stored.toByteArray());
}

void SettingsController::setColor(const QString &key, const Color &color, const QString &notification)
{
    const QByteArray data = SettingsArchive::archivedColor(color);
    // An archive failure is logged, and nothing is stored or posted.
    if (data.isEmpty()) {
        OV_LOG(QStringLiteral("Failed to archive the colour %1 for the setting '%2'.").arg(color.description(), key));
        return;
    }
    // The notification is posted only after a successful write.
    if (setObject(key, data))
        post(notification);
}

void SettingsController::setBackgroundColor(const Color &color)
{
    setColor(BackgroundColorKey, color, BackgroundColorDidChangeNotification);
}

void SettingsController::setSelectedTextBackgroundColor(const Color &color)
{
    setColor(SelectedTextBackgroundColorKey, color, SelectedTextBackgroundColorDidChangeNotification);
}

// ---------------------------------------------------------------------------
// Typing attributes

platform::FontDescriptor SettingsController::defaultTypingFont()
{
    return SettingsArchive::generalFont();
}

Attributes SettingsController::defaultDocumentTypingAttributes() const
{
    // A stored value that is not a map becomes an empty map, which yields just the fallback font.
    return SettingsArchive::typingAttributesFromStored(toMap(objectForKey(DefaultDocumentTypingAttributeKey)),
                                                       m_defaultFont);
}

bool SettingsController::setDefaultDocumentTypingAttributes(const Attributes &attributes)
{
    const std::optional<QVariantMap> stored = SettingsArchive::storedTypingAttributes(attributes);
    // Attributes without an archivable font give none, so the method returns false without a
    // write.
    if (!stored || !setObject(DefaultDocumentTypingAttributeKey, *stored))
        return false;
    post(DefaultDocumentTypingAttributeDidChangeNotification);
    return true;
}

// ---------------------------------------------------------------------------
// Flags and numbers

bool SettingsController::doHighlightSpokenText() const
{
    return boolForKey(IsHighlightTextKey);
}

void SettingsController::setDoHighlightSpokenText(bool highlight)
{
    setObject(IsHighlightTextKey, highlight);
    // Posted even when the write fails.
    post(HighlightTextAttributesDidChangeNotification);
}

quint32 SettingsController::textHighlightMode() const
{
    // Truncated to 32 bits, then read as unsigned. A stored -1 becomes 4294967295, and 4294967297
    // (2^32 + 1) becomes 1.
    return static_cast<quint32>(static_cast<qint32>(toInteger(objectForKey(HighlightTextOptionKey))));
}

void SettingsController::setTextHighlightMode(quint32 mode)
{
    // Widened to qint64 so values above 2147483647 are stored as non-negative numbers.
    setObject(HighlightTextOptionKey, static_cast<qint64>(mode));
    post(HighlightTextAttributesDidChangeNotification);
}

bool SettingsController::isUsingAutoLanguageDetectionOnTheFly() const
{
    return boolForKey(AutoLanguageDetectionKey);
}

void SettingsController::setIsUsingAutoLanguageDetectionOnTheFly(bool enabled)
{
    setObject(AutoLanguageDetectionKey, enabled);
    // The value in effect: a setting that could not be stored stays as it was.
    emit isUsingAutoLanguageDetectionOnTheFlyChanged(isUsingAutoLanguageDetectionOnTheFly());
}

bool SettingsController::isFirstLaunch() const
{
    return boolForKey(IsFirstLaunchKey);
}

void SettingsController::setIsFirstLaunch(bool firstLaunch)
{
    // No notification for this flag.
    setObject(IsFirstLaunchKey, firstLaunch);
}

bool SettingsController::isTextEditingAllowed() const
{
    return boolForKey(AllowEditingKey);
}

void SettingsController::setIsTextEditingAllowed(bool allowed)
{
    setObject(AllowEditingKey, allowed);
    post(AllowEditingTextDidChangeNotification);
}

bool SettingsController::isTagsPanelAllowed() const
{
    return boolForKey(TagsPanelAllowedKey);
}

void SettingsController::setTagsPanelAllowed(bool allowed)
{
    setObject(TagsPanelAllowedKey, allowed);
    post(AllowTagsPanelDidChangeNotification);
}

bool SettingsController::isFormattingControlsAllowed() const
{
    return boolForKey(FormattingControlsAllowedKey);
}

void SettingsController::setFormattingControlsAllowed(bool allowed)
{
    setObject(FormattingControlsAllowedKey, allowed);
    post(FormattingControlsAllowedDidChangeNotification);
}

// ---------------------------------------------------------------------------
// Palette state

bool SettingsController::tagsFindReplacePalleteVisible() const
{
    return boolForKey(PaletteVisibleKey);
}

void SettingsController::setTagsFindReplacePalleteVisible(bool visible)
{
    // The palette settings post no notifications.
    setObject(PaletteVisibleKey, visible);
}

QPointF SettingsController::tagsFindReplacePalleteOrigin() const
{
    const QVariant stored = objectForKey(PaletteOriginKey);
    // Only a stored string is parsed; anything else gives the zero point.
    return stored.metaType().id() == QMetaType::QString ? pointFromString(stored.toString()) : QPointF();
}

void SettingsController::setTagsFindReplacePalleteOrigin(const QPointF &origin)
{
    setObject(PaletteOriginKey, stringFromPoint(origin));
}

QString SettingsController::stringFromPoint(const QPointF &point)
{
    return platform::formatString(QStringLiteral("{%@, %@}"), {point.x(), point.y()});
}

QPointF SettingsController::pointFromString(const QString &text)
{
    // Matches an optional sign with digits and an optional fraction, or a fraction with a leading
    // dot, plus an optional exponent. For example, "{12.5, -3}" yields 12.5 and -3.
    static const QRegularExpression number(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    // A point's text is short; a longer stored value is not scanned further.
    const QString head = text.left(256);
    double values[2] = {0, 0};
    int found = 0;
    // Only the first two numbers count: "{7}" gives (7, 0), and any numbers after the second are
    // ignored.
    for (auto it = number.globalMatch(head); it.hasNext() && found < 2;) {
        const double v = it.next().captured().toDouble();
        // A match that converts to a non-finite value is kept as 0.
        values[found++] = std::isfinite(v) ? v : 0;
    }
    return QPointF(values[0], values[1]);
}

// ---------------------------------------------------------------------------
// Preferences lock

bool SettingsController::isPasswordProtectionEnabled() const
{
    return boolForKey(PasswordProtectionKey);
}

bool SettingsController::setIsPasswordProtectionEnabled(bool enabled)
{
    return setObject(PasswordProtectionKey, enabled);
}

bool SettingsController::hasPreferencesPassword()
{
    return m_passwords->hasPassword();
}

bool SettingsController::checkPreferencesPassword(const QString &candidate)
{
    return m_passwords->checkPassword(candidate);
}

bool SettingsController::setPreferencesPassword(const QString &password)
{
    return m_passwords->setPassword(password);
}

// ---------------------------------------------------------------------------
// Diagnostics

QString SettingsController::diagnosticsInfo() const
{
    // Read once, so the same value is both tested and described.
    const std::optional<Color> highlight = selectedTextBackgroundColor();
    // The arguments follow the order of the lines. An unreadable highlight colour prints as an
    // empty string, and the speech attributes are passed as their raw stored value.
    return platform::formatString(
        QStringLiteral("backgroundColor = %@\n\n"
                       "selectedTextBackgroundColor = %@\n\n"
                       "doHighlightSpokenText = %d\n\n"
                       "textHighlightMode = %lu\n\n"
                       "isUsingAutoLanguageDetection = %d\n\n"
                       "isTextEditingAllowed = %d\n\n"
                       "isPasswordProtectionEnabled = %d\n\n"
                       "tagsPanelAllowed = %d\n\n"
                       "formattingControlsAllowed = %d\n\n"
                       "defaultDocumentTypingAttributes = %@\n\n"
                       "activeLanguageCodes = %@\n\n"
                       "defaultSpeechAttributesDictionary = %@\n\n"),
        {backgroundColor().description(), highlight ? highlight->description() : QString(),
         int(doHighlightSpokenText()), textHighlightMode(), int(isUsingAutoLanguageDetectionOnTheFly()),
         int(isTextEditingAllowed()), int(isPasswordProtectionEnabled()), int(isTagsPanelAllowed()),
         int(isFormattingControlsAllowed()), platform::describeAttributes(defaultDocumentTypingAttributes()),
         activeLanguageCodes(), userDefaultsObjectForKey(DefaultSpeechAttributesKey)});
}

} // namespace orvane
