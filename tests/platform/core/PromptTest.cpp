/*
 * Checks that a ScriptedPrompt becomes Prompt::Current while it lives and puts the previous one
 * back when destroyed, nesting like a stack. It also records every Ask and Show call with its
 * text, title, buttons and icon.
 */
#include "platform/core/Prompt.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Prompt, ScriptedPromptRecordsAnswersAndRestoresThePrevious) {
    Prompt* before = &Prompt::Current();
    {
        ScriptedPrompt outer;
        {
            ScriptedPrompt inner;
            inner.answers = {PromptAnswer::Cancel};
            EXPECT_EQ(&Prompt::Current(), &inner);
            EXPECT_EQ(Prompt::Current().Ask("q", "t", PromptButtons::OkCancel, PromptIcon::Warning),
                      PromptAnswer::Cancel);
            EXPECT_EQ(Prompt::Current().Ask("again"), PromptAnswer::Ok); // queue ran dry
            Prompt::Current().Show(QStringLiteral("交卷出错"));
            ASSERT_EQ(inner.calls.size(), 3);
            EXPECT_EQ(inner.calls[0].title, QStringLiteral("t"));
            EXPECT_EQ(inner.calls[0].buttons, PromptButtons::OkCancel);
            EXPECT_EQ(inner.calls[0].icon, PromptIcon::Warning);
            EXPECT_EQ(inner.calls[2].text, QStringLiteral("交卷出错"));
            // Show records the title used when none is given, a single Ok button and no icon.
            EXPECT_EQ(inner.calls[2].title, QStringLiteral("提示信息"));
            EXPECT_EQ(inner.calls[2].buttons, PromptButtons::Ok);
            EXPECT_EQ(inner.calls[2].icon, PromptIcon::None);
        }
        EXPECT_EQ(&Prompt::Current(), &outer);
        EXPECT_TRUE(outer.calls.isEmpty());
    }
    EXPECT_EQ(&Prompt::Current(), before);
    // The prompt in place before any ScriptedPrompt also answers Ok here.
    EXPECT_EQ(Prompt::Current().Ask("fallback answers Ok"), PromptAnswer::Ok);
}
