#pragma once
// The application object: an error that escapes an event handler ends that handler and is shown
// in a message box with its text; the program goes on.
#include <QApplication>

#include <functional>

namespace app {

class TallyraApplication : public QApplication {
public:
    TallyraApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs `deliver`; an error escaping it is shown by ReportError and the result is true (handled).
bool DeliverGuarded(const std::function<bool()>& deliver);

// Shows the text of an error that ended a handler (the default error report).
void ReportError(const QString& text);

// Shows a top-level window and returns when it has been closed (the working windows are modal:
// the program ends when they close).
void RunModal(QWidget& window);

} // namespace app
