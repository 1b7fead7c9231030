#pragma once

#include <QHash>
#include <QString>

namespace qv::manual {

// A manual's source: the "key: value" lines of its head (title, subtitle,
// contents, page) and the Markdown text after the first blank line.
struct ManualSource {
    QHash<QString, QString> head;
    QString markdown;

    QString value(const QString &key, const QString &fallback) const { return head.value(key, fallback); }
    static ManualSource parse(const QString &text);
};

// Lays the manual out on A4 pages and writes it to pdfFile: title page,
// table of contents with page numbers, the text with its images (found in
// imageFolder), a page number on every page. False with a reason in error
// when an image is missing or the file cannot be written.
bool writeManualPdf(const ManualSource &source, const QString &imageFolder, const QString &pdfFile,
    const QString &version, QString *error);

} // namespace qv::manual
