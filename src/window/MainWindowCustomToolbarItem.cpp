/*
 * Holds a toolbar item's texts, control, image and menu form, and emits changed whenever something
 * the toolbar shows differs. It also derives the enabled state from the target's and validator's
 * answers. A group validates its menu form and control through askTarget without storing an
 * enabled state, then validates each sub-item, and relays the sub-items' changed signals as its
 * own.
 */
#include "window/MainWindowCustomToolbarItem.h"

#include "platform/appkit/CommandTarget.h"

#include <QAction>

namespace orvane {

MainWindowCustomToolbarItem::MainWindowCustomToolbarItem(const QString &identifier, QObject *parent)
    : QObject(parent), m_identifier(identifier)
{
}

// Only an unparented control belongs to the item; one adopted by a toolbar frame goes with that
// frame.
MainWindowCustomToolbarItem::~MainWindowCustomToolbarItem()
{
    // A control the toolbar never took goes with the item.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

void MainWindowCustomToolbarItem::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    emit changed();
}

void MainWindowCustomToolbarItem::setPaletteLabel(const QString &label)
{
    if (label == m_paletteLabel)
        return;
    m_paletteLabel = label;
    emit changed();
}

void MainWindowCustomToolbarItem::setToolTip(const QString &toolTip)
{
    if (toolTip == m_toolTip)
        return;
    m_toolTip = toolTip;
    if (m_view)
        m_view->setToolTip(toolTip);
    emit changed();
}

void MainWindowCustomToolbarItem::performAction(QObject *sender)
{
    if (m_handler)
        m_handler(*this, sender);
}

void MainWindowCustomToolbarItem::setView(QWidget *view)
{
    if (m_view == view)
        return;
    // The previous control is deleted only while the item still owns it.
    if (m_view && !m_view->parent())
        delete m_view.data();
    m_view = view;
    if (m_view && !m_toolTip.isEmpty())
        m_view->setToolTip(m_toolTip);
    emit changed();
}

void MainWindowCustomToolbarItem::setImage(const QIcon &image)
{
    m_image = image;
    emit changed();
}

void MainWindowCustomToolbarItem::setMenuFormRepresentation(QAction *menuItem)
{
    // Without this guard, resetting the unique_ptr with the pointer it already holds would delete
    // the live menu item.
    if (menuItem == m_menuForm.get())
        return;
    m_menuForm.reset(menuItem);
}

void MainWindowCustomToolbarItem::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit changed();
}

MainWindowCustomToolbarItem::Answers MainWindowCustomToolbarItem::askTarget()
{
    Answers answers;
    // The menu-form answer needs both a target and a menu form; the toolbar answer needs a
    // validator.
    if (m_target && m_menuForm) {
        answers.menuForm = m_target->validateUserInterfaceItem(m_menuForm.get());
        m_menuForm->setEnabled(*answers.menuForm);
    }
    if (m_validator) {
        answers.toolbar = m_validator->validateToolbarItem(*this);
        if (m_view)
            m_view->setEnabled(*answers.toolbar);
    }
    return answers;
}

void MainWindowCustomToolbarItem::validate()
{
    const Answers answers = askTarget();
    // Empty answers count as no. A validator answering false with no menu form disables the item;
    // a menu form answered yes enables it whatever the validator says.
    setEnabled(answers.menuForm.value_or(false) || answers.toolbar.value_or(false));
}

// Group ------------------------------------------------------------------------------------

MainWindowCustomToolbarItemGroup::MainWindowCustomToolbarItemGroup(const QString &identifier, QObject *parent)
    : MainWindowCustomToolbarItem(identifier, parent)
{
}

MainWindowCustomToolbarItemGroup::~MainWindowCustomToolbarItemGroup() = default;

void MainWindowCustomToolbarItemGroup::setSubitems(const QList<MainWindowCustomToolbarItem *> &subitems)
{
    qDeleteAll(m_subitems);
    m_subitems = subitems;
    for (MainWindowCustomToolbarItem *item : m_subitems) {
        item->setParent(this);
        // Forwarding lets a frame watching the group refresh its sub-item captions and buttons.
        connect(item, &MainWindowCustomToolbarItem::changed, this, &MainWindowCustomToolbarItem::changed);
    }
    emit changed();
}

void MainWindowCustomToolbarItemGroup::validate()
{
    askTarget();
    for (MainWindowCustomToolbarItem *item : std::as_const(m_subitems))
        item->validate();
}

} // namespace orvane
