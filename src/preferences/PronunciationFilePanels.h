#pragma once
// The open and save panels of the pronunciation editor's import and export,
// limited to pronunciation dictionary files ("ovdic") and begun as sheets of the
// editor. Tests derive and answer with chosen paths.
#include <QString>

#include <functional>

class QWidget;

namespace orvane {

class PronunciationFilePanels {
public:
    /// The chosen file's path; empty after cancel.
    using Handler = std::function<void(const QString &path)>;
    static inline const QString FileExtension = QStringLiteral("ovdic");

    virtual ~PronunciationFilePanels() = default;
    /// Lets the user choose a dictionary file to import.
    virtual void beginOpenPanel(QWidget *parent, Handler handler);
    /// Lets the user choose where to export, "ovdic" appended when missing.
    virtual void beginSavePanel(QWidget *parent, const QString &suggestedName, Handler handler);

    static PronunciationFilePanels &standard();
};

} // namespace orvane
