// The journal of the paper in hand on the workstation against the demo server: a paper left unsubmitted
// (the workstation ended without F8) is offered at the next login and comes back with its marks on F5 and
// call-back; nothing goes out without the marker's word or for a paper F8 would refuse; the entry stays
// until the server accepts; damaged files and a journal that cannot be written never get in the way.
#include "marking/PaperJournal.h"
#include "marking/Submission.h"
#include "tests/marking/MarksFixture.h"

#include <QComboBox>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

using platform::PromptAnswer;
using tallyra::test::kOnePointQuestion;
using tallyra::test::kTwoPointQuestion;

namespace {

class PaperJournalTest : public tallyra::test::MarkingWindowTest {
protected:
    void SetUp() override {
        MarkingWindowTest::SetUp();
        ASSERT_TRUE(dataHome.isValid());
        savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    }
    void TearDown() override {
        MarkingWindowTest::TearDown();
        qputenv("XDG_DATA_HOME", savedDataHome);
    }

    QStringList JournalFiles() const {
        QStringList files;
        QDirIterator it(dataHome.path(), {QStringLiteral("*.json")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    }
    // The one entry on disk, read back as the workstation reads it.
    std::optional<marking::JournalEntry> OnlyEntry() const {
        const QStringList files = JournalFiles();
        if (files.size() != 1) return std::nullopt;
        QFile file(files[0]);
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        return marking::DecodeJournalEntry(file.readAll());
    }

    // The workstation ends without a submission (its buffer reset hands the paper back to the pool), and
    // the marker logs in again with the same server, account and permission.
    void Reopen(const QString& permissionId, const QList<PromptAnswer>& answers) {
        window.reset();
        prompt.calls.clear();
        prompt.answers = answers;
        Open(permissionId);
    }

    // Scores typed into the edits from the first on, Enter between them but not after the last (that
    // would submit); then the keys and clicks are done with.
    void TypeWithoutSubmitting(const QStringList& scores) {
        edit(0)->setFocus();
        for (int k = 0; k < scores.size(); ++k) {
            if (k > 0) Key(Qt::Key_Return);
            Type(scores[k]);
        }
        QCoreApplication::processEvents();
    }
    void PickException(int item) {
        window->ComboBoxException->setFocus();
        for (int k = window->ComboBoxException->currentIndex(); k < item; ++k)
            Key(Qt::Key_Down);
        QCoreApplication::processEvents();
        ASSERT_EQ(window->ComboBoxException->currentIndex(), item);
    }

    QTemporaryDir dataHome;
    QByteArray savedDataHome;
};

TEST_F(PaperJournalTest, ALeftPaperIsOfferedAndComesBackWithItsMarksOnF5) {
    Open(kTwoPointQuestion);
    LoadPaper();
    const QString student = context.StudentId;
    TypeWithoutSubmitting({QStringLiteral("3"), QStringLiteral("4")});
    PickException(2);
    const std::optional<marking::JournalEntry> entry = OnlyEntry();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->studentId, student);
    EXPECT_EQ(entry->mark, QStringLiteral("7"));
    EXPECT_EQ(entry->submarks, QStringLiteral("1:3|2:4|"));
    EXPECT_EQ(entry->description, QStringLiteral("答错位置"));
    EXPECT_TRUE(entry->complete);

    server.ClearRequestLog();
    Reopen(kTwoPointQuestion, {PromptAnswer::Cancel});
    ASSERT_EQ(prompt.calls.size(), 1);
    EXPECT_EQ(prompt.calls[0].buttons, platform::PromptButtons::OkCancel);
    EXPECT_TRUE(prompt.calls[0].text.startsWith(QStringLiteral("上次有一份试卷没有提交:考号 ") + student +
                                                QStringLiteral(",总分 7。")))
        << prompt.calls[0].text.toStdString();
    EXPECT_TRUE(Requests(QStringLiteral("/SaveSymbol")).isEmpty());
    EXPECT_EQ(JournalFiles().size(), 1);

    // F5 brings the paper again: its marks and exception class are back, and F8 sends them.
    edit(0)->setFocus();
    Key(Qt::Key_F5);
    ASSERT_TRUE(window->PaperLoaded);
    ASSERT_EQ(context.StudentId, student);
    EXPECT_EQ(edit(0)->text(), QStringLiteral("3"));
    EXPECT_EQ(edit(1)->text(), QStringLiteral("4"));
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("7"));
    EXPECT_EQ(window->ComboBoxException->currentIndex(), 2);
    EXPECT_EQ(marking::BuildTag(view()), entry->marks);
    Key(Qt::Key_F8);
    ASSERT_FALSE(window->PaperLoaded) << PromptTexts().join('\n').toStdString();
    const std::vector<demo::Submission> stored = server.Submissions();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].studentId, student);
    EXPECT_EQ(stored[0].submarks, QStringLiteral("1:3|2:4|"));
    EXPECT_EQ(stored[0].mark, 7);
    EXPECT_EQ(stored[0].description, QStringLiteral("答错位置"));
    EXPECT_TRUE(JournalFiles().isEmpty());
}

// A submitted paper called back and changed, then put aside by another call-back: when call-back brings it
// again, the changes are on it, not the marks the server holds.
TEST_F(PaperJournalTest, ChangesToACalledBackPaperComeBackWithTheNextCallBack) {
    Open(kTwoPointQuestion);
    LoadPaper();
    TypeWithoutSubmitting({QStringLiteral("1"), QStringLiteral("2")});
    Key(Qt::Key_F8);
    ASSERT_EQ(server.Submissions().size(), 1u);
    EXPECT_TRUE(JournalFiles().isEmpty()) << "accepted";

    window->ActCallBack->trigger();
    ASSERT_TRUE(window->PaperLoaded);
    EXPECT_TRUE(JournalFiles().isEmpty()) << "a paper as it came is not kept";
    edit(1)->setFocus();
    Type(QStringLiteral("3"));
    QCoreApplication::processEvents();
    ASSERT_EQ(JournalFiles().size(), 1);

    window->ActCallBack->trigger();
    ASSERT_TRUE(window->PaperLoaded);
    EXPECT_EQ(edit(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(edit(1)->text(), QStringLiteral("3"));
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("4"));
    EXPECT_EQ(server.Submissions().size(), 1u);
}

// Mouse mode: a common score, a cross, an annotation in Chinese with record separators, a box and an
// exception class. Submitted at the next login, the request is byte for byte the one F8 sent for the same
// marks on the same paper.
TEST_F(PaperJournalTest, ALeftPaperSubmittedAtLoginSendsTheRequestF8Sends) {
    const auto mark = [this] {
        LoadPaper();
        ActualSize();
        QTest::mouseClick(CommonScoreButton(QStringLiteral("2.5")), Qt::LeftButton);
        ClickImage(insideFrame(0, 200, 100));
        window->ActSymbolX->trigger();
        ClickImage(insideFrame(0, 400, 100));
        window->ComboBoxText->setEditText(QStringLiteral("步骤;不全!"));
        window->ActPutText->trigger();
        ClickImage(insideFrame(0, 800, 250));
        window->ActPutBox->trigger();
        DragImage(insideFrame(0, 20, 20), insideFrame(0, 120, 60));
        PickException(4);
        ASSERT_EQ(window->ScorePanel->text(), QStringLiteral("2.5"));
    };

    Open(kOnePointQuestion);
    mark();
    Key(Qt::Key_F8);
    ASSERT_FALSE(window->PaperLoaded) << PromptTexts().join('\n').toStdString();
    const QStringList byF8 = Requests(QStringLiteral("/SaveSymbol"));
    ASSERT_EQ(byF8.size(), 1);
    const demo::Submission f8 = server.Submissions().front();
    EXPECT_TRUE(f8.tag.contains(QStringLiteral("步骤；不全！"))) << f8.tag.toStdString();

    server.ResetState(); // the same paper once more, nothing stored
    server.ClearRequestLog();
    mark();
    Reopen(kOnePointQuestion, {PromptAnswer::Ok});
    ASSERT_EQ(prompt.calls.size(), 1);
    EXPECT_TRUE(prompt.calls[0].text.contains(QStringLiteral("总分 2.5")));
    EXPECT_EQ(Requests(QStringLiteral("/SaveSymbol")).join('\n').toStdString(),
              byF8.join('\n').toStdString());
    ASSERT_EQ(server.Submissions().size(), 1u);
    EXPECT_EQ(server.Submissions().front().tag, f8.tag);
    EXPECT_TRUE(JournalFiles().isEmpty());
    EXPECT_EQ(window->LabelStatus->text(),
              QStringLiteral("考号 ") + f8.studentId + QStringLiteral(" 的分数已提交"));
}

TEST_F(PaperJournalTest, NothingGoesOutWithoutTheMarkersWordOrForAPaperF8WouldRefuse) {
    Open(kTwoPointQuestion);
    LoadPaper();
    TypeWithoutSubmitting({QStringLiteral("3")}); // the second point has no score
    ASSERT_TRUE(OnlyEntry());
    EXPECT_FALSE(OnlyEntry()->complete);

    Reopen(kTwoPointQuestion, {PromptAnswer::Ok});
    ASSERT_EQ(prompt.calls.size(), 1);
    EXPECT_EQ(prompt.calls[0].buttons, platform::PromptButtons::Ok);
    EXPECT_TRUE(prompt.calls[0].text.contains(QStringLiteral("不完整")));
    EXPECT_TRUE(Requests(QStringLiteral("/SaveSymbol")).isEmpty());

    // Completed on its return, then left again: asked at every login, sent at none without "确定".
    LoadPaper();
    EXPECT_EQ(edit(0)->text(), QStringLiteral("3"));
    edit(1)->setFocus();
    Type(QStringLiteral("4"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(OnlyEntry() && OnlyEntry()->complete);
    for (int login = 0; login < 2; ++login) {
        Reopen(kTwoPointQuestion, {PromptAnswer::Cancel});
        ASSERT_EQ(prompt.calls.size(), 1);
        EXPECT_EQ(prompt.calls[0].buttons, platform::PromptButtons::OkCancel);
    }
    // Another permission is another journal.
    Reopen(kOnePointQuestion, {PromptAnswer::Ok});
    EXPECT_TRUE(prompt.calls.isEmpty());
    EXPECT_TRUE(Requests(QStringLiteral("/SaveSymbol")).isEmpty());
    EXPECT_TRUE(server.Submissions().empty());
    EXPECT_EQ(JournalFiles().size(), 1);
}

TEST_F(PaperJournalTest, TheEntryStaysUntilTheServerAcceptsThePaper) {
    Open(kTwoPointQuestion);
    LoadPaper();
    TypeWithoutSubmitting({QStringLiteral("3"), QStringLiteral("4")});
    server.SetFault(QStringLiteral("/SaveSymbol"), QStringLiteral("500"), 1);
    Key(Qt::Key_F8);
    EXPECT_EQ(PromptTexts(), QStringList{QStringLiteral("交卷出错")});
    ASSERT_TRUE(OnlyEntry());
    EXPECT_EQ(OnlyEntry()->submarks, QStringLiteral("1:3|2:4|"));

    // Submitted at the next login, refused, then accepted at the one after.
    server.SetFault(QStringLiteral("/SaveSymbol"), QStringLiteral("error"), 1);
    Reopen(kTwoPointQuestion, {PromptAnswer::Ok});
    EXPECT_EQ(PromptTexts().size(), 2);
    EXPECT_EQ(PromptTexts().value(1), QStringLiteral("交卷出错"));
    EXPECT_TRUE(server.Submissions().empty());
    ASSERT_TRUE(OnlyEntry());

    Reopen(kTwoPointQuestion, {PromptAnswer::Ok});
    ASSERT_EQ(server.Submissions().size(), 1u);
    EXPECT_EQ(server.Submissions().front().submarks, QStringLiteral("1:3|2:4|"));
    EXPECT_TRUE(JournalFiles().isEmpty());
    const QStringList sent = Requests(QStringLiteral("/SaveSymbol"));
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[1], sent[0]);
    EXPECT_EQ(sent[2], sent[0]);
}

// The file text: written and read back to the same entry; anything else reads as no entry.
TEST(JournalFileText, ASoundEntryReadsBackAndNothingElseReadsAtAll) {
    marking::JournalEntry sound;
    sound.key = {QStringLiteral("http://127.0.0.1:8765"), QStringLiteral("marker"), QStringLiteral("SX1702")};
    sound.studentId = QStringLiteral("24070701");
    sound.marks = QStringLiteral("0;10;20;3!2;30;40;好“引号”！!1;5;6;7;8!");
    sound.tag = sound.marks;
    sound.mark = QStringLiteral("2.5");
    sound.submarks = QStringLiteral("1:2.5|");
    sound.exceptionItem = 3;
    sound.isExceptional = QStringLiteral("1");
    sound.description = QStringLiteral("切割问题");
    sound.complete = true;
    const QByteArray text = marking::EncodeJournalEntry(sound);
    ASSERT_EQ(marking::DecodeJournalEntry(text), sound);

    const QJsonObject object = QJsonDocument::fromJson(text).object();
    using Change = std::function<void(QJsonObject&)>;
    const auto set = [](const char* field, QJsonValue value) -> Change {
        return [=](QJsonObject& o) { o.insert(QLatin1String(field), value); };
    };
    const std::pair<const char*, Change> changes[] = {
        {"another format", set("format", QStringLiteral("something-else"))},
        {"another version", set("version", 2)},
        {"no student", [](QJsonObject& o) { o.remove(QStringLiteral("studentId")); }},
        {"student none", set("studentId", QStringLiteral("none"))},
        {"student blank", set("studentId", QStringLiteral("  "))},
        {"mark a number", set("mark", 2.5)},
        {"mark no number", set("mark", QStringLiteral("abc"))},
        {"mark not as sent", set("mark", QStringLiteral("2.50"))},
        {"exception beyond the box", set("exceptionItem", 7)},
        {"exception not whole", set("exceptionItem", 1.5)},
        {"exception and description disagree", set("description", QStringLiteral("典型考卷"))},
        {"complete not a flag", set("complete", QStringLiteral("1"))},
        {"no server", set("server", QString())},
        {"a Tag longer than the server keeps", set("tag", QString(500, QLatin1Char('x')))},
    };
    for (const auto& [name, change] : changes) {
        QJsonObject changed = object;
        change(changed);
        EXPECT_FALSE(marking::DecodeJournalEntry(QJsonDocument(changed).toJson())) << name;
    }
    for (const QByteArray& bytes : {QByteArray(), text.left(text.size() / 2), QByteArray("[1,2]"),
                                    QByteArray("\xFF\xFE garbage \x00", 12)})
        EXPECT_FALSE(marking::DecodeJournalEntry(bytes)) << bytes.toHex().toStdString();
}

// Damaged files named for this server, account and permission: not offered, not sent, not drawn; the
// marker hears of them once; the next change of the paper writes a sound entry over them.
TEST_F(PaperJournalTest, DamagedFilesAreToldOnceAndNeverSentOrDrawn) {
    Open(kTwoPointQuestion);
    LoadPaper();
    const QString student = context.StudentId;
    TypeWithoutSubmitting({QStringLiteral("3"), QStringLiteral("4")});
    const QStringList files = JournalFiles();
    ASSERT_EQ(files.size(), 1);
    QFile file(files[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray sound = file.readAll();
    ASSERT_TRUE(file.resize(0));
    file.write(sound.left(sound.size() - 10)); // cut short, as a torn write would leave it
    file.close();
    QFile huge(QFileInfo(files[0]).dir().filePath(QFileInfo(files[0]).fileName().section('-', 0, 0) +
                                                  QStringLiteral("-big.json")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(QByteArray(2 << 20, '{'));
    huge.close();

    Reopen(kTwoPointQuestion, {PromptAnswer::Ok});
    EXPECT_TRUE(prompt.calls.isEmpty()) << PromptTexts().join('\n').toStdString();
    EXPECT_EQ(window->LabelStatus->text(), QStringLiteral("本机有2份评分记录已损坏,无法恢复"));
    LoadPaper();
    ASSERT_EQ(context.StudentId, student);
    EXPECT_TRUE(edit(0)->text().isEmpty()) << "nothing drawn from a damaged file";
    EXPECT_EQ(view().ObjectCount(), 0);
    TypeWithoutSubmitting({QStringLiteral("2")});
    QFile rewritten(files[0]);
    ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly));
    const std::optional<marking::JournalEntry> entry = marking::DecodeJournalEntry(rewritten.readAll());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->submarks, QStringLiteral("1:2|"));
    EXPECT_TRUE(Requests(QStringLiteral("/SaveSymbol")).isEmpty());
}

TEST_F(PaperJournalTest, AJournalThatCannotBeWrittenIsToldOnceAndMarkingGoesOn) {
    // The data folder is a file: no folder can be made under it.
    QFile blocker(dataHome.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker.fileName()));

    Open(kTwoPointQuestion);
    LoadPaper();
    TypeWithoutSubmitting({QStringLiteral("3")});
    EXPECT_EQ(window->LabelStatus->text(), QStringLiteral("评分无法记入本机日志,评卷不受影响"));
    EXPECT_FALSE(window->LabelStatus->toolTip().isEmpty());
    Key(Qt::Key_Return);
    Type(QStringLiteral("4"));
    Key(Qt::Key_F8);
    ASSERT_EQ(server.Submissions().size(), 1u);
    EXPECT_EQ(server.Submissions().front().submarks, QStringLiteral("1:3|2:4|"));

    LoadPaper();
    const QString loadStatus = window->LabelStatus->text();
    TypeWithoutSubmitting({QStringLiteral("1")});
    EXPECT_EQ(window->LabelStatus->text(), loadStatus) << "told once";
    EXPECT_TRUE(prompt.calls.isEmpty()) << PromptTexts().join('\n').toStdString();
}

} // namespace
