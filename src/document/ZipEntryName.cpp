#include "ZipEntryName.h"

namespace orvane {

bool isSafeZipEntryName(const QString &name)
{
    if (name.isEmpty() || name.contains(QChar(u'\0')))
        return false;
    // A drive such as "C:" makes a name absolute on the systems that wrote it.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter() && name.at(0).unicode() < 0x80)
        return false;
    qsizetype start = 0;
    while (start <= name.size()) {
        qsizetype stop = start;
        while (stop < name.size() && name.at(stop) != QLatin1Char('/') && name.at(stop) != QLatin1Char('\\'))
            ++stop;
        const QStringView component = QStringView(name).mid(start, stop - start);
        if (component.isEmpty() || component == u"." || component == u"..")
            return false;
        start = stop + 1;
    }
    return true;
}

} // namespace orvane
