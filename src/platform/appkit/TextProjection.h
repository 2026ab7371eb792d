#pragma once
// The QTextDocument a text view shows, kept equal to a TextStorage. Indexes map one
// to one: each line feed (or carriage return, or U+2029) of the model is one block
// separator, each attachment character one object-replacement character drawn by
// AttachmentObjectHandler; every other code unit is itself. The projection is built
// once per storage and then follows the storage's edit reports: characters edits
// replace the edited range, attribute edits re-format it, and the paragraphs the
// edit touches get their block format again. Lengths of the model are points; the
// projection multiplies them (and font sizes) by the zoom, so zoom never touches the
// model.
#include "platform/foundation/TextStorage.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>
#include <memory>
#include <utility>
#include <vector>

namespace orvane::platform {

class AttachmentObjectHandler;

class TextProjection {
public:
    /// Starts with an empty document, a child of `documentParent`.
    explicit TextProjection(QObject *documentParent);
    ~TextProjection();
    TextProjection(const TextProjection &) = delete;
    TextProjection &operator=(const TextProjection &) = delete;

    QTextDocument *document() const { return m_document; }
    AttachmentObjectHandler *attachmentHandler() const { return m_handler.get(); }

    /// 1.0 shows the text at its size; font sizes and lengths are multiplied by it.
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    /// Pixels of the document per point of the model, before the zoom.
    double pixelsPerPoint() const { return m_pixelsPerPoint; }

    /// Builds a new document from `text` and makes it the projection's. Returns the
    /// previous document, which the caller deletes once no widget shows it. (A new
    /// document is laid out lazily from the start when a text edit takes it, where
    /// refilling the shown one would lay it out whole.)
    /// `width` is the width the text will be shown at, when known.
    std::unique_ptr<QTextDocument> reset(const AttributedString &text, double width = 0);
    /// Refills the current document from `text`.
    void rebuild(const AttributedString &text);
    /// Follows one edit report of the storage that now holds `text`.
    void applyEdit(const AttributedString &text, const TextStorage::Edit &edit);
    /// True while the projection changes its document (its own changes, not foreign ones).
    bool isUpdating() const { return m_updating > 0; }

    QTextCharFormat charFormat(const Attributes &attributes) const;
    QTextBlockFormat blockFormat(const ParagraphStyle *style) const;
    /// The model's line-break characters, which become block separators.
    static bool isParagraphBreak(QChar c)
    {
        return c.unicode() == u'\n' || c.unicode() == u'\r' || c.unicode() == 0x2029;
    }

private:
    void insertRuns(QTextCursor &cursor, const AttributedString &text, Range range);
    void formatRuns(const AttributedString &text, Range range);
    /// Gives every paragraph from the one holding `from` to the one holding `to` the
    /// block format of the paragraph style at its first character.
    /// In a `fresh` document every paragraph still has the default format.
    void updateBlockFormats(const AttributedString &text, uint64_t from, uint64_t to, bool fresh = false);
    void applyDefaults();
    QTextDocument *newDocument();
    /// Points to pixels at the zoom.
    double scaled(double points) const { return points * m_pixelsPerPoint * m_zoom; }

    QObject *m_documentParent;
    std::unique_ptr<AttachmentObjectHandler> m_handler;
    QTextDocument *m_document = nullptr;
    double m_zoom = 1.0;
    double m_pixelsPerPoint = 1.0;
    int m_updating = 0;
    // The formats of the last few dictionaries: texts repeat a handful of them, and
    // typing inserts runs with the same one again and again.
    mutable std::vector<std::pair<Attributes, QTextCharFormat>> m_formatCache;
};

} // namespace orvane::platform
