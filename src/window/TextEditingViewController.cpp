/*
 * Builds and drives a document window's formatting bar: the constructor creates the pop-ups, size
 * box, colour wells and segmented controls, fills the family and list menus, and wires each
 * control's activation to one action method. Each action method reads its own control and reports
 * the change to the delegate, while updateWithState pushes the selection's formatting back into
 * every control. Pop-up items are told apart by the integer in ItemTagRole, with separators
 * reading as tag -1 so the actions ignore them. Recent font families live at the top of the family
 * pop-up, are stored in user defaults and are resynchronised across bars through a posted
 * notification.
 */
#include "window/TextEditingViewController.h"

#include "platform/appkit/SharedPanels.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TextList.h"
#include "platform/foundation/UserDefaults.h"
#include "window/FontCatalog.h"
#include "window/TextEditToolbarBackgroundColorWell.h"
#include "window/TextEditToolbarForegroundColorWell.h"
#include "window/TextEditToolbarPopupButton.h"
#include "window/TextEditToolbarSegmentedControl.h"
#include "window/TextEditingViewControllerDelegate.h"
#include "window/WindowImages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace orvane {

using platform::localized;

namespace {

// Preset point sizes; each is stored as the item's data as a double, while the item text is what
// gets parsed when the user picks it.
constexpr int SizeEntries[] = {9, 10, 11, 12, 13, 14, 18, 24, 36, 48, 64, 72, 96, 144};
// Preset line spacings; the title itself is the value reported to the delegate, so these strings
// are both label and data.
const char *const SpacingEntries[] = {"1.0", "1.5", "2.0", "2.5", "3.0"};

// QComboBox::insertSeparator marks its separator items with this accessible-description text,
// which is how they are recognised here.
bool isSeparator(const QComboBox *box, int index)
{
    return box->itemData(index, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

// Returns -1 for "no selection" (index < 0) and for separators, so the action methods, which only
// handle tags 0, NoListItemTag and PanelItemTag, fall through and do nothing.
int itemTag(const QComboBox *box, int index)
{
    return index < 0 || isSeparator(box, index) ? -1 : box->itemData(index, TextEditingViewController::ItemTagRole).toInt();
}

// Inserts at `index` rather than appending so callers can place items above trailing separator and
// panel items; the represented object is only stored when one is given.
void addItem(QComboBox *box, int index, const QString &title, int tag, const QVariant &represented = {})
{
    box->insertItem(index, title);
    box->setItemData(index, tag, TextEditingViewController::ItemTagRole);
    if (represented.isValid())
        box->setItemData(index, represented, TextEditingViewController::RepresentedObjectRole);
}

// A stored list of recent families, never more than the bar shows.
QStringList readRecentFamilies()
{
    // Skips non-string and empty entries in the stored array and stops after
    // MaximumRecentFontFamilies, so a longer stored list is truncated to 6.
    QStringList families;
    for (const QVariant &value :
         platform::UserDefaults::standard().arrayForKey(TextEditingViewController::RecentFontFamiliesKey)) {
        if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
            families << value.toString();
        if (families.size() == TextEditingViewController::MaximumRecentFontFamilies)
            break;
    }
    return families;
}

// Loads a named image at its natural size, used for the segment artwork.
QImage art(const QString &name) { return WindowImages::image(name, WindowImages::naturalSize(name)); }

} // namespace

const QStringList &TextEditingViewController::listMarkerFormats()
{
    // Built once on first call; appendListMarkerFormatsAtPopUpMenu inserts these in this order,
    // and each becomes its item's represented object.
    static const QStringList formats = {
        QStringLiteral("{hyphen}"),      QStringLiteral("{disc}"),          QStringLiteral("{square}"),
        QStringLiteral("{check}"),       QStringLiteral("{decimal}."),      QStringLiteral("{decimal})"),
        QStringLiteral("{upper-alpha}."), QStringLiteral("{lower-alpha}."), QStringLiteral("{lower-alpha})"),
        QStringLiteral("{upper-roman}."), QStringLiteral("{lower-roman}.")};
    return formats;
}

// The order matters: buildControls must create the pop-ups before the family and list menus are
// filled into them.
TextEditingViewController::TextEditingViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TextEditingView"));
    buildControls();
    fillFamilyMenu();
    appendListMarkerFormatsAtPopUpMenu();
    // m_enabled starts false, so this call differs from the stored value and actually runs
    // updateControlsState to enable every edit control.
    setBarEnabled(true);
    // Posts from this bar carry `this` as the object, which recentFontFamiliesDidChange uses to
    // ignore its own changes.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, RecentFontFamiliesDidChangeNotification, nullptr,
        [this](const platform::Notification &notification) { recentFontFamiliesDidChange(notification.object); });
}

TextEditingViewController::~TextEditingViewController()
{
    // Removes the observer whose callback captures `this`, so no notification reaches the bar
    // after destruction.
    platform::NotificationCenter::defaultCenter().removeObserver(static_cast<QObject *>(this));
}

void TextEditingViewController::buildControls()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(4);

    m_family = new TextEditToolbarPopupButton(this);
    m_family->setObjectName(QStringLiteral("fontFamilyPopupButton"));
    m_family->setMinimumContentsLength(8);
    m_family->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Each control signals on user activation only, so programmatic setCurrentIndex calls from
    // updateWithState do not re-trigger the actions.
    connect(m_family, &QComboBox::activated, this, [this] { fontFamilyChangedAction(); });

    m_typeface = new TextEditToolbarPopupButton(this);
    m_typeface->setObjectName(QStringLiteral("fontTypefacePopupButton"));
    m_typeface->setMinimumContentsLength(5);
    m_typeface->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(m_typeface, &QComboBox::activated, this, [this] { fontTypefaceChangedAction(); });

    m_size = new QComboBox(this);
    m_size->setObjectName(QStringLiteral("fontSizeComboBox"));
    m_size->setEditable(true);
    // NoInsert keeps typed sizes out of the preset list; the typed text is still what
    // fontSizeChangedAction parses.
    m_size->setInsertPolicy(QComboBox::NoInsert);
    m_size->setFixedHeight(20);
    m_size->setMinimumContentsLength(3);
    for (int size : SizeEntries)
        m_size->addItem(QString::number(size), double(size));
    connect(m_size, &QComboBox::activated, this, [this] { fontSizeChangedAction(); });
    // Enter on a size the list does not hold reaches no item.
    connect(m_size->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        // Only fires for text that matches no item; matching text is already reported through
        // `activated`, so this avoids reporting the same size twice.
        if (m_size->findText(m_size->currentText()) < 0)
            fontSizeChangedAction();
    });

    m_foreground = new TextEditToolbarForegroundColorWell(this);
    m_foreground->setObjectName(QStringLiteral("fontForegroundColorPicker"));
    connect(m_foreground, &TextEditToolbarColorWell::colorAction, this, [this] { fontColorChangedAction(); });
    m_background = new TextEditToolbarBackgroundColorWell(this);
    m_background->setObjectName(QStringLiteral("fontBackgroundColorPicker"));
    connect(m_background, &TextEditToolbarColorWell::colorAction, this, [this] { fontBackgroundColorChangedAction(); });

    using Mode = TextEditToolbarSegmentedControl::TrackingMode;
    // Segments 0, 1 and 2 are bold, italic and underline, in the order of `styles`; any
    // combination may be selected.
    m_traits = new TextEditToolbarSegmentedControl(3, Mode::SelectAny, this);
    m_traits->setObjectName(QStringLiteral("fontTraitsSegmentedControl"));
    m_traits->setIconLeftMargin(7.0);
    m_traits->setIconTopMargin(4.0);
    const QStringList styles = {QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("Underline")};
    for (int i = 0; i < 3; ++i) {
        const QString base = QStringLiteral("IconTextStyle") + styles[i];
        m_traits->setImage(art(base), i);
        m_traits->setDisabledImage(art(base + QStringLiteral("_Disable")), i);
        m_traits->setPressedImage(art(base + QStringLiteral("_Pressed")), i);
        m_traits->setToolTip(localized(QStringLiteral("FormattingBar") + styles[i] + QStringLiteral("ToolTip")), i);
    }
    connect(m_traits, &TextEditToolbarSegmentedControl::activated, this, [this] { fontTraitsChangedAction(); });

    // Exactly one alignment segment is selected; each segment's tag equals its index, which
    // alignmentChangedAction maps to the delegate's alignment value.
    m_alignment = new TextEditToolbarSegmentedControl(4, Mode::SelectOne, this);
    m_alignment->setObjectName(QStringLiteral("alignmentSegmentedControl"));
    m_alignment->setIconLeftMargin(5.0);
    m_alignment->setIconTopMargin(4.0);
    const QStringList alignments = {QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right"),
                                    QStringLiteral("Statch")};
    for (int i = 0; i < 4; ++i) {
        const QString base = QStringLiteral("IconTextAlign") + alignments[i];
        m_alignment->setTag(i, i);
        m_alignment->setImage(art(base), i);
        m_alignment->setPressedImage(art(base + QStringLiteral("_Pressed")), i);
        m_alignment->setDisabledImage(art(base + QStringLiteral("_Disabled")), i);
        m_alignment->setToolTip(localized(QStringLiteral("FormattingBarAlign") + alignments[i]
                                          + QStringLiteral("ToolTip")), i);
    }
    connect(m_alignment, &TextEditToolbarSegmentedControl::activated, this, [this] { alignmentChangedAction(); });

    m_spacing = new TextEditToolbarPopupButton(this);
    m_spacing->setObjectName(QStringLiteral("spacingPopupButton"));
    m_spacing->setMinimumContentsLength(3);
    m_spacing->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Preset spacings get tag 0; the trailing separator and the PanelItemTag item must stay last,
    // since updateSpacing inserts custom values at count() - 2.
    for (const char *entry : SpacingEntries)
        addItem(m_spacing, m_spacing->count(), QString::fromLatin1(entry), 0);
    m_spacing->insertSeparator(m_spacing->count());
    addItem(m_spacing, m_spacing->count(), localized(QStringLiteral("FormattingBarOtherSpacingItemTitle")),
            PanelItemTag);
    connect(m_spacing, &QComboBox::activated, this, [this] { spacingChangedAction(); });

    auto *lists = new TextEditToolbarPopupButton(this);
    lists->setImageForDisabledState(art(QStringLiteral("IconTextListBullets_Disabled")));
    m_lists = lists;
    m_lists->setObjectName(QStringLiteral("listsPopupButton"));
    m_lists->setMinimumContentsLength(4);
    m_lists->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The no-list item carries the "none" marker format so listsAction can report it like any
    // other format.
    addItem(m_lists, 0, localized(QStringLiteral("FormattingBarNoListItemTitle")), NoListItemTag,
            TextFormattingState::ListMarkerFormatNone);
    // Initial list menu is no-list, separator, Other; appendListMarkerFormatsAtPopUpMenu then
    // inserts formats before the last two.
    m_lists->insertSeparator(m_lists->count());
    addItem(m_lists, m_lists->count(), localized(QStringLiteral("FormattingBarOtherListItemTitle")), PanelItemTag);
    connect(m_lists, &QComboBox::activated, this, [this] { listsAction(); });

    m_tagsPanelButton = new QToolButton(this);
    m_tagsPanelButton->setObjectName(QStringLiteral("showOrHideTagsPanelButton"));
    m_tagsPanelButton->setCheckable(true);
    m_tagsPanelButton->setAutoRaise(true);
    m_tagsPanelButton->setToolTip(localized(QStringLiteral("FormattingBarTagsPanelToolTip")));
    connect(m_tagsPanelButton, &QToolButton::clicked, this, [this] { showOrHideTagsPanelAction(); });
    // Starts unchecked with the closed icon.
    setStateOfTagsPanelButton(0);

    // The tags button is laid out after a stretch so it sits at the right end, and it is not among
    // editControls, so enabling or hiding the bar leaves it alone.
    for (QWidget *control : editControls())
        layout->addWidget(control);
    layout->addStretch(1);
    layout->addWidget(m_tagsPanelButton);
}

QList<QWidget *> TextEditingViewController::editControls() const
{
    // The controls that setBarEnabled and setEditControlsHidden act on, in layout order.
    return {m_family, m_typeface, m_size, m_foreground, m_background, m_traits, m_alignment, m_spacing, m_lists};
}

int TextEditingViewController::recentBlockCount() const
{
    int count = 0;
    // The recent families are exactly the items before the first separator; fillFamilyMenu always
    // inserts that separator, so the loop stops there.
    while (count < m_family->count() && !isSeparator(m_family, count))
        ++count;
    return count;
}

void TextEditingViewController::fillFamilyMenu()
{
    // Resulting menu: recent families, separator, show-fonts panel item, separator, all catalog
    // families.
    m_recentFontFamilies = readRecentFamilies();
    for (int i = 0; i < m_recentFontFamilies.size(); ++i)
        addItem(m_family, i, m_recentFontFamilies[i], 0);
    m_family->insertSeparator(m_family->count());
    addItem(m_family, m_family->count(), localized(QStringLiteral("FormattingBarShowFontsItemTitle")), PanelItemTag);
    m_family->insertSeparator(m_family->count());
    for (const QString &family : FontCatalog::shared().families())
        addItem(m_family, m_family->count(), family, 0);
    // No family is shown until updateWithState selects one.
    m_family->setCurrentIndex(-1);
}

QString TextEditingViewController::titleForListMarkerFormat(const QString &format) const
{
    // A null format yields a null title, which updateList treats as "select nothing".
    if (format.isNull())
        return QString();
    if (format == TextFormattingState::ListMarkerFormatNone) {
        // For "none" the title is the no-list item's text, found by tag rather than by position.
        for (int i = 0; i < m_lists->count(); ++i) {
            if (itemTag(m_lists, i) == NoListItemTag)
                return m_lists->itemText(i);
        }
        return QString();
    }
    const platform::TextList list(format);
    const QString first = list.markerForItemNumber(1);
    const QString second = list.markerForItemNumber(2);
    const QString third = list.markerForItemNumber(3);
    // A bullet format gives the same marker for items 1 to 3, so one marker is enough; otherwise
    // markers such as "a", "b", "c" become "a b c".
    if (first == second && second == third)
        return first;
    return first + QStringLiteral(" %1 %2").arg(second, third);
}

void TextEditingViewController::appendListMarkerFormatsAtPopUpMenu()
{
    for (const QString &format : listMarkerFormats())
        addItem(m_lists, m_lists->count() - 2, titleForListMarkerFormat(format), 0, format);
    m_lists->setCurrentIndex(-1);
}

// ---- State

void TextEditingViewController::setBarEnabled(bool enabled)
{
    // Repeated calls with the same value do nothing.
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    updateControlsState();
}

void TextEditingViewController::updateControlsState()
{
    for (QWidget *control : editControls())
        control->setEnabled(m_enabled);
    // Segments have their own enabled state, separate from the widget's, so each alignment segment
    // is switched too.
    for (int i = 0; i < m_alignment->segmentCount(); ++i)
        m_alignment->setEnabled(m_enabled, i);
}

void TextEditingViewController::setEditControlsHidden(bool hidden)
{
    if (m_editControlsHidden == hidden)
        return;
    m_editControlsHidden = hidden;
    // Only the edit controls are hidden; the tags-panel button keeps its own visibility.
    for (QWidget *control : editControls())
        control->setHidden(hidden);
}

// Maps the checked state to 1, anything else to 0.
int TextEditingViewController::stateOfTagsPanelButton() const { return m_tagsPanelButton->isChecked() ? 1 : 0; }

void TextEditingViewController::setStateOfTagsPanelButton(int state)
{
    // Any state other than 1 is treated as closed.
    m_tagsPanelButton->setChecked(state == 1);
    const QString name = state == 1 ? QStringLiteral("TextBar_Opened") : QStringLiteral("TextBar_Closed");
    m_tagsPanelButton->setIcon(WindowImages::icon(name));
}

bool TextEditingViewController::isEnabledTagsPanelButton() const { return m_tagsPanelButton->isEnabled(); }
void TextEditingViewController::setIsEnabledTagsPanelButton(bool enabled) { m_tagsPanelButton->setEnabled(enabled); }
bool TextEditingViewController::tagsPanelButtonHidden() const { return m_tagsPanelButton->isHidden(); }
void TextEditingViewController::setTagsPanelButtonHidden(bool hidden) { m_tagsPanelButton->setHidden(hidden); }

bool TextEditingViewController::isEditingForegroundColor() const { return m_foreground->isActive(); }
bool TextEditingViewController::isEditingBackgroundColor() const { return m_background->isActive(); }
void TextEditingViewController::setDoIgnoreForegroundColorChanges(bool ignore) { m_foreground->setDoIgnoreChanges(ignore); }
void TextEditingViewController::setDoIgnoreBackgroundColorChanges(bool ignore) { m_background->setDoIgnoreChanges(ignore); }

// ---- Recent families

void TextEditingViewController::selectFontFamily(const QString &family)
{
    // A null family clears the selection without touching the recent list.
    if (family.isNull()) {
        m_family->setCurrentIndex(-1);
        return;
    }
    // A family already in the recent block is only selected, without reordering or saving; its
    // menu index equals its list index because the block is at the top.
    if (const int index = int(m_recentFontFamilies.indexOf(family)); index >= 0) {
        if (m_family->currentIndex() != index)
            m_family->setCurrentIndex(index);
        return;
    }
    // Drops the oldest families until there is room; after removeLast the list size equals the
    // index of that family's menu item. With 6 recent: size becomes 5 and item 5 is removed.
    while (m_recentFontFamilies.size() >= MaximumRecentFontFamilies) {
        m_recentFontFamilies.removeLast();
        m_family->removeItem(int(m_recentFontFamilies.size()));
    }
    // The new family goes to the top of both the list and the menu, keeping the two aligned index
    // by index.
    m_recentFontFamilies.prepend(family);
    addItem(m_family, 0, family, 0);
    // Saved as a variant list of strings, the form readRecentFamilies accepts.
    QVariantList stored;
    for (const QString &name : std::as_const(m_recentFontFamilies))
        stored << name;
    platform::UserDefaults::standard().setObject(RecentFontFamiliesKey, stored);
    m_family->setCurrentIndex(0);
    // Other bars rebuild their recent block from the saved list; this bar ignores the post because
    // it is the sender.
    platform::NotificationCenter::defaultCenter().post(RecentFontFamiliesDidChangeNotification, this);
}

void TextEditingViewController::recentFontFamiliesDidChange(const void *sender)
{
    if (sender == this)
        return;
    // An empty or unreadable stored list leaves the current menu as is.
    QStringList families = readRecentFamilies();
    if (families.isEmpty())
        return;
    const int current = m_family->currentIndex();
    // The shown family is remembered before the recent block is rebuilt so it can be reselected
    // afterwards.
    const QString title = current >= 0 ? m_family->itemText(current) : QString();
    // This bar's own family stays in its recent block.
    if (!title.isEmpty() && !families.mid(0, families.size() - 1).contains(title))
        families.last() = title;
    m_recentFontFamilies = families;
    // Removes the old recent block, everything above the first separator, and keeps the rest of
    // the menu.
    while (m_family->count() > 0 && !isSeparator(m_family, 0))
        m_family->removeItem(0);
    for (int i = 0; i < families.size(); ++i)
        addItem(m_family, i, families[i], 0);
    // findText returns the first match, which is the copy in the recent block because that block
    // is on top.
    m_family->setCurrentIndex(title.isEmpty() ? -1 : m_family->findText(title));
}

// ---- Update from the selection

void TextEditingViewController::updateTypefaces()
{
    // Cleared first so no stale typefaces remain when no family is selected.
    m_typeface->clear();
    const int selected = m_family->currentIndex();
    if (selected < 0) {
        // With no family, bold and italic cannot be judged, so both segments are disabled.
        m_traits->setEnabled(false, 0);
        m_traits->setEnabled(false, 1);
        return;
    }
    const FontCatalog &catalog = FontCatalog::shared();
    const QString family = m_family->itemText(selected);
    const std::vector<FontCatalog::Member> members = catalog.availableMembersOfFontFamily(family);
    // An alias has no faces of its own, but the font engine makes its bold and italic.
    bool anyBold = catalog.isAlias(family);
    bool anyItalic = anyBold;
    for (const FontCatalog::Member &member : members) {
        // Item text is the localized style name while the represented object is the PostScript
        // name that fontTypefaceChangedAction reports.
        addItem(m_typeface, m_typeface->count(), localized(member.styleName), 0, member.postScriptName);
        anyBold = anyBold || (member.traits & platform::FontDescriptor::Bold);
        anyItalic = anyItalic || (member.traits & platform::FontDescriptor::Italic);
    }
    m_traits->setEnabled(anyBold, 0);
    m_traits->setEnabled(anyItalic, 1);
}

void TextEditingViewController::updateSpacing(const QString &spacing)
{
    if (spacing.isNull()) {
        m_spacing->setCurrentIndex(-1);
        return;
    }
    for (int i = 0; i < m_spacing->count(); ++i) {
        // Only tag-0 items are compared, so separators and the Other item never match a spacing
        // value.
        if (itemTag(m_spacing, i) == 0 && m_spacing->itemText(i) == spacing) {
            m_spacing->setCurrentIndex(i);
            return;
        }
    }
    // The first custom spacing also gets a separator, splitting custom values from the presets.
    // From presets, separator, Other (7 items), "1.2" becomes presets, separator, separator,
    // "1.2", Other.
    if (!m_hasCustomSpacingFormat) {
        m_spacing->insertSeparator(m_spacing->count() - 2);
        m_hasCustomSpacingFormat = true;
    }
    // count() - 2 is just above the final separator and Other item, so later custom values follow
    // earlier ones.
    const int index = m_spacing->count() - 2;
    addItem(m_spacing, index, spacing, 0);
    m_spacing->setCurrentIndex(index);
}

void TextEditingViewController::updateList(const QString &markerFormat)
{
    const QString title = titleForListMarkerFormat(markerFormat);
    int found = -1;
    for (int i = 0; i < m_lists->count(); ++i) {
        // Every item with the matching title is marked on and the rest off; a null title marks all
        // off.
        const bool on = !title.isNull() && !isSeparator(m_lists, i) && m_lists->itemText(i) == title;
        m_lists->setItemData(i, on, ItemStateRole);
        if (on && found < 0)
            found = i;
    }
    // A format not yet in the menu is added above the separator and Other item with its format as
    // represented object, so it can be picked again later.
    if (found < 0 && !title.isNull()) {
        found = m_lists->count() - 2;
        addItem(m_lists, found, title, 0, markerFormat);
        m_lists->setItemData(found, true, ItemStateRole);
    }
    // found stays -1 for a null format, leaving no item shown.
    m_lists->setCurrentIndex(found);
}

void TextEditingViewController::updateWithState(const TextFormattingState &state)
{
    // May add the family to the recent block, saving and posting it, when the selection uses a
    // family not yet recent.
    selectFontFamily(state.family);
    updateTypefaces();
    int typeface = -1;
    // Same member list and order as updateTypefaces used, so a member index is also the typeface
    // item's index.
    const std::vector<FontCatalog::Member> members =
        m_family->currentIndex() >= 0
        ? FontCatalog::shared().availableMembersOfFontFamily(m_family->itemText(m_family->currentIndex()))
        : std::vector<FontCatalog::Member>();
    for (size_t i = 0; i < members.size(); ++i) {
        // Compares unlocalized style names; if several match, the last one wins.
        if (members[i].styleName == state.typeface)
            typeface = int(i);
    }
    m_typeface->setCurrentIndex(typeface);

    // A size of zero or less shows an empty field.
    m_size->setEditText(state.size > 0 ? QString::number(state.size) : QString());

    // A missing colour means mixed colours; the background well still gets the text colour, clear
    // when mixed.
    if (state.color) {
        m_foreground->setPlatformColor(*state.color);
        m_background->setTextForegroundColor(*state.color);
    } else {
        m_foreground->setIsMultipleColorsMode(true);
        m_background->setTextForegroundColor(platform::Color::clear());
    }
    if (state.backgroundColor)
        m_background->setPlatformColor(*state.backgroundColor);
    else
        m_background->setIsMultipleColorsMode(true);

    // Bit 0x2 is read as bold and 0x1 as italic, and each is only shown selected when
    // updateTypefaces left that segment enabled.
    m_traits->setSelected(m_traits->isEnabledForSegment(0) && (state.traits & 0x2), 0);
    m_traits->setSelected(m_traits->isEnabledForSegment(1) && (state.traits & 0x1), 1);
    // Kept so fontTraitsChangedAction can tell which segment the user toggled.
    m_lastSetTraits = state.traits;
    m_traits->setSelected(state.underline, 2);
    // A disabled bar disables all three trait segments, overriding what updateTypefaces enabled;
    // underline is otherwise always available.
    if (!m_enabled) {
        for (int i = 0; i < 3; ++i)
            m_traits->setEnabled(false, i);
    } else {
        m_traits->setEnabled(true, 2);
    }

    int segment = -1;
    // Maps the state's alignment to a segment index: 0 and 4 to segment 0, 1 to segment 2, 2 to
    // segment 1, 3 to segment 3; other values select none.
    switch (state.alignment) {
    case 0: case 4: segment = 0; break;
    case 1: segment = 2; break;
    case 2: segment = 1; break;
    case 3: segment = 3; break;
    default: break;
    }
    m_alignment->setSelectedSegment(segment);

    updateSpacing(state.spacing);
    updateList(state.markerFormat);
}

// ---- User actions

void TextEditingViewController::fontFamilyChangedAction()
{
    const int index = m_family->currentIndex();
    // Separators and no selection give -1 and fall through both branches.
    const int tag = itemTag(m_family, index);
    if (tag == 0) {
        const QString family = m_family->itemText(index);
        // Picking a catalog family moves it into the recent block before the delegate hears of it.
        selectFontFamily(family);
        if (m_delegate)
            m_delegate->textEditingViewControllerDidChangeFontFamily(*this, family);
    } else if (tag == PanelItemTag) {
        // The panel opens with the most recent family, which is then reselected so the panel item
        // does not stay shown; an empty recent list clears the selection instead.
        const QString shown = m_recentFontFamilies.value(0);
        emit fontPanelRequested();
        platform::SharedPanels::showFontPanel(QFont(shown));
        selectFontFamily(shown.isEmpty() ? QString() : shown);
    }
}

void TextEditingViewController::fontTypefaceChangedAction()
{
    const int index = m_typeface->currentIndex();
    // Reports the PostScript name stored as the item's represented object, not the shown title.
    if (index >= 0 && m_delegate)
        m_delegate->textEditingViewControllerDidChangeFontTypeface(
            *this, m_typeface->itemData(index, RepresentedObjectRole).toString());
}

void TextEditingViewController::fontSizeChangedAction()
{
    bool ok = false;
    // Uses the field text so typed sizes work too; text that does not parse is reported as 0.0.
    const double size = m_size->currentText().trimmed().toDouble(&ok);
    if (m_delegate)
        m_delegate->textEditingViewControllerDidChangeFontSize(*this, ok ? size : 0.0);
}

void TextEditingViewController::fontColorChangedAction()
{
    if (m_delegate)
        m_delegate->textEditingViewControllerDidChangeFontColor(*this, m_foreground->platformColor());
}

void TextEditingViewController::fontBackgroundColorChangedAction()
{
    if (m_delegate)
        m_delegate->textEditingViewControllerDidChangeFontBackgroundColor(*this, m_background->platformColor());
}

void TextEditingViewController::fontTraitsChangedAction()
{
    if (!m_delegate)
        return;
    // Only one change is reported per click: each segment is compared with the traits last pushed
    // in, bold first, then italic, and otherwise the click is taken as an underline change.
    const bool bold = m_traits->isSelectedForSegment(0);
    const bool italic = m_traits->isSelectedForSegment(1);
    if (m_traits->isEnabledForSegment(0) && bold != bool(m_lastSetTraits & 0x2)) {
        m_delegate->textEditingViewControllerDidChangeFontTraits(*this, bold ? FontCatalog::BoldTrait
                                                                              : FontCatalog::UnboldTrait);
    } else if (m_traits->isEnabledForSegment(1) && italic != bool(m_lastSetTraits & 0x1)) {
        m_delegate->textEditingViewControllerDidChangeFontTraits(*this, italic ? FontCatalog::ItalicTrait
                                                                                : FontCatalog::UnitalicTrait);
    } else {
        m_delegate->textEditingViewControllerDidChangeUnderlineStyle(*this, m_traits->isSelectedForSegment(2));
    }
}

void TextEditingViewController::alignmentChangedAction()
{
    uint64_t alignment = 0;
    // Inverse of the mapping in updateWithState: segment tag 1 reports 2, tag 2 reports 1, tag 3
    // reports 3, and tag 0 or no segment reports 0.
    switch (m_alignment->tagForSegment(m_alignment->selectedSegment())) {
    case 1: alignment = 2; break;
    case 2: alignment = 1; break;
    case 3: alignment = 3; break;
    default: break;
    }
    if (m_delegate)
        m_delegate->textEditingViewControllerDidChangeAlignment(*this, alignment);
}

void TextEditingViewController::spacingChangedAction()
{
    const int index = m_spacing->currentIndex();
    const int tag = itemTag(m_spacing, index);
    if (tag == PanelItemTag) {
        // The Other item is unselected so it never stays shown as the current spacing.
        m_spacing->setCurrentIndex(-1);
        if (m_delegate)
            m_delegate->spacingPanelShouldBeCalled();
    } else if (tag == 0 && m_delegate) {
        m_delegate->textEditingViewControllerDidChangeSpacing(*this, m_spacing->itemText(index));
    }
}

void TextEditingViewController::listsAction()
{
    const int index = m_lists->currentIndex();
    const int tag = itemTag(m_lists, index);
    // Both list formats and the no-list item carry a represented format, so both are reported the
    // same way.
    if (tag == 0 || tag == NoListItemTag) {
        const QString title = m_lists->itemText(index);
        QVariant format;
        for (int i = 0; i < m_lists->count(); ++i) {
            // Items are marked by title, so duplicate titles are all marked and the format comes
            // from the last one.
            const bool on = !isSeparator(m_lists, i) && m_lists->itemText(i) == title;
            m_lists->setItemData(i, on, ItemStateRole);
            if (on)
                format = m_lists->itemData(i, RepresentedObjectRole);
        }
        if (format.isValid() && m_delegate)
            m_delegate->textEditingViewControllerDidChangeListMarkerFormat(*this, format.toString());
    } else if (tag == PanelItemTag) {
        // The Other item is unselected before the panel is requested, as in spacingChangedAction.
        m_lists->setCurrentIndex(-1);
        if (m_delegate)
            m_delegate->listMarkerFormatPanelShouldBeCalled();
    }
}

void TextEditingViewController::showOrHideTagsPanelAction()
{
    // The click has already toggled the checked state; reapplying it refreshes the icon to match.
    const int state = stateOfTagsPanelButton();
    setStateOfTagsPanelButton(state);
    if (m_delegate)
        m_delegate->textEditingViewControllerDidChangeTagsPanelVisibility(*this, state == 1);
}

void TextEditingViewController::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QSize natural = WindowImages::naturalSize(QStringLiteral("TextBar_Background"));
    const QImage background = WindowImages::image(QStringLiteral("TextBar_Background"), natural);
    // Draws the background image stretched over the whole bar, falling back to the palette's
    // window brush when the image is missing.
    if (background.isNull())
        painter.fillRect(rect(), palette().window());
    else
        painter.drawImage(QRectF(0, 0, width(), height()), background);
    QWidget::paintEvent(event);
}

} // namespace orvane
