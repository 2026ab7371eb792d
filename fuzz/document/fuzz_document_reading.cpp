// The whole way from a file's bytes to an open document: the bytes are saved
// under a name whose extension the first byte chooses (or none, so that the
// contents decide the type), the document controller finds the type and makes
// the document, as opening a file does. Reading must give a document or an
// error, never crash or hang. PDF is left out: its parsing is Poppler's.
#include "document/Document.h"
#include "document/DocumentController.h"
#include "platform/documents/DocumentTypeIds.h"
#include "platform/documents/DocumentTypeRegistry.h"
#include "support/FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

using namespace orvane;

namespace {

QTemporaryDir *folder = nullptr;
DocumentController *controller = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::ensureApplication();
    folder = new QTemporaryDir;
    controller = new DocumentController;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char *const extensions[] = {"orvane", "penlark", "rtf", "html", "txt", "", "zip", "text"};
    const QString extension = QString::fromLatin1(extensions[data[0] % 8]);
    const QString path = folder->filePath(extension.isEmpty() ? QStringLiteral("input")
                                                              : QStringLiteral("input.") + extension);
    {
        QFile file(path);
        ORVANE_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    }
    const QUrl url = QUrl::fromLocalFile(path);
    platform::Error error;
    const QString type = controller->typeForContentsOfUrl(url, &error);
    if (!type.isEmpty() && !controller->typeRegistry()->conformsTo(type, platform::DocumentTypeIds::Pdf))
        controller->makeDocumentWithContentsOfUrl(url, type, &error);
    QFile::remove(path);
    return 0;
}
