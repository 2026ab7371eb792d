#pragma once
// An item of the document window's toolbar: an identifier, the texts shown under
// it, in the customisation dialog and as its tool tip, a target with a command,
// its content (a control, or an image that the toolbar shows as a button) and a
// menu form (the menu item that stands for it where the toolbar shows no room or
// labels only).
//
// An item enables itself by asking its target, as a menu item would be asked:
// first the target's command validation with the menu form (whose enabled state
// follows the answer), then, when the target validates toolbar items as well, the
// toolbar validation with the item (whose answer enables the item's control). The
// item is enabled when either answer is yes.
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;

namespace orvane {

namespace platform {
class CommandTarget;
}

class MainWindowCustomToolbarItem;

/// A target that also answers for toolbar items (the document window's toolbar delegate).
class ToolbarItemValidator {
public:
    virtual ~ToolbarItemValidator() = default;
    /// Whether `item` is enabled now; may retitle the item or change its control.
    virtual bool validateToolbarItem(MainWindowCustomToolbarItem &item) = 0;
};

class MainWindowCustomToolbarItem : public QObject {
    Q_OBJECT
public:
    /// Runs the item's command with `sender`; set by whoever builds the item.
    using ActionHandler = std::function<void(MainWindowCustomToolbarItem &item, QObject *sender)>;

    explicit MainWindowCustomToolbarItem(const QString &identifier, QObject *parent = nullptr);
    ~MainWindowCustomToolbarItem() override;

    QString itemIdentifier() const { return m_identifier; }
    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QString paletteLabel() const { return m_paletteLabel; }
    void setPaletteLabel(const QString &label);
    QString toolTip() const { return m_toolTip; }
    void setToolTip(const QString &toolTip);

    /// Not owned; asked to validate the item (and, when it is a
    /// ToolbarItemValidator, to validate it as a toolbar item).
    platform::CommandTarget *target() const { return m_target; }
    void setTarget(platform::CommandTarget *target) { m_target = target; }
    ToolbarItemValidator *validator() const { return m_validator; }
    void setValidator(ToolbarItemValidator *validator) { m_validator = validator; }
    /// The command the item runs ("playOrStopSpeech:").
    QString action() const { return m_action; }
    void setAction(const QString &command) { m_action = command; }
    void setActionHandler(ActionHandler handler) { m_handler = std::move(handler); }
    /// Runs the command (when a handler is set).
    void performAction(QObject *sender);

    /// The control shown in the toolbar (owned by the item until the toolbar takes it); null for image items.
    QWidget *view() const { return m_view; }
    void setView(QWidget *view);
    /// The image of an image item (shown as a button).
    QIcon image() const { return m_image; }
    void setImage(const QIcon &image);

    /// The menu item that stands for the item (owned); null when none.
    QAction *menuFormRepresentation() const { return m_menuForm.get(); }
    void setMenuFormRepresentation(QAction *menuItem);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    /// Items with a higher priority stay visible longest when the toolbar is short of room.
    int visibilityPriority() const { return m_visibilityPriority; }
    void setVisibilityPriority(int priority) { m_visibilityPriority = priority; }

    /// Asks the target (see the file comment); a target that answers neither
    /// question leaves the item disabled.
    virtual void validate();

signals:
    /// A text, the image or the enabled state changed.
    void changed();

protected:
    /// Steps shared with groups: the answers of the two questions, in order.
    /// Each is none when the target does not answer it.
    struct Answers {
        std::optional<bool> menuForm;
        std::optional<bool> toolbar;
    };
    Answers askTarget();

private:
    QString m_identifier;
    QString m_label;
    QString m_paletteLabel;
    QString m_toolTip;
    platform::CommandTarget *m_target = nullptr;
    ToolbarItemValidator *m_validator = nullptr;
    QString m_action;
    ActionHandler m_handler;
    QPointer<QWidget> m_view;
    QIcon m_image;
    std::unique_ptr<QAction> m_menuForm;
    bool m_enabled = true;
    int m_visibilityPriority = 0;
};

/// A toolbar item made of sub-items that one control (a segmented control) shows
/// together. Validating a group validates its menu form and its control as an item
/// would, without changing the group's own enabled state, and then each sub-item.
class MainWindowCustomToolbarItemGroup : public MainWindowCustomToolbarItem {
    Q_OBJECT
public:
    explicit MainWindowCustomToolbarItemGroup(const QString &identifier, QObject *parent = nullptr);
    ~MainWindowCustomToolbarItemGroup() override;

    /// The sub-items (owned by the group).
    const QList<MainWindowCustomToolbarItem *> &subitems() const { return m_subitems; }
    void setSubitems(const QList<MainWindowCustomToolbarItem *> &subitems);

    void validate() override;

private:
    QList<MainWindowCustomToolbarItem *> m_subitems;
};

} // namespace orvane
