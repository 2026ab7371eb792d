#pragma once
// The editor of a document shown in a document window, as the replace-all uses
// it: the window's text view asks its delegate, records the change for undo and
// announces it.
#include "findreplace/FindReplaceTextEditor.h"

#include <QPointer>

#include <memory>

namespace orvane {

namespace platform {
class TextView;
}
class Document;

class DocumentTextEditor : public FindReplaceTextEditor {
public:
    explicit DocumentTextEditor(platform::TextView *view);

    /// The editor of the text view of `document`'s document window; null when it has none.
    static std::unique_ptr<FindReplaceTextEditor> forDocument(Document &document);

    bool shouldChangeTextInRange(platform::Range range, const QString &replacement) override;
    void didChangeText() override;

private:
    QPointer<platform::TextView> m_view;
};

} // namespace orvane
