#pragma once
// The open and save panels of the document framework, over QFileDialog. Files are
// offered by document type: each type shows under its name from the string table
// (the key is the type's identifier prefixed "DocumentTypeName:") with its
// extensions. With a window the panel is window-modal; the answer comes through a
// callback and the panel deletes itself.
#include "platform/documents/DocumentTypeRegistry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

namespace orvane::platform {

class DocumentPanels {
public:
    /// Chooses files of the readable types; `done` gets them (none when cancelled).
    static QFileDialog *runOpenPanel(QWidget *window, const DocumentTypeRegistry &registry,
                                     std::function<void(const QList<QUrl> &urls)> done);
    /// Chooses where to save as one of `types` (the panel starts on
    /// `preferredType` when it is one of them). The file name gets the type's
    /// extension when it has none of them. `done` gets the place and the type (an
    /// empty URL when cancelled).
    static QFileDialog *runSavePanel(QWidget *window, std::shared_ptr<const DocumentTypeRegistry> registry,
                                     const QStringList &types,
                                     const QString &preferredType, const QString &suggestedName,
                                     const QString &directory,
                                     std::function<void(const QUrl &url, const QString &type)> done);

    /// The name a type shows in the panels.
    static QString typeName(const QString &identifier);
    /// "Name (*.ext1 *.ext2)".
    static QString nameFilter(const DocumentType &type);
    /// `fileName`, with the preferred extension of `type` appended unless it
    /// already ends in one of the type's extensions.
    static QString fileNameWithExtension(const QString &fileName, const DocumentType &type);
};

} // namespace orvane::platform
