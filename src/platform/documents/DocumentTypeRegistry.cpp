/*
 * Holds the known document types in registration order and answers lookups on them: by identifier,
 * by conformance through declared parents, by role, by extension, by MIME type and by a file's
 * leading bytes. readableTypeForFile ties these together. It stats the path and prefers a readable
 * type whose extension and folder flag both match. Failing that, it sniffs up to 512 bytes of a
 * regular file, trying magic signatures first, then an HTML start, then UTF-8 text. Because each
 * search returns the first match, the order in which standard() registers types decides ties.
 */
#include "DocumentTypeRegistry.h"

#include "DocumentError.h"
#include "DocumentTypeIds.h"

#include "platform/foundation/Error.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::platform {

namespace {

namespace Ids = DocumentTypeIds;

/// How many leading bytes of a file are looked at to recognise it.
constexpr qsizetype HeadLength = 512;

// Builds a type with no magic bytes, not a folder and not sniffed as text. Callers set those
// fields afterwards.
DocumentType makeType(const QString &identifier, QStringList conformsTo, QStringList extensions = {},
                      QStringList mimeTypes = {}, DocumentRole role = DocumentRole::None)
{
    DocumentType type;
    type.identifier = identifier;
    type.conformsTo = std::move(conformsTo);
    type.extensions = std::move(extensions);
    type.mimeTypes = std::move(mimeTypes);
    type.role = role;
    return type;
}

// Judges only the head it is given, so a file whose binary bytes come after the head still counts
// as text.
bool looksLikeText(const QByteArray &head)
{
    // UTF-16 text is recognised by its byte-order mark only.
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return true;
    // Control characters other than the usual white space mean binary data.
    for (const char c : head) {
        const auto byte = static_cast<unsigned char>(c);
        // ESC (0x1B) is allowed along with tab, newline, vertical tab, form feed and carriage
        // return. NUL and the other control bytes below 0x20 reject the head.
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\v' && byte != '\f' && byte != '\r'
            && byte != 0x1B)
            return false;
        if (byte == 0x7F)
            return false;
    }
    // The head may end inside a multi-byte sequence: drop up to three trailing
    // bytes of an unfinished sequence before checking.
    qsizetype end = head.size();
    // Walks back over at most three bytes. Continuation bytes (10xxxxxx) are stepped over, the
    // first lead byte (11xxxxxx) found cuts the head just before it, and any other byte stops the
    // walk with nothing cut. For a head ending in E2 82, the lead E2 is found at i = 2 and end
    // becomes size - 2.
    for (qsizetype i = 1; i <= 3 && i <= head.size(); ++i) {
        const auto byte = static_cast<unsigned char>(head[head.size() - i]);
        if ((byte & 0xC0) == 0xC0) { // a lead byte
            end = head.size() - i;
            break;
        }
        if ((byte & 0xC0) != 0x80)
            break;
    }
    // Decodes the trimmed bytes statelessly. Any invalid UTF-8 sets hasError and rejects the head.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(QByteArrayView(head.constData(), end));
    return !decoder.hasError();
}

// A UTF-8 byte-order mark is dropped, then the surrounding white space, and only the first 32
// bytes are compared after lower-casing, so "  <!DOCTYPE HTML>" and "<html lang=…>" both match.
bool looksLikeHtml(const QByteArray &head)
{
    QByteArray start = head;
    if (start.startsWith("\xEF\xBB\xBF"))
        start.remove(0, 3);
    start = start.trimmed().left(32).toLower();
    return start.startsWith("<!doctype html") || start.startsWith("<html");
}

} // namespace

// Built once, on the first call, by a function-local static initializer, which C++ makes
// thread-safe. It is shared as const, so later registerType calls cannot reach it.
std::shared_ptr<const DocumentTypeRegistry> DocumentTypeRegistry::standard()
{
    static const std::shared_ptr<const DocumentTypeRegistry> registry = [] {
        auto r = std::make_shared<DocumentTypeRegistry>();
        r->registerType(makeType(Ids::Item, {}));
        r->registerType(makeType(Ids::Content, {}));
        r->registerType(makeType(Ids::CompositeContent, {Ids::Content}));
        r->registerType(makeType(Ids::Data, {Ids::Item}));
        r->registerType(makeType(Ids::Directory, {Ids::Item}));
        r->registerType(makeType(Ids::Package, {Ids::Directory}));
        r->registerType(makeType(Ids::Text, {Ids::Data, Ids::Content}));
        r->registerType(makeType(Ids::ZipArchive, {Ids::Data}, {QStringLiteral("zip")},
                                 {QStringLiteral("application/zip")}));

        // The application's packages come first so that their extensions are theirs.
        for (const auto &[id, extension, mime] :
             {std::tuple{Ids::Native, QStringLiteral("orvane"), QStringLiteral("application/x-orvane")},
              std::tuple{Ids::Penlark, QStringLiteral("penlark"), QStringLiteral("application/x-penlark")}}) {
            // Both packages are Editor types, so writableTypes lists them, and they are registered
            // before every Viewer type, so extension and MIME lookups meet them first.
            r->registerType(makeType(id, {Ids::Data, Ids::CompositeContent}, {extension}, {mime},
                                     DocumentRole::Editor));
        }

        DocumentType plain = makeType(Ids::PlainText, {Ids::Text}, {QStringLiteral("txt"), QStringLiteral("text")},
                                      {QStringLiteral("text/plain")}, DocumentRole::Viewer);
        plain.sniffsAsText = true; // checked last, see readableTypeForContents
        DocumentType rtf = makeType(Ids::Rtf, {Ids::Text}, {QStringLiteral("rtf")},
                                    {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")},
                                    DocumentRole::Viewer);
        rtf.magic = {QByteArrayLiteral("{\\rtf")};
        DocumentType rtfd = makeType(Ids::Rtfd, {Ids::Package, Ids::CompositeContent}, {QStringLiteral("rtfd")}, {},
                                     DocumentRole::Viewer);
        rtfd.isFolder = true;
        DocumentType pdf = makeType(Ids::Pdf, {Ids::Data, Ids::CompositeContent}, {QStringLiteral("pdf")},
                                    {QStringLiteral("application/pdf")}, DocumentRole::Viewer);
        pdf.magic = {QByteArrayLiteral("%PDF-")};
        DocumentType html = makeType(Ids::Html, {Ids::Text}, {QStringLiteral("html"), QStringLiteral("htm")},
                                     {QStringLiteral("text/html")}, DocumentRole::Viewer);
        // Registration order sets lookup priority. Plain text comes after rtf, pdf and html, and
        // it precedes the export types that reuse "text/rtf" and "text/plain", so MIME lookups for
        // those return the readable types.
        r->registerType(std::move(rtf));
        r->registerType(std::move(rtfd));
        r->registerType(std::move(pdf));
        r->registerType(std::move(html));
        r->registerType(std::move(plain));
        // Utf8PlainText has no extension and role None, so it is never chosen by extension or by
        // contents. It still answers a MIME lookup and serves as the parent of TxtNoTags.
        r->registerType(makeType(Ids::Utf8PlainText, {Ids::PlainText}, {}, {QStringLiteral("text/plain;charset=utf-8")}));

        // The export types reuse the rtf and txt extensions, but as Exporters they are not
        // readable and are skipped by the extension and contents lookups.
        r->registerType(makeType(Ids::RtfNoTags, {Ids::Rtf}, {QStringLiteral("rtf")}, {QStringLiteral("text/rtf")},
                                 DocumentRole::Exporter));
        r->registerType(makeType(Ids::TxtNoTags, {Ids::Utf8PlainText}, {QStringLiteral("txt")},
                                 {QStringLiteral("text/plain")}, DocumentRole::Exporter));
        return std::shared_ptr<const DocumentTypeRegistry>(std::move(r));
    }();
    return registry;
}

// Registering an existing identifier again replaces the entry in its old position, so its lookup
// priority does not change.
void DocumentTypeRegistry::registerType(DocumentType type)
{
    for (DocumentType &existing : m_types) {
        if (existing.identifier == type.identifier) {
            existing = std::move(type);
            return;
        }
    }
    m_types.push_back(std::move(type));
}

const DocumentType *DocumentTypeRegistry::type(const QString &identifier) const
{
    for (const DocumentType &t : m_types) {
        if (t.identifier == identifier)
            return &t;
    }
    return nullptr;
}

// A type conforms to itself, because the starting type is checked before any parent. Unknown
// identifiers have no parents and match only themselves. For PlainText against Data, the walk
// visits PlainText, then Text, then Data.
bool DocumentTypeRegistry::conformsTo(const QString &type, const QString &parent) const
{
    if (type.isEmpty() || parent.isEmpty())
        return false;
    // Breadth-first over the declared parents; the visited set stops cycles.
    QSet<QString> visited{type};
    QStringList pending{type};
    while (!pending.isEmpty()) {
        const QString current = pending.takeFirst();
        if (current == parent)
            return true;
        if (const DocumentType *t = this->type(current)) {
            for (const QString &p : t->conformsTo) {
                if (!visited.contains(p)) {
                    visited.insert(p);
                    pending.append(p);
                }
            }
        }
    }
    return false;
}

QStringList DocumentTypeRegistry::identifiersWhere(const std::function<bool(const DocumentType &)> &keep) const
{
    QStringList ids;
    for (const DocumentType &t : m_types) {
        if (keep(t))
            ids.append(t.identifier);
    }
    return ids;
}

QStringList DocumentTypeRegistry::readableTypes() const
{
    return identifiersWhere([](const DocumentType &t) { return t.isReadable(); });
}

QStringList DocumentTypeRegistry::writableTypes() const
{
    // Only Editor types count as writable here, unlike DocumentType::isWritable, which also
    // accepts Exporter. exportTypes lists the Exporter types separately.
    return identifiersWhere([](const DocumentType &t) { return t.role == DocumentRole::Editor; });
}

QStringList DocumentTypeRegistry::exportTypes() const
{
    return identifiersWhere([](const DocumentType &t) { return t.role == DocumentRole::Exporter; });
}

QString DocumentTypeRegistry::readableTypeForExtension(const QString &extension) const
{
    if (extension.isEmpty())
        return {};
    for (const DocumentType &t : m_types) {
        // Extensions are matched case-insensitively, and the first readable type in registration
        // order wins.
        if (t.isReadable() && t.extensions.contains(extension, Qt::CaseInsensitive))
            return t.identifier;
    }
    return {};
}

QString DocumentTypeRegistry::readableTypeForContents(const QByteArray &head) const
{
    for (const DocumentType &t : m_types) {
        // Folder types are skipped because only a regular file's bytes are sniffed. Empty
        // signatures are ignored so that they cannot match every head.
        if (!t.isReadable() || t.isFolder)
            continue;
        for (const QByteArray &magic : t.magic) {
            if (!magic.isEmpty() && head.startsWith(magic))
                return t.identifier;
        }
    }
    if (looksLikeHtml(head)) {
        // HTML found by its opening tag is reported only when an Html type is registered and
        // readable.
        if (const DocumentType *t = type(DocumentTypeIds::Html); t && t->isReadable())
            return t->identifier;
    }
    // Text is the weakest evidence, so it is tried after every signature.
    if (!head.isEmpty() && looksLikeText(head)) {
        for (const DocumentType &t : m_types) {
            if (t.isReadable() && t.sniffsAsText)
                return t.identifier;
        }
    }
    return {};
}

QString DocumentTypeRegistry::readableTypeForFile(const QString &path, Error *error) const
{
    struct stat status {};
    const QByteArray encoded = QFile::encodeName(path);
    // An empty path is reported as ENOENT without calling stat. Otherwise stat's errno picks the
    // code.
    if (path.isEmpty() || ::stat(encoded.constData(), &status) != 0) {
        setError(error, DocumentError::reading(DocumentError::readCodeForErrno(path.isEmpty() ? ENOENT : errno), path));
        return {};
    }
    const bool isFolder = S_ISDIR(status.st_mode);
    const QString byExtension = readableTypeForExtension(QFileInfo(path).suffix());
    if (!byExtension.isEmpty()) {
        const DocumentType *t = type(byExtension);
        // An extension match counts only when the type's folder flag agrees with what stat saw. A
        // regular file named x.rtfd is sniffed instead, and a folder named x.rtf ends as an
        // unknown type.
        if (t->isFolder == isFolder)
            return byExtension;
    }
    if (S_ISREG(status.st_mode)) {
        // Non-blocking, so that a file swapped for a pipe cannot hold the caller.
        const int fd = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            setError(error, DocumentError::reading(DocumentError::readCodeForErrno(errno), path));
            return {};
        }
        QByteArray head(HeadLength, Qt::Uninitialized);
        struct stat opened {};
        ssize_t got = -1;
        // fstat on the open descriptor confirms the file is still regular, since the path may have
        // changed between stat and open. Otherwise got stays -1 and nothing is read.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode))
            got = ::read(fd, head.data(), head.size());
        ::close(fd);
        // A single read of at most 512 bytes. A short read just gives a shorter head, and a failed
        // read or an empty head leads to ReadUnknownType.
        if (got >= 0) {
            head.truncate(got);
            const QString byContents = readableTypeForContents(head);
            if (!byContents.isEmpty())
                return byContents;
        }
    }
    // Directories without a matching folder type, other special files and unrecognised contents
    // all end as ReadUnknownType.
    setError(error, DocumentError::reading(DocumentErrorCode::ReadUnknownType, path));
    return {};
}

QString DocumentTypeRegistry::typeForMimeType(const QString &mimeType) const
{
    for (const DocumentType &t : m_types) {
        // MIME types are compared case-insensitively against every type, readable or not, and the
        // first registered match wins.
        if (t.mimeTypes.contains(mimeType, Qt::CaseInsensitive))
            return t.identifier;
    }
    return {};
}

} // namespace orvane::platform
