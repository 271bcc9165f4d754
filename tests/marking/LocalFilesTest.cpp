// The local files next to the program when they are not what they should be: "Config.InI" unreadable,
// unwritable or holding garbage, "Comment.TXT" unwritable, huge or not GBK. The workstation starts on the
// defaults, says what the marker must know, keeps every mark, and loses nothing the files held.
// Tests may run as root, where file modes stop nothing: a directory in the file's place, or a folder that
// is a plain file, makes a file that cannot be read or written.
#include "marking/Marks.h"
#include "marking/UntViewPaperConfig.h"
#include "platform/core/Gbk.h"
#include "tests/marking/MarksFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>

using tallyra::test::kTwoPointQuestion;
using tallyra::test::MarkingWindowTest;

namespace {

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every byte value but the line ends, a few times over: no line of it is a section or a key.
QByteArray Garbage() {
    QByteArray bytes;
    for (int round = 0; round < 8; ++round)
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>((b * 37 + round) & 0xFF);
            if (c != '\r' && c != '\n') bytes.append(c);
        }
    return bytes;
}

} // namespace

class LocalFiles : public MarkingWindowTest {
protected:
    QString LocalFile(const QString& name) const { return dir.filePath(name); }
    // The local file's place taken by a directory: it can be neither read nor written as a file.
    void DirectoryInPlaceOf(const QString& name) {
        QFile::remove(LocalFile(name));
        ASSERT_TRUE(QDir(dir.path()).mkdir(name));
    }
    void LogIn() {
        ASSERT_TRUE(
            context.ValidateUser(QStringLiteral("marker"), QStringLiteral("1234"), QStringLiteral("P")));
    }
    QStringList Phrases() const {
        QStringList items;
        for (int k = 0; k < window->ComboBoxText->count(); ++k)
            items.append(window->ComboBoxText->itemText(k));
        return items;
    }
    // Types a phrase into the phrase box and chooses the annotation tool, as the marker does.
    void NewPhrase(const QString& phrase) {
        window->ComboBoxText->setEditText(phrase);
        window->ActPutText->trigger();
    }
};

// Whatever "Config.InI" holds, the window reads the keys it can find and the defaults for the rest, and
// says nothing.
TEST_F(LocalFiles, ConfigInIThatCannotBeReadOrHoldsGarbageGivesTheDefaults) {
    struct Case {
        const char* name;
        QByteArray bytes; // null: a directory in the file's place
        QString permissionId, zoom;
        bool autoLoad, panelLeft;
    };
    const QString fit = QStringLiteral("适应大小");
    const QByteArray longValue(4 << 20, 'x');
    const Case cases[] = {
        {"a directory", QByteArray(), "000000000", fit, true, true},
        {"binary garbage", Garbage(), "000000000", fit, true, true},
        {"garbage around its section",
         Garbage() + "\r\n[ViewPaper]\r\nPanelLeft=0\r\nVidio=150\r\n" + Garbage(), "000000000", "150", true,
         false},
        {"a very long line", "[ViewPaper]\r\nVidio=" + longValue + "\r\nAutoLoadPaper=0\r\n" + longValue,
         "000000000", QString::fromLatin1(longValue), false, true},
        {"bytes that are not GBK",
         "[ViewPaper]\r\nPermissionId=\xFF" + kTwoPointQuestion.toLatin1() +
             "\r\nAutoLoadPaper=\x81\r\nPanelLeft=\xFF\xFF\r\n",
         QStringLiteral("\uFFFD") + kTwoPointQuestion, fit, true, true},
    };
    LogIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(LocalFile("Config.InI")).removeRecursively();
        QFile::remove(LocalFile("Config.InI"));
        if (c.bytes.isNull())
            DirectoryInPlaceOf("Config.InI");
        else
            WriteBytes(LocalFile("Config.InI"), c.bytes);
        context.AutoLoadPaper = !c.autoLoad;
        context.PanelLeft = !c.panelLeft;
        TFrmMainWindow w(context);
        EXPECT_EQ(context.PermissionId, c.permissionId);
        EXPECT_EQ(context.ZoomSetting, c.zoom);
        EXPECT_EQ(context.AutoLoadPaper, c.autoLoad);
        EXPECT_EQ(context.PanelLeft, c.panelLeft);
        EXPECT_FALSE(context.ViewQuestionName);
    }
    EXPECT_TRUE(prompt.calls.isEmpty());
}

// The settings dialog stores its choices on every close; when "Config.InI" cannot be written the marker is
// told, the dialog closes all the same and the choice holds for this run.
TEST_F(LocalFiles, SettingsThatCannotBeStoredAreToldAndTheDialogCloses) {
    LogIn();
    ASSERT_FALSE(context.Permissions.isEmpty());
    for (const bool folderIsAFile : {false, true}) {
        SCOPED_TRACE(folderIsAFile ? "its folder a plain file" : "a directory in its place");
        TFrmMainWindow::SetLocalFileFolder(dir.path());
        if (folderIsAFile) {
            WriteBytes(LocalFile("plain-file"), "x");
            TFrmMainWindow::SetLocalFileFolder(LocalFile("plain-file"));
        } else {
            DirectoryInPlaceOf("Config.InI");
        }
        prompt.calls.clear();
        const QString chosen = context.Permissions[0].PermissionId;
        context.PermissionId = chosen;
        context.ParamPermissionId = chosen;
        TFrmViewPaperConfig d(context);
        d.show();
        d.close();
        EXPECT_FALSE(d.isVisible());
        ASSERT_EQ(prompt.calls.size(), 1);
        EXPECT_TRUE(prompt.calls[0].text.contains(QStringLiteral("Config.InI")));
        EXPECT_EQ(context.PermissionId, chosen);
    }
}

// Settings stored into a file full of garbage read back as stored, through the workstation's own reading,
// and every line they do not change keeps its bytes.
TEST_F(LocalFiles, SettingsStoredAmongGarbageReadBackAndTheRestStays) {
    LogIn();
    const QByteArray garbage = Garbage();
    const QByteArray odd("Vidio=\xFF"
                         "150");
    WriteBytes(LocalFile("Config.InI"), garbage + "\r\n[ViewPaper]\r\n" + odd + "\r\n" + garbage + "\r\n");
    const QString chosen = context.Permissions.back().PermissionId;
    context.PermissionId = chosen;
    context.ParamPermissionId = chosen;
    context.PanelLeft = false;
    context.AutoLoadPaper = true;
    {
        TFrmViewPaperConfig d(context);
        d.show();
        ASSERT_TRUE(d.CheckBoxAutoLoadPaper->isChecked());
        QTest::mouseClick(d.CheckBoxAutoLoadPaper, Qt::LeftButton);
        ASSERT_FALSE(d.CheckBoxAutoLoadPaper->isChecked());
        d.close();
    }
    EXPECT_TRUE(prompt.calls.isEmpty());
    const QByteArray after = ReadBytes(LocalFile("Config.InI"));
    const QByteArray kept = garbage + "\r\n[ViewPaper]\r\n" + odd + "\r\n" + garbage + "\r\n";
    EXPECT_EQ(after.left(kept.size()).toHex().toStdString(), kept.toHex().toStdString());

    context.PermissionId.clear();
    context.AutoLoadPaper = true;
    context.PanelLeft = true;
    TFrmMainWindow w(context);
    EXPECT_EQ(context.PermissionId, chosen);
    EXPECT_FALSE(context.AutoLoadPaper);
    EXPECT_FALSE(context.PanelLeft);
    EXPECT_EQ(context.ZoomSetting, QStringLiteral("\uFFFD"
                                                  "150"));
}

// A zoom change cannot be remembered when "Config.InI" cannot be written: the paper, its marks and the
// submission go on as ever.
TEST_F(LocalFiles, UnwritableConfigInIKeepsThePaperAndItsMarks) {
    Open(kTwoPointQuestion);
    DirectoryInPlaceOf("Config.InI");
    LoadPaper(); // fits the paper: a zoom change
    TypeScores({QStringLiteral("3")});
    window->ActSizeToLarge->trigger();
    window->ActSize100->trigger();
    EXPECT_TRUE(prompt.calls.isEmpty());
    ASSERT_TRUE(window->PaperLoaded);
    edit(1)->setFocus();
    Type(QStringLiteral("5"));
    Key(Qt::Key_F8);
    EXPECT_FALSE(window->PaperLoaded);
    const std::vector<demo::Submission> sent = server.Submissions();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_DOUBLE_EQ(sent[0].mark, 8);
    EXPECT_EQ(sent[0].submarks, QStringLiteral("1:3|2:5|"));
}

// "Comment.TXT" far larger than any phrase list: the window reads its beginning only and the new phrase
// is added at the file's end, so nothing of the file is lost.
TEST_F(LocalFiles, HugeCommentTxtIsReadUpToItsLimitsAndKeptWhole) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList first; // the first items of the list
        int count;
    };
    // Numbered phrases beyond the limit of the list, then lines enough to make 50 MB.
    QByteArray manyLines;
    for (int n = 0; n <= marking::kPhraseLimit; ++n)
        manyLines += platform::ToGbk(QStringLiteral("评语%1\r\n").arg(n, 7, 10, QLatin1Char('0')));
    manyLines += QByteArray("filler\r\n").repeated((50 * 1024 * 1024 - manyLines.size()) / 8);
    QByteArray longLines = QByteArray(600 * 1024, 'a') + "\r\n" + QByteArray(600 * 1024, 'b') + "\r\nc";
    const Case cases[] = {
        {"50 MB of short lines",
         manyLines,
         {QStringLiteral("评语0000000"), QStringLiteral("评语0000001")},
         marking::kPhraseLimit},
        {"50 MB on one line", QByteArray(50 * 1024 * 1024, 'x'), {}, 0},
        {"lines that cross the byte limit", longLines, {QString(600 * 1024, QLatin1Char('a'))}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(LocalFile("Comment.TXT"), c.bytes);
        window.reset();
        Open(kTwoPointQuestion);
        EXPECT_EQ(window->ComboBoxText->count(), c.count);
        EXPECT_EQ(Phrases().mid(0, c.first.size()), c.first);
        // A long phrase does not push the tools at the end of the tool bar out of the window.
        EXPECT_TRUE(window->ComboBoxCallBackNumber->isVisible());
        EXPECT_LE(window->ComboBoxText->width(), window->width() / 2);
        NewPhrase(QStringLiteral("新评语"));
        EXPECT_EQ(window->ComboBoxText->findText(QStringLiteral("新评语")), c.count);
        const QByteArray after = ReadBytes(LocalFile("Comment.TXT"));
        const QByteArray added = (c.bytes.endsWith('\n') ? QByteArray() : QByteArray("\r\n")) +
                                 platform::ToGbk(QStringLiteral("新评语\r\n"));
        EXPECT_EQ(after.size(), c.bytes.size() + added.size());
        EXPECT_TRUE(after.startsWith(c.bytes));
        EXPECT_TRUE(after.endsWith(added));
    }
    EXPECT_TRUE(prompt.calls.isEmpty());
}

// Bytes that are not GBK show as replacement characters and stay in the file as they were; a file of GBK
// text read whole is rewritten from the list, as ever.
TEST_F(LocalFiles, CommentTxtThatIsNotGbkKeepsItsBytes) {
    const QByteArray odd("\xFF\xB3\xC9\xFF\r\n\x81\r\nGood");
    WriteBytes(LocalFile("Comment.TXT"), odd);
    Open(kTwoPointQuestion);
    EXPECT_EQ(Phrases(), QStringList({QStringLiteral("\uFFFD成\uFFFD"), QStringLiteral("\uFFFD"), "Good"}));
    NewPhrase(QStringLiteral("步骤不全"));
    EXPECT_EQ(ReadBytes(LocalFile("Comment.TXT")),
              odd + "\r\n" + platform::ToGbk(QStringLiteral("步骤不全\r\n")));

    WriteBytes(LocalFile("Comment.TXT"), platform::ToGbk(QStringLiteral("成功\nGood")));
    window.reset();
    Open(kTwoPointQuestion);
    NewPhrase(QStringLiteral("步骤不全"));
    EXPECT_EQ(ReadBytes(LocalFile("Comment.TXT")),
              platform::ToGbk(QStringLiteral("成功\r\nGood\r\n步骤不全\r\n")));
    EXPECT_TRUE(prompt.calls.isEmpty());
}

// A phrase file that cannot be written is told, each time; the phrase stays in the list for this run and is
// placed like any other; the marks on the paper stay and are submitted.
TEST_F(LocalFiles, UnwritableCommentTxtIsToldAndKeepsTheMarks) {
    for (const bool folderIsAFile : {false, true}) {
        SCOPED_TRACE(folderIsAFile ? "its folder a plain file" : "a directory in its place");
        window.reset();
        TFrmMainWindow::SetLocalFileFolder(dir.path());
        QDir(LocalFile("Comment.TXT")).removeRecursively();
        WriteBytes(LocalFile("Comment.TXT"), platform::ToGbk(QStringLiteral("思路正确\r\n")));
        Open(kTwoPointQuestion);
        LoadPaper();
        ActualSize();
        TypeScores({QStringLiteral("3")});
        if (folderIsAFile) {
            WriteBytes(LocalFile("plain-file"), "x");
            TFrmMainWindow::SetLocalFileFolder(LocalFile("plain-file"));
        } else {
            DirectoryInPlaceOf("Comment.TXT");
        }
        prompt.calls.clear();

        NewPhrase(QStringLiteral("步骤不全"));
        ASSERT_EQ(prompt.calls.size(), 1);
        EXPECT_TRUE(prompt.calls[0].text.contains(QStringLiteral("Comment.TXT")));
        EXPECT_EQ(Phrases(), QStringList({QStringLiteral("思路正确"), QStringLiteral("步骤不全")}));
        EXPECT_EQ(context.SymbolText, QStringLiteral("步骤不全"));
        const int before = view().ObjectCount();
        const QPoint at = insideFrame(1, 300, 200);
        ClickImage(at);
        EXPECT_EQ(view().ObjectCount(), before + 1);

        edit(1)->setFocus();
        Type(QStringLiteral("5"));
        Key(Qt::Key_F8);
        EXPECT_FALSE(window->PaperLoaded);
        const demo::Submission sent = server.Submissions().back();
        EXPECT_DOUBLE_EQ(sent.mark, 8);
        EXPECT_TRUE(sent.tag.contains(QStringLiteral(";步骤不全!"))) << sent.tag.toStdString();
    }
}
