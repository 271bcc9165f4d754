// An error escaping an event handler ends that handler and is shown; the program goes on.
#include "app/ErrorReport.h"
#include "platform/core/Prompt.h"

#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

TEST(ErrorReport, ErrorEscapingAHandlerIsShownWithItsText) {
    platform::ScriptedPrompt prompt;
    bool after = false;
    // DeliverGuarded catches the exception, shows its text in one prompt and returns true as if
    // the event were handled; the line after the throw never runs.
    const bool handled = app::DeliverGuarded([&]() -> bool {
        throw std::runtime_error("'abc' is not a valid integer value for field 'Count'");
        after = true;
    });
    EXPECT_TRUE(handled);
    EXPECT_FALSE(after);
    ASSERT_EQ(prompt.calls.size(), 1);
    EXPECT_EQ(prompt.calls[0].text, QStringLiteral("'abc' is not a valid integer value for field 'Count'"));
    EXPECT_EQ(prompt.calls[0].title, QStringLiteral("提示信息"));
}

TEST(ErrorReport, ResultOfAnOrdinaryDeliveryPassesThrough) {
    platform::ScriptedPrompt prompt;
    // With no exception, the handler's own result, false here, is returned unchanged and no prompt
    // appears.
    EXPECT_FALSE(app::DeliverGuarded([] { return false; }));
    EXPECT_TRUE(prompt.calls.isEmpty());
}

TEST(ErrorReport, RunModalReturnsWhenTheWindowCloses) {
    QWidget window;
    // The zero-delay timer fires only once RunModal's loop is running, so the close shows that
    // RunModal returns when the window closes.
    QTimer::singleShot(0, &window, [&] { window.close(); });
    app::RunModal(window);
    EXPECT_FALSE(window.isVisible());
}
