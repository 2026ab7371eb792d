#pragma once
// The formatting bar of a document window: font family (with the recently used
// families on top), typeface, size, text and background colours, bold, italic,
// underline, alignment, line spacing, list style and the tags-panel button.
//
// It reports every user change to its delegate and never edits text itself; the
// editor pushes the formatting at the selection back with updateWithState after
// every selection or formatting change. The recent families are shared by every
// bar through the user default "RecentFontFamilies" and the notification
// "kRecentFontFamiliesDidChangeNotification".
//
// Pop-up items carry a tag (ItemTagRole) and a represented object
// (RepresentedObjectRole): family items 0, the font-panel item 666; spacing items
// 0 (the title is the multiple) and 666; list items 0 (the format), 1 (no list)
// and 666.
#include "window/TextFormattingState.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QToolButton;

namespace orvane {

class FontCatalog;
class TextEditToolbarBackgroundColorWell;
class TextEditToolbarColorWell;
class TextEditToolbarSegmentedControl;
class TextEditingViewControllerDelegate;

class TextEditingViewController : public QWidget {
    Q_OBJECT
public:
    static inline const QString RecentFontFamiliesKey = QStringLiteral("RecentFontFamilies");
    static inline const QString RecentFontFamiliesDidChangeNotification =
        QStringLiteral("kRecentFontFamiliesDidChangeNotification");
    static constexpr int MaximumRecentFontFamilies = 6;
    static constexpr int ItemTagRole = Qt::UserRole + 1;
    static constexpr int RepresentedObjectRole = Qt::UserRole + 2;
    static constexpr int ItemStateRole = Qt::UserRole + 3;
    static constexpr int PanelItemTag = 666;
    static constexpr int NoListItemTag = 1;
    /// The list marker formats the bar offers, in menu order.
    static const QStringList &listMarkerFormats();

    explicit TextEditingViewController(QWidget *parent = nullptr);
    ~TextEditingViewController() override;

    TextEditingViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(TextEditingViewControllerDelegate *delegate) { m_delegate = delegate; }

    bool isBarEnabled() const { return m_enabled; }
    void setBarEnabled(bool enabled);
    void updateControlsState();
    bool editControlsHidden() const { return m_editControlsHidden; }
    void setEditControlsHidden(bool hidden);
    int stateOfTagsPanelButton() const;
    void setStateOfTagsPanelButton(int state);
    bool isEnabledTagsPanelButton() const;
    void setIsEnabledTagsPanelButton(bool enabled);
    bool tagsPanelButtonHidden() const;
    void setTagsPanelButtonHidden(bool hidden);

    bool isEditingForegroundColor() const;
    bool isEditingBackgroundColor() const;
    void setDoIgnoreForegroundColorChanges(bool ignore);
    void setDoIgnoreBackgroundColorChanges(bool ignore);

    /// Shows the formatting at the selection (mixed values as TextFormattingState says).
    void updateWithState(const TextFormattingState &state);
    /// Selects `family` (null: no selection), adding it to the recent families when new.
    void selectFontFamily(const QString &family);
    /// The menu title of a marker format: one marker for a bullet, else the markers
    /// of items 1 to 3 separated by spaces.
    QString titleForListMarkerFormat(const QString &format) const;
    void recentFontFamiliesDidChange(const void *sender);

    const QStringList &recentFontFamilies() const { return m_recentFontFamilies; }
    uint64_t lastSetTraits() const { return m_lastSetTraits; }

    // Controls (owned by the bar's view).
    QComboBox *fontFamilyPopupButton() const { return m_family; }
    QComboBox *fontTypefacePopupButton() const { return m_typeface; }
    QComboBox *fontSizeComboBox() const { return m_size; }
    TextEditToolbarColorWell *fontForegroundColorPicker() const { return m_foreground; }
    TextEditToolbarBackgroundColorWell *fontBackgroundColorPicker() const { return m_background; }
    TextEditToolbarSegmentedControl *fontTraitsSegmentedControl() const { return m_traits; }
    TextEditToolbarSegmentedControl *alignmentSegmentedControl() const { return m_alignment; }
    QComboBox *spacingPopupButton() const { return m_spacing; }
    QComboBox *listsPopupButton() const { return m_lists; }
    QToolButton *showOrHideTagsPanelButton() const { return m_tagsPanelButton; }

    // User actions: each reads its own control.
    void fontFamilyChangedAction();
    void fontTypefaceChangedAction();
    void fontSizeChangedAction();
    void fontColorChangedAction();
    void fontBackgroundColorChangedAction();
    void fontTraitsChangedAction();
    void alignmentChangedAction();
    void spacingChangedAction();
    void listsAction();
    void showOrHideTagsPanelAction();

signals:
    /// The user asked for the font panel; whoever applies fonts becomes its client.
    void fontPanelRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildControls();
    void fillFamilyMenu();
    void appendListMarkerFormatsAtPopUpMenu();
    void updateTypefaces();
    void updateSpacing(const QString &spacing);
    void updateList(const QString &markerFormat);
    QList<QWidget *> editControls() const;
    int recentBlockCount() const;

    TextEditingViewControllerDelegate *m_delegate = nullptr;
    bool m_enabled = false;
    bool m_editControlsHidden = false;
    QStringList m_recentFontFamilies;
    uint64_t m_lastSetTraits = 0;
    bool m_hasCustomSpacingFormat = false;

    QComboBox *m_family = nullptr;
    QComboBox *m_typeface = nullptr;
    QComboBox *m_size = nullptr;
    TextEditToolbarColorWell *m_foreground = nullptr;
    TextEditToolbarBackgroundColorWell *m_background = nullptr;
    TextEditToolbarSegmentedControl *m_traits = nullptr;
    TextEditToolbarSegmentedControl *m_alignment = nullptr;
    QComboBox *m_spacing = nullptr;
    QComboBox *m_lists = nullptr;
    QToolButton *m_tagsPanelButton = nullptr;
};

} // namespace orvane
