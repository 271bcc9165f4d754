#pragma once
// Every message box of the program goes through this interface, so tests can answer it.
#include <QList>
#include <QString>

namespace platform {

enum class PromptButtons { Ok, OkCancel };
enum class PromptIcon { None, Information, Warning, Error };
enum class PromptAnswer { Ok, Cancel };

class Prompt {
public:
    virtual ~Prompt();
    virtual PromptAnswer Ask(const QString& text, const QString& title = QStringLiteral("提示信息"),
                             PromptButtons b = PromptButtons::Ok, PromptIcon i = PromptIcon::None) = 0;
    void Show(const QString& text) { Ask(text); }

    // With nothing set: a fallback that writes to stderr and answers Ok.
    static Prompt& Current();
    static void SetCurrent(Prompt* p);
};

// Records every message and answers from a queue (Ok when it runs dry). Becomes the current prompt
// while it lives and restores the previous one when destroyed.
class ScriptedPrompt : public Prompt {
public:
    struct Call {
        QString text, title;
        PromptButtons buttons;
        PromptIcon icon;
    };

    ScriptedPrompt();
    ~ScriptedPrompt() override;
    ScriptedPrompt(const ScriptedPrompt&) = delete;
    ScriptedPrompt& operator=(const ScriptedPrompt&) = delete;

    PromptAnswer Ask(const QString& text, const QString& title = QStringLiteral("提示信息"),
                     PromptButtons b = PromptButtons::Ok, PromptIcon i = PromptIcon::None) override;

    QList<Call> calls;
    QList<PromptAnswer> answers;

private:
    Prompt* previous_;
};

} // namespace platform
