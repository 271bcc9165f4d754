/*
 * Serves each student's page and cut images as JPEG bytes, rendered on first request and cached
 * under a text key. Lookup checks the student, then under the lock either returns the cached bytes
 * or calls Make, which draws the page once and encodes the page and every separate cut image on
 * it. MakeAll fills in all pages ahead of time.
 */
#include "tools/demo-server/ImageStore.h"

#include "tools/demo-server/JpegEncoder.h"
#include "tools/demo-server/PageRenderer.h"

namespace demo {

namespace {
// The "_p" and "_i" infixes keep page images and cut images apart within the one map.
QString PageKey(const QString& studentId, int page) {
    return studentId + QStringLiteral("_p") + QString::number(page);
}
QString CutKey(const QString& studentId, int imageNo) {
    return studentId + QStringLiteral("_i") + QString::number(imageNo);
}
} // namespace

QByteArray ImageStore::Page(const QString& studentId, int page) {
    // Page numbers run from 1 to pageCount; any other number yields an empty array without
    // rendering.
    if (page < 1 || page > data_.pageCount) return {};
    return Lookup(studentId, page, PageKey(studentId, page));
}

QByteArray ImageStore::CutImage(const QString& studentId, int imageNo) {
    const Cut* cut = data_.FindCutImage(imageNo);
    if (!cut) return {};
    return Lookup(studentId, cut->pageNo, CutKey(studentId, imageNo));
}

void ImageStore::MakeAll() {
    for (const auto& s : data_.students)
        for (int page = 1; page <= data_.pageCount; ++page)
            Lookup(s.id, page, PageKey(s.id, page));
}

QByteArray ImageStore::Lookup(const QString& studentId, int page, const QString& key) {
    const Student* student = data_.FindStudent(studentId);
    if (!student) return {};
    // The lock is held across Make, so concurrent requests for a missing image render it only
    // once.
    std::lock_guard<std::mutex> guard(lock_);
    auto it = jpegs_.find(key);
    if (it == jpegs_.end()) {
        Make(*student, page);
        it = jpegs_.find(key);
    }
    return it == jpegs_.end() ? QByteArray() : it->second;
}

// One drawing of the page gives the page image and every cut image that lies on it.
void ImageStore::Make(const Student& student, int page) {
    const QImage image = RenderPage(data_, student, page);
    jpegs_[PageKey(student.id, page)] = EncodeJpeg(image);
    for (const auto& p : data_.permissions) {
        // Cuts of "自动" permissions get no image of their own, so no cut key is stored for them.
        if (p.cutMode == QStringLiteral("自动")) continue;
        for (const auto& c : p.cuts)
            if (c.pageNo == page) jpegs_[CutKey(student.id, c.imageNo)] = EncodeJpeg(image.copy(c.rect));
    }
}

} // namespace demo
