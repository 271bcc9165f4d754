/*
 * Routes every event the application delivers through DeliverGuarded, which turns an exception
 * escaping a handler into a message from ReportError, shown through the current Prompt. RunModal
 * shows a window application-modally and runs a local QEventLoop until a CloseWatcher filter or
 * the window's destruction ends it.
 */
#include "app/ErrorReport.h"

#include "platform/core/Prompt.h"

#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include <exception>

namespace app {

TallyraApplication::TallyraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TallyraApplication::notify(QObject* receiver, QEvent* event) {
    return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}

bool DeliverGuarded(const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (const std::exception& e) {
        ReportError(QString::fromUtf8(e.what()));
    } catch (...) {
        ReportError(QStringLiteral("未知错误"));
    }
    // Reached only after a catch: the error is reported and not rethrown, so the event loop keeps
    // running.
    return true;
}

void ReportError(const QString& text) {
    platform::Prompt::Current().Ask(text, QStringLiteral("提示信息"));
}

namespace {
// Ends a local event loop when the watched window closes or goes away.
class CloseWatcher : public QObject {
public:
    CloseWatcher(QWidget& w, QEventLoop& loop) : loop_(loop) { w.installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Close) {
            // The window may refuse to close; look again once the close has been handled.
            QPointer<QObject> target(o);
            // Queued, so the check runs after the close event has been handled; the QPointer is
            // null if the window was deleted, and an ignored close leaves it visible, so the loop
            // goes on.
            QMetaObject::invokeMethod(
                this,
                [this, target] {
                    auto* w = qobject_cast<QWidget*>(target.data());
                    if (!w || !w->isVisible()) loop_.quit();
                },
                Qt::QueuedConnection);
        }
        // Never consumes the event, so the window's own close handling still runs.
        return false;
    }

private:
    QEventLoop& loop_;
};
} // namespace

void RunModal(QWidget& window) {
    QEventLoop loop;
    CloseWatcher watcher(window, loop);
    // Also ends the loop when the window is deleted without a close event.
    QObject::connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    loop.exec();
}

} // namespace app
