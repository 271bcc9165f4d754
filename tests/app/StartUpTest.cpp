// What the program entry sets up before the login dialog.
#include "app/StartUp.h"

#include "platform/core/Gbk.h"
#include "platform/core/Prompt.h"

#include <gtest/gtest.h>

TEST(StartUp, TheProgramsHttpClientWaitsTenThirtyAndSixtySeconds) {
    const platform::HttpTimeouts t = app::ProgramHttpTimeouts();
    // Ten, thirty and sixty seconds, in milliseconds, for connecting, for text answers and for
    // images.
    EXPECT_EQ(t.connectMs, 10000);
    EXPECT_EQ(t.textMs, 30000);
    EXPECT_EQ(t.imageMs, 60000);
    // The client keeps the time-outs it was built with.
    const platform::HttpTimeouts kept = platform::HttpClient(t).Timeouts();
    EXPECT_EQ(kept.connectMs, 10000);
    EXPECT_EQ(kept.textMs, 30000);
    EXPECT_EQ(kept.imageMs, 60000);
}

TEST(StartUp, MissingTextConvertersAreToldAndStopTheProgram) {
    platform::ScriptedPrompt prompt;
    // Called without a probe, the check succeeds on this machine and raises no prompt.
    EXPECT_TRUE(app::TextConversionReady());
    EXPECT_TRUE(prompt.calls.isEmpty());

    // A probe that builds a codec for an unknown charset makes the check fail. The single prompt
    // begins with the fixed GBK text and names the charset that failed.
    EXPECT_FALSE(app::TextConversionReady([] { platform::GbkCodec codec("NO-SUCH-CHARSET"); }));
    ASSERT_EQ(prompt.calls.size(), 1);
    EXPECT_TRUE(prompt.calls[0].text.startsWith(QStringLiteral("本机无法进行GBK文字转换")));
    EXPECT_TRUE(prompt.calls[0].text.contains(QStringLiteral("NO-SUCH-CHARSET")));
    EXPECT_EQ(prompt.calls[0].title, QStringLiteral("提示信息"));
}
