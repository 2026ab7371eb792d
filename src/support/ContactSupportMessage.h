#pragma once
// One support message as the contact-support form hands it over: copied at once,
// so the form may change or close while it is sent.
#include <QString>

namespace orvane {

struct ContactSupportMessage {
    QString subject;
    QString body;
    bool doSendCopyToUser = false;
    QString diagnosticsInfo;
    /// Kept with the message; neither request has a field for them.
    QString userFullName;
    QString userCompanyName;
    QString userEmail;
};

} // namespace orvane
