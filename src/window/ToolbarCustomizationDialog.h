#pragma once
// The dialog in which the user arranges the document window's toolbar: the items
// the toolbar may hold on the left, the toolbar's items in order on the right,
// buttons to add, remove and move them, the default set, and how items show
// (icon and label, icon only, label only). It works on a copy; the caller applies
// the result when the dialog is accepted.
#include <QDialog>
#include <QIcon>
#include <QStringList>

#include <functional>

class QComboBox;
class QListWidget;

namespace orvane {

class ToolbarCustomizationDialog : public QDialog {
    Q_OBJECT
public:
    struct Catalogue {
        QStringList allowed;
        QStringList defaults;
        std::function<QString(const QString &identifier)> paletteLabel;
        std::function<QIcon(const QString &identifier)> image;
    };

    ToolbarCustomizationDialog(Catalogue catalogue, const QStringList &current, int displayMode,
                               QWidget *parent = nullptr);
    ~ToolbarCustomizationDialog() override;

    /// The toolbar's items as arranged now.
    QStringList itemIdentifiers() const;
    int displayMode() const;

    /// Actions of the buttons (for tests): add the chosen available item after the
    /// chosen toolbar item (or at the end), remove, move, use the default set.
    void addSelectedItem();
    void removeSelectedItem();
    void moveSelectedItem(int delta);
    void useDefaultSet();
    void setDisplayMode(int mode);
    QListWidget *availableList() const { return m_available; }
    QListWidget *toolbarList() const { return m_toolbar; }

private:
    void fillToolbarList(const QStringList &identifiers);
    void appendToolbarItem(const QString &identifier, int row);

    Catalogue m_catalogue;
    QListWidget *m_available = nullptr;
    QListWidget *m_toolbar = nullptr;
    QComboBox *m_mode = nullptr;
};

} // namespace orvane
