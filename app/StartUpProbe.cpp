/*
 * OnFirstPaint attaches a FirstPaint filter, parented to the dialog so that it is deleted with it,
 * which watches the dialog's paint events and queues the callback on the first one.
 */
#include "app/StartUpProbe.h"

#include <QDialog>
#include <QEvent>
#include <QMetaObject>

#include <utility>

namespace app {

namespace {

class FirstPaint : public QObject {
public:
    FirstPaint(QDialog& dialog, std::function<void()> shown) : QObject(&dialog), shown_(std::move(shown)) {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Moving shown_ out while queuing it leaves nothing for later paints, so the callback runs
        // at most once.
        if (watched == parent() && event->type() == QEvent::Paint && shown_) {
            // Queued, so the paint under way completes first.
            QMetaObject::invokeMethod(this, std::exchange(shown_, nullptr), Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> shown_;
};

} // namespace

void OnFirstPaint(QDialog& dialog, std::function<void()> shown) {
    new FirstPaint(dialog, std::move(shown)); // owned by the dialog
}

} // namespace app
