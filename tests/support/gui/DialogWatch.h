#pragma once
// Answers a modal dialog from inside its exec(), as a person at the screen would.
#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace tallyra::test {

// Answers the next dialog of type D that opens and closes it. The watch is a child of `owner`, so it ends
// with it if no dialog came. Returns a flag that tells whether one was seen.
template <class D>
std::shared_ptr<bool> AnswerNextDialog(QObject& owner, std::function<void(D&)> answer = {}) {
    auto seen = std::make_shared<bool>(false);
    auto* timer = new QTimer(&owner);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, seen, answer] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<D*>(top);
            if (!dialog || !dialog->isVisible()) continue;
            *seen = true;
            timer->stop();
            timer->deleteLater();
            if (answer) answer(*dialog);
            dialog->close();
            return;
        }
    });
    timer->start();
    return seen;
}

} // namespace tallyra::test
