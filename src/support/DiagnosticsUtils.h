#pragma once
// The diagnostics report: a plain text about the running program, the machine
// and the user's settings, shown in the diagnostics window and sent with every
// support message. Labelled blocks, each followed by a blank line, the settings
// section last. It holds no password. A new text at each call: the clock, the
// settings and the machine are read anew.
#include "MachineInfo.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace orvane {

class SettingsController;

class DiagnosticsUtils {
public:
    /// What the report is made from; the defaults are the running program's.
    struct Sources {
        const SettingsController *settings = nullptr;
        MachineInfo machine;
        /// The current time; empty: the clock.
        std::function<QDateTime()> now;
        /// Null: the application's (ApplicationVersion).
        QString shortVersion;
        QString bundleVersion;
        /// Null: operatingSystemVersionString().
        QString osVersion;
    };

    /// The report for the running program over `settings`.
    static QString fullAppDiagnosticsInfo(const SettingsController &settings);
    static QString fullAppDiagnosticsInfo(const Sources &sources);

    /// The model name, then " (", the processor clock ("%4.2f Ghz"), the memory
    /// size (" / %4.2f GB") and ")"; a value that cannot be read is left out
    /// (the model as an empty text), the parentheses stay.
    static QString getHWModelString(const MachineInfo &machine = MachineInfo());
    /// The distribution's name and version and the kernel's release.
    static QString operatingSystemVersionString();
    /// A date as the report writes it, in UTC: "2016-05-04 13:22:01 +0000".
    static QString dateDescription(const QDateTime &date);
};

} // namespace orvane
