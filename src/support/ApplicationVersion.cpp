/*
 * Reads the identifier, version and build from the application object, each with a fixed fallback
 * when it is unset or empty.
 */
#include "ApplicationVersion.h"

#include <QCoreApplication>
#include <QVariant>

namespace orvane {

namespace {

QString applicationProperty(const char *name)
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Before a QCoreApplication exists every property reads as a null string, so callers fall back
    // to their defaults.
    return app ? app->property(name).toString() : QString();
}

} // namespace

QString ApplicationVersion::identifier()
{
    const QString identifier = applicationProperty("bundleIdentifier");
    return identifier.isEmpty() ? QStringLiteral("com.quillfen.orvane") : identifier;
}

QString ApplicationVersion::shortVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("unknown") : version;
}

QString ApplicationVersion::bundleVersion()
{
    const QString build = applicationProperty("bundleVersion");
    // With no build set, the build equals the short version, or "unknown".
    return build.isEmpty() ? shortVersion() : build;
}

} // namespace orvane
