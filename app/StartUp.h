#pragma once
// What the program sets up before the login dialog, kept out of main() so that tests check the same values.
#include "platform/core/Http.h"

#include <functional>

namespace app {

// The time-outs of the program's one HTTP client: 10 s to connect, 30 s for a whole text or XML answer,
// 60 s for an image.
platform::HttpTimeouts ProgramHttpTimeouts();

// Runs `check` (by default the set-up of the GBK converters every text of the program goes through).
// When it fails the marker is told why and the program must stop: without the converters every Chinese
// text would turn into "?".
bool TextConversionReady(const std::function<void()>& check = {});

// The program's names, set once at start and never changed: "tallyra" names the user's folders
// (~/.config/tallyra, ~/.local/share/tallyra) and the window class, and the desktop entry
// "org.tallyra.Tallyra.desktop" is the program's on the desktop.
void SetProgramNames();

} // namespace app
