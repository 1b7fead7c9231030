// manual-pdf: the user manual as a PDF from its Markdown source.
//
//   manual-pdf SOURCE.md IMAGE-FOLDER OUTPUT.pdf VERSION
//
// The source begins with a block of "key: value" lines up to the first blank
// line: title, subtitle, contents (the heading of the table of contents) and
// page (the word before a page number). The rest is Markdown (CommonMark with
// GitHub's tables); images are named relative to IMAGE-FOLDER.
//
// The PDF is A4: a title page, the table of contents (the headings of the
// first two levels with their page numbers), then the text, each chapter on
// a new page, and on every page a footer with the page number. The text is
// laid out once to learn on which page each heading lands; the table of
// contents is then written with those numbers.

#include "ManualLayout.h"

#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: manual-pdf SOURCE.md IMAGE-FOLDER OUTPUT.pdf VERSION\n");
        return 2;
    }
    QFile source(args.at(1));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "manual-pdf: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const qv::manual::ManualSource manual = qv::manual::ManualSource::parse(QString::fromUtf8(source.readAll()));
    QString error;
    if (!qv::manual::writeManualPdf(manual, args.at(2), args.at(3), args.at(4), &error)) {
        std::fprintf(stderr, "manual-pdf: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
