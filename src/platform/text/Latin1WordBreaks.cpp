#include "Latin1WordBreaks.h"

#include <array>

namespace orvane::platform {

namespace {

/// Character classes as bits, so that one test takes in several.
enum WordClass : uint8_t {
    Other = 0,
    Letter = 1,
    Digit = 2,
    Connector = 4, // "_"
    MidNumLet = 8, // "." and "'": between letters or between digits
    MidNum = 16,   // "," and ";": between digits
    MidLetter = 32, // "·": between letters
    Unsupported = 64,
    Joining = Letter | Digit | Connector,
    Middle = MidNumLet | MidNum | MidLetter,
};

constexpr std::array<uint8_t, 256> makeClasses()
{
    std::array<uint8_t, 256> classes{};
    for (char16_t c = u'a'; c <= u'z'; ++c)
        classes[c] = Letter;
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        classes[c] = Letter;
    for (char16_t c = u'0'; c <= u'9'; ++c)
        classes[c] = Digit;
    for (char16_t c = 0xC0; c <= 0xFF; ++c)
        classes[c] = Letter;
    classes[0xD7] = Other; // ×
    classes[0xF7] = Other; // ÷
    for (const char16_t c : {u'@', char16_t(0xAA), char16_t(0xB5), char16_t(0xBA)})
        classes[c] = Letter;
    classes[u'_'] = Connector;
    classes[u'.'] = MidNumLet;
    classes[u'\''] = MidNumLet;
    classes[u','] = MidNum;
    classes[u';'] = MidNum;
    classes[0xB7] = MidLetter;
    classes[0xAD] = Unsupported;
    return classes;
}

constexpr std::array<uint8_t, 256> Classes = makeClasses();

} // namespace

bool appendLatin1Words(QStringView text, uint64_t offset, std::vector<Range> &words)
{
    const size_t before = words.size();
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
    // The table is read for the low byte first, so that the choice is a select, not a branch.
    const auto classAt = [s](qsizetype i) -> uint8_t {
        const uint8_t latin1 = Classes[s[i] & 0xFF];
        return s[i] > 0xFF ? uint8_t(Unsupported) : latin1;
    };
    for (qsizetype i = 0; i < n;) {
        const uint8_t first = classAt(i);
        if (!(first & Joining)) {
            if (first == Unsupported) {
                words.resize(before);
                return false;
            }
            ++i;
            continue;
        }
        const qsizetype start = i;
        for (++i; i < n; ++i) {
            const uint8_t c = classAt(i);
            if (c & Joining)
                continue;
            // A middle character joins only the same kind on both sides.
            if (!(c & Middle) || i + 1 >= n)
                break;
            const uint8_t last = classAt(i - 1);
            const uint8_t next = classAt(i + 1);
            const bool letters = last == Letter && next == Letter && c != MidNum;
            const bool digits = last == Digit && next == Digit && c != MidLetter;
            if (!letters && !digits)
                break;
            ++i;
        }
        if (i - start > 1 || first != Connector)
            words.push_back(Range{offset + uint64_t(start), uint64_t(i - start)});
    }
    return true;
}

} // namespace orvane::platform
