#pragma once
// Makes the tags the window inserts: a tag of a class with a value and a scope,
// made the way that class's own initialiser makes it. Chapter and silence tags
// are always global. A value the class cannot use (a file or another program
// may hand any value in) gives the class's default value instead, so that every
// tag made here can be drawn and read.
#include "tags/ControlTagScope.h"
#include "tags/TagValueContainer.h"

#include <memory>

namespace orvane {

class ControlTag;
class ControlTagClass;

class ControlTagFactory {
public:
    ControlTagFactory() = delete;

    /// A new tag, bound to no director: a chapter tag (the value is ignored), a
    /// silence tag (milliseconds), a rate (words per minute) or volume (0 to 1)
    /// tag of the value taken as a single-precision number, a text-mode or
    /// skip-text tag (a flag), a voice tag (an OVVoiceIdentifier), a language tag
    /// (a code) or a custom tag (the template under "CTPTagTemplate" of a
    /// dictionary). Null for any other class.
    static std::shared_ptr<ControlTag> tagWithClass(const ControlTagClass &tagClass, const TagValue &value,
                                                    ControlTagScope scope);

    /// Whether the window inserts tags of the class: the eight built-in classes and custom tags.
    static bool isInsertableClass(const ControlTagClass &tagClass);
};

} // namespace orvane
