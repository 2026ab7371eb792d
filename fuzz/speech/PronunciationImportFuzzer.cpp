// A pronunciation dictionary file of arbitrary bytes imported into a language:
// the import must succeed or fail with one of its errors, never crash or hang,
// and a success must leave a list of valid entries. A delegate answers each
// conflict from the input's first byte.
#include "platform/foundation/NotificationCenter.h"
#include "speech/PronunciationsManager.h"
#include "support/FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>

using namespace orvane;

namespace {

class Answering : public PronunciationsManagerDelegate
{
public:
    PronunciationsImportConflictAction action = PronunciationsImportConflictActionSkip;
    PronunciationsImportConflictAction resolveActionOnImportConflictsFromURL(PronunciationsManager &,
                                                                             const QUrl &) override
    {
        return action;
    }
};

QTemporaryDir *folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::quietLogs();
    folder = new QTemporaryDir;
    // The store of the managers made here lives in the temporary folder.
    setenv("XDG_DATA_HOME", folder->path().toLocal8Bit().constData(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString path = folder->filePath(QStringLiteral("input.ovdic"));
    {
        QFile file(path);
        ORVANE_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    }
    platform::NotificationCenter center;
    PronunciationsManager manager(center);
    Answering delegate;
    delegate.action = PronunciationsImportConflictAction(1 + data[0] % 3);
    manager.setDelegate(&delegate);
    // A stored entry, so that imported ones can conflict with it.
    const auto stored = Pronunciation::create(QStringLiteral("a"), QStringLiteral("b"), nullptr);
    manager.setPronunciations({stored}, QStringLiteral("en"));
    platform::Error error;
    if (!manager.importPronunciationsForLanguageCode(QStringLiteral("en"), QUrl::fromLocalFile(path), &error)) {
        ORVANE_FUZZ_CHECK(error.code >= PronunciationsErrorIncorrectLanguage
                          && error.code <= PronunciationsErrorImportCancelled && !error.description.isEmpty());
        return 0;
    }
    for (const PronunciationPtr &entry : *manager.pronunciationsForLanguageCode(QStringLiteral("en")))
        ORVANE_FUZZ_CHECK(entry && !entry->originalText().isNull());
    return 0;
}
