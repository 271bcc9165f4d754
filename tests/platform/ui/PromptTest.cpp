// The message boxes and Qt's own texts read Chinese.
#include "platform/ui/MessageBoxPrompt.h"
#include "platform/ui/Translation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Each case opens a real modal box through Ask. A zero-delay timer fires once the box's event loop
// runs; it records the title and the button texts, then clicks the button whose text equals the
// case's click text, so Ask returns the answer that button stands for.
TEST(MessageBoxPromptTest, ButtonsReadChineseAndAnswerAsClicked) {
    platform::MessageBoxPrompt prompt;
    const struct {
        platform::PromptButtons buttons;
        QString click;
        platform::PromptAnswer answer;
        QStringList texts;
    } cases[] = {
        {platform::PromptButtons::Ok, QStringLiteral("确定"), platform::PromptAnswer::Ok, {"确定"}},
        {platform::PromptButtons::OkCancel,
         QStringLiteral("确定"),
         platform::PromptAnswer::Ok,
         {"确定", "取消"}},
        {platform::PromptButtons::OkCancel,
         QStringLiteral("取消"),
         platform::PromptAnswer::Cancel,
         {"确定", "取消"}},
    };
    for (const auto& c : cases) {
        QStringList seen;
        QString title;
        // The timer is armed before Ask because Ask blocks in the modal loop until a button is
        // pressed. Capturing by reference holds, since Ask returns only after the lambda has
        // clicked.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            QAbstractButton* target = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                seen.append(b->text());
                if (b->text() == c.click) target = b;
            }
            ASSERT_NE(target, nullptr);
            QTest::mouseClick(target, Qt::LeftButton);
        });
        // The call goes through the Prompt base reference, so what is checked is the answer given
        // through that interface.
        EXPECT_EQ(static_cast<platform::Prompt&>(prompt).Ask(QStringLiteral("交卷出错"),
                                                             QStringLiteral("提示信息"), c.buttons),
                  c.answer);
        // Both lists are sorted, so the order the box lays its buttons out in does not matter,
        // only which texts appear.
        seen.sort();
        QStringList expected = c.texts;
        expected.sort();
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(title, QStringLiteral("提示信息"));
    }
}

TEST(TranslationTest, EditContextMenuReadsChinese) {
    // InstallChineseTranslation gives null when it cannot install the translation, and the test
    // then stops here. Otherwise the test owns the returned translator.
    QTranslator* translator = platform::InstallChineseTranslation(*QCoreApplication::instance());
    ASSERT_NE(translator, nullptr) << "Qt's Chinese translation is not installed";
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) texts << a->text();
    ASSERT_FALSE(texts.isEmpty());
    // Each action is checked on its own, so a failure prints the untranslated text. Any English
    // word left means Qt's menu text was not translated.
    for (const QString& t : texts) {
        EXPECT_FALSE(t.contains(QStringLiteral("Undo")) || t.contains(QStringLiteral("Copy")) ||
                     t.contains(QStringLiteral("Paste")) || t.contains(QStringLiteral("Select All")))
            << t.toStdString();
    }
    EXPECT_TRUE(texts.join(QString()).contains(QStringLiteral("复制"))) << texts.join(',').toStdString();
    // The translator is taken off the application before it is deleted, so the application never
    // points at a destroyed translator.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

} // namespace
