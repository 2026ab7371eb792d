#include "Localization.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace orvane::platform {

namespace {

// One file of the table: an XML property list with one dictionary of strings.
// A damaged file leaves its keys shown as themselves.
void loadTableFile(const QString &path, QHash<QString, QString> &table)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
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
}

// The table is split by area into "en.plist", "en-window.plist", … so that each
// area keeps its own texts; all are read once, on first use, in name order.
QHash<QString, QString> loadTable()
{
    QHash<QString, QString> table;
    const QDir dir(QStringLiteral(":/strings"));
    const QStringList names = dir.entryList({QStringLiteral("en.plist"), QStringLiteral("en-*.plist")},
                                            QDir::Files, QDir::Name);
    for (const QString &name : names)
        loadTableFile(dir.filePath(name), table);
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
