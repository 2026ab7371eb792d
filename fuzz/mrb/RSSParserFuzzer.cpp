// A news document is outside input: parsing arbitrary bytes must never crash,
// hang or allocate without bound, and every feed it accepts must go into the
// cache archive and come back with the same articles.
#include "mrb/MRBRSSCoding.h"
#include "mrb/MRBRSSEntry.h"
#include "mrb/MRBRSSFeed.h"
#include "mrb/MRBRSSParser.h"

#include <cstdint>
#include <cstdlib>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray document(reinterpret_cast<const char *>(data), qsizetype(size));
    MRBRSSParser parser;
    if (!parser.parseData(document))
        return 0;
    const std::shared_ptr<MRBRSSFeed> &feed = parser.feed();
    if (!feed)
        std::abort();
    const QByteArray archive = MRBRSSCoding::archivedData(feed);
    const auto read = MRBRSSCoding::unarchivedRecord<MRBRSSFeed>(archive, MRBRSSFeed::ClassName);
    if (!read || read->articles().size() != feed->articles().size())
        std::abort();
    for (qsizetype i = 0; i < feed->articles().size(); ++i) {
        const MRBRSSEntry &a = *feed->articles().at(i);
        const MRBRSSEntry &b = *read->articles().at(i);
        if (a.ID() != b.ID() || a.summary() != b.summary() || a.date() != b.date() || a.categories() != b.categories())
            std::abort();
    }
    return 0;
}
