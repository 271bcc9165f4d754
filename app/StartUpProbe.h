#pragma once
// What `tallyra --exit-at-login` needs: a call once the login dialog has painted for the first time (the
// package check and the start-up benchmark end the program there).
#include <functional>

class QDialog;

namespace app {

// Calls `shown` once, after the first paint of `dialog` has completed.
void OnFirstPaint(QDialog& dialog, std::function<void()> shown);

} // namespace app
