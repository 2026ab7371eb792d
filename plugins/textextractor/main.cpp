// orvane-extract-text: the text of Orvane documents for indexers.
#include "textextractor/TextExtractorCommand.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return orvane::plugins::TextExtractorCommand::run(arguments, stdout);
}
