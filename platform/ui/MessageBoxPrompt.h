#pragma once
// The interactive message boxes: every "提示信息" box and the default error report go through here.
#include "platform/core/Prompt.h"

namespace platform {

class MessageBoxPrompt : public Prompt {
public:
    PromptAnswer Ask(const QString& text, const QString& title, PromptButtons buttons,
                     PromptIcon icon) override;
};

} // namespace platform
