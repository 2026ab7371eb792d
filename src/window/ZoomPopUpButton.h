#pragma once
// The status bar's zoom pop-up: a borderless button showing the chosen zoom
// ("100%") with a small arrow, whose menu holds one item per zoom, each carrying
// its percentage as its tag.
#include <QList>
#include <QToolButton>

#include <cstdint>

class QAction;
class QMenu;

namespace orvane {

class ZoomPopUpButton : public QToolButton {
    Q_OBJECT
public:
    /// The zooms offered, in percent.
    static const QList<uint64_t> &zoomTags();

    explicit ZoomPopUpButton(QWidget *parent = nullptr);
    ~ZoomPopUpButton() override;

    /// The tag of the chosen item; 0 when none is chosen.
    uint64_t selectedTag() const;
    /// Chooses the item tagged `tag`; false (and nothing changes) when there is none.
    bool selectItemWithTag(uint64_t tag);
    /// The item tagged `tag`; null when none.
    QAction *itemWithTag(uint64_t tag) const;

    QSize sizeHint() const override;

signals:
    /// The user chose an item (its tag).
    void tagChosen(uint64_t tag);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QMenu *m_menu = nullptr;
    QAction *m_selected = nullptr;
};

} // namespace orvane
