#pragma once
// The JPEG files the server hands out, made on first request and then served from memory:
// the page images of every student and the cut images of the question groups whose cuts
// have images of their own.
#include "tools/demo-server/DataSet.h"

#include <QByteArray>

#include <map>
#include <mutex>

namespace demo {

class ImageStore {
public:
    explicit ImageStore(const DataSet& data) : data_(data) {}

    // Page `page` (1-based) of the student's sheet; empty when there is no such page.
    QByteArray Page(const QString& studentId, int page);
    // The image numbered `imageNo` of one cut of the student's sheet; empty when none.
    QByteArray CutImage(const QString& studentId, int imageNo);
    // Makes every image now, so that later requests only copy bytes.
    void MakeAll();

private:
    QByteArray Lookup(const QString& studentId, int page, const QString& key);
    void Make(const Student& student, int page);

    const DataSet& data_;
    std::mutex lock_; // pages are drawn one at a time: fonts and painting stay on one thread at once
    std::map<QString, QByteArray> jpegs_;
};

} // namespace demo
