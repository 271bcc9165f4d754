/*
 * Start-up helpers that main() calls before the login dialog: fixed HTTP time-outs in
 * milliseconds, a GBK converter check that reports a failure through the current Prompt, and the
 * application's names.
 */
#include "app/StartUp.h"

#include "platform/core/Gbk.h"
#include "platform/core/Prompt.h"

#include <QGuiApplication>

namespace app {

platform::HttpTimeouts ProgramHttpTimeouts() {
    return platform::HttpTimeouts{10000, 30000, 60000};
}

bool TextConversionReady(const std::function<void()>& check) {
    // Only a std::exception becomes false, after an error prompt; any other exception passes
    // through.
    try {
        if (check)
            check();
        else
            platform::CheckGbk();
        return true;
    } catch (const std::exception& e) {
        platform::Prompt::Current().Ask(
            QStringLiteral("本机无法进行GBK文字转换，程序不能运行。\n") + QString::fromLocal8Bit(e.what()),
            QStringLiteral("提示信息"), platform::PromptButtons::Ok, platform::PromptIcon::Error);
        return false;
    }
}

void SetProgramNames() {
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("tallyra"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tallyra.Tallyra"));
}

} // namespace app
