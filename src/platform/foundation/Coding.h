#pragma once
// The interface of our own classes that can be written into a keyed archive.
//
// Decoding is two-phase: the unarchiver makes an empty object with the factory
// registered for its class name (CodingRegistry), records it as the decoded
// object of its archive entry, then calls initWithCoder. So a child decoded from
// inside its parent's initWithCoder that refers back to the parent receives the
// parent object itself (not yet fully read): children keep such back references
// as std::weak_ptr so that the pair does not keep itself alive.
#include <QString>
#include <QStringList>

namespace orvane::platform {

class KeyedArchiver;
class KeyedUnarchiver;

class Coding
{
public:
    virtual ~Coding() = default;

    /// The archived class name ("$classname").
    virtual QString className() const = 0;
    /// The class followed by its superclasses, ending with "NSObject" ("$classes").
    /// By default the chain registered for className() (CodingRegistry), or
    /// {className(), "NSObject"} when the class is not registered.
    virtual QStringList classChain() const;

    /// Writes the object's state with the coder's encode… calls. The coder may be
    /// a subclass (e.g. one marking the document text): test with dynamic_cast.
    virtual void encodeWithCoder(KeyedArchiver &coder) const = 0;
    /// Reads the object's state with the coder's decode… calls (each object
    /// decode naming the classes it accepts). The coder is the very unarchiver
    /// instance, possibly a subclass. Returning false rejects the entry: every
    /// decode site referring to it gets no object.
    virtual bool initWithCoder(KeyedUnarchiver &coder) = 0;
};

} // namespace orvane::platform
