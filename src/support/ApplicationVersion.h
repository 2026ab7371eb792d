#pragma once
// What the support features say about the running program: its reverse-DNS
// identifier, its version and its build version, taken from the application
// object (QCoreApplication's version, and the properties "bundleIdentifier" and
// "bundleVersion" that the program may set at start-up).
#include <QString>

namespace orvane {

class ApplicationVersion {
public:
    /// The application's "bundleIdentifier" property, else "com.quillfen.orvane".
    static QString identifier();
    /// QCoreApplication::applicationVersion(); "unknown" when the program set none.
    static QString shortVersion();
    /// The "bundleVersion" property (the build), else the short version.
    static QString bundleVersion();
};

} // namespace orvane
