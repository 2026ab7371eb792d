#pragma once
// A certificate authority and a server certificate for 127.0.0.1 made for the
// test run with the openssl command, in a temporary folder. Made once per
// process.
#include <QString>

namespace orvane::test {

struct TestCertificates {
    QString caCertificatePath;
    QString serverCertificatePath;
    QString serverKeyPath;
    /// Why they could not be made; empty when they were.
    QString failure;

    static const TestCertificates &shared();
};

} // namespace orvane::test
