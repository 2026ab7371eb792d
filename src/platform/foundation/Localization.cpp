#include "Localization.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace orvane::platform {

namespace {

// The table is an XML property list with one dictionary of strings. It is read
// once, on first use; a damaged table leaves every key shown as itself.
QHash<QString, QString> loadTable()
{
    QHash<QString, QString> table;
    QFile file(QStringLiteral(":/strings/en.plist"));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    QXmlStreamReader xml(&file);
    QString key;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"key")
            key = xml.readElementText();
        else if (xml.name() == u"string" && !key.isNull()) {
            table.insert(key, xml.readElementText());
            key.clear();
        }
    }
    return table;
}

} // namespace

QString localized(const QString &key)
{
    static const QHash<QString, QString> table = loadTable();
    const auto it = table.constFind(key);
    return it == table.constEnd() ? key : it.value();
}

} // namespace orvane::platform
