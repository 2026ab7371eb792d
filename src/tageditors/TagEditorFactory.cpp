/*
 * Maps an editor class name to a function that makes a new editor of that class, then calls it.
 * The table is built on the first call and holds nine entries, each keyed by an editor's own
 * ClassName constant. make looks the name up and returns a new editor owned by the caller, or null
 * when the name is absent.
 */
#include "tageditors/TagEditorFactory.h"

#include "tageditors/ChapterTagEditingViewController.h"
#include "tageditors/CustomTagEditingViewController.h"
#include "tageditors/LanguageTagEditingViewController.h"
#include "tageditors/RateTagEditingViewController.h"
#include "tageditors/SilenceTagEditingViewController.h"
#include "tageditors/SkipTextTagEditingViewController.h"
#include "tageditors/TextModeTagEditingViewController.h"
#include "tageditors/VoiceTagEditingViewController.h"
#include "tageditors/VolumeTagEditingViewController.h"

#include <QHash>

#include <functional>

namespace orvane {

std::unique_ptr<TagEditingViewController> TagEditorFactory::make(const QString &editorClassName)
{
    using Make = std::function<std::unique_ptr<TagEditingViewController>()>;
    // The language initializes a function-local static once, on first use and in a thread-safe
    // way; later calls reuse the same table.
    static const QHash<QString, Make> makers{
        {RateTagEditingViewController::ClassName, [] { return std::make_unique<RateTagEditingViewController>(); }},
        {VolumeTagEditingViewController::ClassName, [] { return std::make_unique<VolumeTagEditingViewController>(); }},
        {SilenceTagEditingViewController::ClassName, [] { return std::make_unique<SilenceTagEditingViewController>(); }},
        {SkipTextTagEditingViewController::ClassName,
         [] { return std::make_unique<SkipTextTagEditingViewController>(); }},
        {TextModeTagEditingViewController::ClassName,
         [] { return std::make_unique<TextModeTagEditingViewController>(); }},
        {ChapterTagEditingViewController::ClassName, [] { return std::make_unique<ChapterTagEditingViewController>(); }},
        {LanguageTagEditingViewController::ClassName,
         [] { return std::make_unique<LanguageTagEditingViewController>(); }},
        {VoiceTagEditingViewController::ClassName, [] { return std::make_unique<VoiceTagEditingViewController>(); }},
        {CustomTagEditingViewController::ClassName, [] { return std::make_unique<CustomTagEditingViewController>(); }},
    };
    const auto it = makers.find(editorClassName);
    // Nothing is cached: two calls with the same name give two separate editors.
    return it == makers.end() ? nullptr : it.value()();
}

} // namespace orvane
