#pragma once
// The attributed text that a document edits, with edit reports. Every change goes
// through the storage, which reports it to its observers: the mask (characters
// and/or attributes), the edited range in the new text and the change in length.
// Changes between beginEditing and endEditing (which nest) are reported once, at
// the outermost endEditing, as one edit: the union of the edited ranges and the sum
// of the length changes. Before the report, characters that carry an attachment
// but are not U+FFFC lose it (text typed after a tag must not become a tag).
//
// Observers may add or remove observers, themselves included, during a report; an
// edit made during a report is reported after it. Observers added during a report
// hear from the next report on.
#include "AttributedString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orvane::platform {

class TextStorage {
public:
    enum EditedMask : unsigned { EditedAttributes = 1, EditedCharacters = 2 };

    struct Edit {
        unsigned mask = 0;
        /// The edited range in the text after the edit.
        Range range;
        int64_t changeInLength = 0;
        friend bool operator==(const Edit &, const Edit &) = default;
    };

    using Observer = std::function<void(TextStorage &storage, const Edit &edit)>;
    using ObserverId = uint64_t;

    TextStorage() = default;
    virtual ~TextStorage();
    TextStorage(const TextStorage &) = delete;
    TextStorage &operator=(const TextStorage &) = delete;

    /// The text itself (not a copy). Change it only through the storage.
    const AttributedString &attributedString() const { return m_text; }
    const QString &string() const { return m_text.string(); }
    uint64_t length() const { return m_text.length(); }
    Attributes attributesAt(uint64_t index, Range *effectiveRange = nullptr) const
    {
        return m_text.attributesAt(index, effectiveRange);
    }

    // Changes; each returns false and changes nothing when the range lies outside the text.
    virtual bool replaceCharacters(Range range, const QString &string);
    virtual bool replaceCharacters(Range range, const AttributedString &string);
    virtual bool setAttributes(const Attributes &attributes, Range range);
    virtual bool addAttribute(const QString &name, const AttributeValue &value, Range range);
    virtual bool addAttributes(const Attributes &attributes, Range range);
    virtual bool removeAttribute(const QString &name, Range range);
    bool insert(const AttributedString &string, uint64_t location);
    void append(const AttributedString &string);
    bool deleteCharacters(Range range);
    /// Replaces the whole text inside one editing batch.
    void setAttributedString(const AttributedString &string);

    void beginEditing();
    /// Closes a batch; the outermost close reports the batch. An unmatched call is
    /// logged and ignored.
    void endEditing();
    int editingDepth() const { return m_depth; }

    /// Records an edit made to the text (subclasses that change the text themselves
    /// call it, as do the operations above). Outside a batch it is reported at once;
    /// an edit with an empty mask reports nothing.
    void edited(unsigned mask, Range range, int64_t changeInLength);

    ObserverId addObserver(Observer observer);
    void removeObserver(ObserverId id);

protected:
    /// The text for subclasses that change it directly; they report with `edited`.
    AttributedString &mutableAttributedString() { return m_text; }
    /// Fixes attributes over the edited range and reports the edit to the observers.
    virtual void processEditing(Edit &edit);

private:
    void flush();

    AttributedString m_text;
    int m_depth = 0;
    bool m_flushing = false;
    Edit m_pending;
    std::vector<std::pair<ObserverId, std::shared_ptr<Observer>>> m_observers;
    ObserverId m_nextObserverId = 1;
};

} // namespace orvane::platform
