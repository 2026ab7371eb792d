#pragma once
// The program's scripting commands (reached over the session bus).
#include <QString>
#include <QVariantMap>

namespace orvane {

class ScriptableApplication {
public:
    /// The argument holding the new document's text.
    static inline const QString TextContentKey = QStringLiteral("kTextContentKey");

    /// Makes a new untitled document, listed with the others, holding the text
    /// under TextContentKey (empty without it) as one undoable edit, with the
    /// caret at the start, and shows its window.
    static void handleMakeUntitledDocumentWithTextScriptCommand(const QVariantMap &evaluatedArguments);
};

} // namespace orvane
