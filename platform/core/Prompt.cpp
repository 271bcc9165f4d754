/*
 * Routes message boxes through one process-wide pointer: Current returns the installed prompt or a
 * stderr fallback that answers Ok, and ScriptedPrompt installs itself on construction and puts
 * back the prompt it replaced on destruction.
 */
#include "platform/core/Prompt.h"

#include <cstdio>

namespace platform {
namespace {

// Used before the application installs its message boxes (and by tools without a window).
class StderrPrompt : public Prompt {
public:
    PromptAnswer Ask(const QString& text, const QString& title, PromptButtons, PromptIcon) override {
        std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
        return PromptAnswer::Ok;
    }
};

Prompt* current = nullptr;

} // namespace

Prompt::~Prompt() = default;

Prompt& Prompt::Current() {
    static StderrPrompt fallback;
    return current ? *current : fallback;
}

void Prompt::SetCurrent(Prompt* p) {
    current = p;
}

ScriptedPrompt::ScriptedPrompt() : previous_(current) {
    current = this;
}

ScriptedPrompt::~ScriptedPrompt() {
    // Restores only while still current, so a prompt installed after this one is not overwritten.
    if (current == this) current = previous_;
}

PromptAnswer ScriptedPrompt::Ask(const QString& text, const QString& title, PromptButtons b, PromptIcon i) {
    calls.append(Call{text, title, b, i});
    return answers.isEmpty() ? PromptAnswer::Ok : answers.takeFirst();
}

} // namespace platform
