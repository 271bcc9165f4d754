// Every request the client sends under every fault the network or the server can throw at it. The marking
// loop first: the paper (F5) and its page images, the call-back (F3) and the submission (F8); then the
// question parameters at open, the buffer reset at close, the whole answer sheet, statistics, settings,
// password change, login and the commentary viewer. After each fault the window goes on, says what it says
// for a failed request (mostly nothing), a paper in hand keeps its scores and marks, and once the fault is
// gone F8 stores them on the server once.
#include "app/UntChangePassword.h"
#include "app/UntLogin.h"
#include "marking/UntViewPaperConfig.h"
#include "tests/marking/MarksFixture.h"
#include "tests/support/gui/DialogWatch.h"
#include "views/UntOriPaper.h"
#include "views/UntStaticUser.h"
#include "views/UntViewTeach.h"

#include <QComboBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using tallyra::test::kTwoPointQuestion;
using tallyra::test::MarkingWindowTest;

namespace {

// The faults, as the demo server names them; "refused" is a port with nothing listening.
const char* const kFaults[] = {
    "500",   "status:302", "empty", "malformed",      "nodecl",       "wrong-encoding",
    "delay", "refused",    "drop",  "truncated-jpeg", "corrupt-jpeg", "huge-jpeg",
};

// The client's time-outs while a late answer is injected, and the delay past them; the rest of the
// time the fixture's own, so that a busy machine cannot make a sound request late.
constexpr long kTimeoutMs = 1000;
const char* const kLateAnswer = "delay:1300";
constexpr platform::HttpTimeouts kShortTimeouts{kTimeoutMs, kTimeoutMs, kTimeoutMs};

// A loopback address where nothing listens: connecting is refused at once.
QString RefusingBaseUrl() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0) close(fd);
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

enum class Row { Paper, PageImages, CallBack, CallBackImages, Submission };

// What a cell shows. Failed: the request failed and the window says `message` (or nothing); Served:
// the fault did not keep the request from being served; Late: the answer came past the time-out from a
// request the server carried out.
enum class Outcome { Failed, Served, Late, NotApplicable };

struct Expected {
    Outcome outcome;
    const char* message = ""; // the one message box of the cell, or none
};

// The matrix: one line per request, one column per fault of kFaults.
Expected Cell(Row row, const QString& fault) {
    const int column = static_cast<int>(
        std::find(std::begin(kFaults), std::end(kFaults), fault.toStdString()) - std::begin(kFaults));
    constexpr Expected F{Outcome::Failed}, S{Outcome::Served}, L{Outcome::Late}, N{Outcome::NotApplicable};
    constexpr Expected U{Outcome::Failed, "交卷出错"};
    constexpr Expected UL{Outcome::Late, "交卷出错"};
    // clang-format off
    static const std::map<Row, std::vector<Expected>> table = {
        //                     500 302 empty malf nodecl enc delay refused drop trunc corrupt huge
        {Row::Paper,          {F,  F,  F,    F,   F,     S,  L,    F,      F,   N,    N,      N}},
        {Row::PageImages,     {F,  F,  F,    F,   N,     N,  F,    N,      F,   F,    F,      F}},
        {Row::CallBack,       {F,  F,  F,    F,   F,     F,  L,    F,      F,   N,    N,      N}},
        {Row::CallBackImages, {F,  F,  F,    F,   N,     N,  F,    N,      F,   F,    F,      F}},
        {Row::Submission,     {U,  U,  U,    S,   S,     S,  UL,   U,      U,   N,    N,      N}},
    };
    // clang-format on
    return table.at(row).at(column);
}

const char* PathOf(Row row) {
    switch (row) {
    case Row::Paper:
        return "/GetQuestion";
    case Row::PageImages:
    case Row::CallBackImages:
        return "/GetImageFile";
    case Row::CallBack:
        return "/CallBack";
    case Row::Submission:
        return "/SaveSymbol";
    }
    return "";
}

} // namespace

class FaultsTest : public MarkingWindowTest {
protected:
    void SetUp() override {
        MarkingWindowTest::SetUp();
        usualTimeouts = http.Timeouts();
    }

    // Sets the fault on the request of `path` (on every one of them for images); a dropped connection
    // is dropped twice, so that the client's own retry on a fresh connection fails too.
    void Inject(const QString& path, const QString& fault) {
        if (fault == QStringLiteral("refused")) {
            context.BaseUrl = RefusingBaseUrl();
            savedAddress = context.ServerAddress;
            if (!savedAddress.isEmpty()) context.ServerAddress = context.BaseUrl.mid(7); // the commentary's
            return;
        }
        const bool late = fault == QStringLiteral("delay");
        if (late) http.SetTimeouts(kShortTimeouts);
        const QString kind = late ? QString::fromLatin1(kLateAnswer) : fault;
        const int times = path == QStringLiteral("/GetImageFile") ? -1
                          : fault == QStringLiteral("drop")       ? 2
                                                                  : 1;
        ASSERT_TRUE(server.SetFault(path, kind, times)) << kind.toStdString();
    }
    void Inject(Row row, const QString& fault) { Inject(QString::fromLatin1(PathOf(row)), fault); }
    void Mend() {
        http.SetTimeouts(usualTimeouts);
        server.ClearFaults();
        context.BaseUrl = server.BaseUrl();
        if (!savedAddress.isEmpty()) context.ServerAddress = savedAddress;
    }
    QString savedAddress;
    platform::HttpTimeouts usualTimeouts;

    // Full marks typed in and a line drawn: the paper in hand carries scores and a mark of its own.
    void MarkPaper() {
        window->ActSetFullMark->trigger();
        window->ActSymbolLine->trigger();
        ActualSize();
        DragImage(insideFrame(0, 50, 300), insideFrame(0, 250, 300));
        ASSERT_EQ(window->LineCount, 1);
        ASSERT_EQ(window->ScorePanel->text(), QStringLiteral("10"));
    }

    // Everything the marker has in hand, to compare before and after a fault.
    struct InHand {
        QString student;
        int objects = 0;
        QString total;
        QSize picture;
        bool operator==(const InHand&) const = default;
    };
    InHand Hand() {
        return {context.StudentId, view().ObjectCount(), window->ScorePanel->text(),
                QSize(view().ImageWidth(), view().ImageHeight())};
    }

    // The window still answers and shows no paper, with F5 ready.
    void ExpectNoPaperAndF5Ready() {
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->PaperLoaded);
        EXPECT_TRUE(window->ActLoadPaper->isEnabled());
        EXPECT_FALSE(window->ActSavePaper->isEnabled());
    }
    void ExpectPaperInHand(const InHand& before) {
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->PaperLoaded);
        EXPECT_EQ(Hand(), before);
        EXPECT_TRUE(window->ActSavePaper->isEnabled());
        EXPECT_FALSE(window->ActLoadPaper->isEnabled()) << "a second paper would be assigned to the marker";
    }

    // F8 on the marked paper in hand; the server then holds its full marks and the line `copies` times
    // (more than once only where an earlier upload was carried out but answered too late).
    void SubmitAndExpectStored(const QString student, int copies = 1) {
        prompt.calls.clear();
        Key(Qt::Key_F8);
        EXPECT_TRUE(prompt.calls.isEmpty()) << PromptTexts().join('|').toStdString();
        EXPECT_FALSE(window->PaperLoaded);
        int stored = 0;
        for (const demo::Submission& s : server.Submissions()) {
            if (s.studentId != student) continue;
            ++stored;
            EXPECT_EQ(s.mark, 10);
            EXPECT_EQ(s.submarks, QStringLiteral("1:4|2:6|"));
            EXPECT_TRUE(s.tag.contains(QStringLiteral(";201;1!"))) << "the line, 201 pixels long";
        }
        EXPECT_EQ(stored, copies);
    }

    // Answers the next modal dialog of type D that opens (inside its exec()) and closes it.
    template <class D> std::shared_ptr<bool> CloseWhenOpens(std::function<void(D&)> answer = {}) {
        return tallyra::test::AnswerNextDialog<D>(*window, std::move(answer));
    }
};

class FaultMatrix : public FaultsTest, public ::testing::WithParamInterface<Row> {
protected:
    void WalkPaper(const QString& fault, const Expected& expected);
    void WalkPageImages(const QString& fault, const Expected& expected);
    void WalkCallBack(const QString& fault, const Expected& expected);
    void WalkCallBackImages(const QString& fault, const Expected& expected);
    void WalkSubmission(const QString& fault, const Expected& expected);

    QSize cleanPicture;
};

// F5 with no paper in hand: a failed paper request shows nothing and changes nothing.
void FaultMatrix::WalkPaper(const QString& fault, const Expected& expected) {
    Inject(GetParam(), fault);
    Key(Qt::Key_F5);
    Mend();
    EXPECT_EQ(PromptTexts().join('|'), QString::fromUtf8(expected.message));
    if (expected.outcome != Outcome::Served) {
        ExpectNoPaperAndF5Ready();
        EXPECT_EQ(view().ObjectCount(), 0);
        EXPECT_TRUE(server.Submissions().empty());
        LoadPaper();
    }
    ASSERT_TRUE(window->PaperLoaded);
    MarkPaper();
    SubmitAndExpectStored(context.StudentId);
}

// F5 whose page images fail: the paper comes all the same, each image that cannot be had leaves a white
// strip of its cut's size, and the paper can be marked and submitted.
void FaultMatrix::WalkPageImages(const QString& fault, const Expected& expected) {
    Inject(GetParam(), fault);
    Key(Qt::Key_F5);
    Mend();
    EXPECT_EQ(PromptTexts().join('|'), QString::fromUtf8(expected.message));
    ASSERT_TRUE(window->PaperLoaded);
    EXPECT_EQ(QSize(view().ImageWidth(), view().ImageHeight()), cleanPicture);
    EXPECT_FALSE(Requests(QStringLiteral("/GetImageFile")).isEmpty());
    MarkPaper();
    SubmitAndExpectStored(context.StudentId);
}

// F3 with a marked paper in hand: a failed call-back leaves that paper, its scores and its marks.
void FaultMatrix::WalkCallBack(const QString& fault, const Expected& expected) {
    LoadPaper();
    MarkPaper();
    const QString first = context.StudentId;
    SubmitAndExpectStored(first);
    LoadPaper();
    MarkPaper();
    const InHand before = Hand();
    ASSERT_NE(before.student, first);

    prompt.calls.clear();
    Inject(GetParam(), fault);
    Key(Qt::Key_F3);
    Mend();
    EXPECT_EQ(PromptTexts().join('|'), QString::fromUtf8(expected.message));
    ExpectPaperInHand(before);
    SubmitAndExpectStored(before.student);
    EXPECT_EQ(server.Submissions().size(), 2u) << "the paper called back for was not stored again";
}

// F3 whose page images fail: the paper comes back all the same, with its scores and marks drawn on white
// strips, and goes again as marked.
void FaultMatrix::WalkCallBackImages(const QString& fault, const Expected& expected) {
    LoadPaper();
    MarkPaper();
    const InHand marked = Hand();
    SubmitAndExpectStored(marked.student);

    prompt.calls.clear();
    Inject(GetParam(), fault);
    Key(Qt::Key_F3);
    Mend();
    EXPECT_EQ(PromptTexts().join('|'), QString::fromUtf8(expected.message));
    EXPECT_FALSE(Requests(QStringLiteral("/GetImageFile")).isEmpty());
    ASSERT_TRUE(window->PaperLoaded);
    EXPECT_EQ(Hand(), marked) << "the same paper, picture size, marks and total";
    EXPECT_EQ(window->LineCount, 1);
    SubmitAndExpectStored(marked.student, 2);
    const std::vector<demo::Submission> stored = server.Submissions();
    EXPECT_EQ(stored[0].tag, stored[1].tag);
}

// F8 with a marked paper in hand: a failed upload says so and keeps everything; the next F8 stores it.
void FaultMatrix::WalkSubmission(const QString& fault, const Expected& expected) {
    LoadPaper();
    MarkPaper();
    const InHand before = Hand();
    prompt.calls.clear();
    Inject(GetParam(), fault);
    Key(Qt::Key_F8);
    Mend();
    EXPECT_EQ(PromptTexts().join('|'), QString::fromUtf8(expected.message));
    if (expected.outcome == Outcome::Served) {
        EXPECT_FALSE(window->PaperLoaded);
        ASSERT_EQ(server.Submissions().size(), 1u);
        EXPECT_EQ(server.Submissions()[0].studentId, before.student);
        return;
    }
    ExpectPaperInHand(before);
    if (expected.outcome == Outcome::Late) {
        // The late upload was stored by the server while the client gave up on it: the marker sends
        // the same marks again, as a paper marked again.
        for (int i = 0; i < 100 && server.Submissions().empty(); ++i)
            QTest::qWait(20);
        SubmitAndExpectStored(before.student, 2);
        const std::vector<demo::Submission> stored = server.Submissions();
        EXPECT_EQ(stored[0].tag, stored[1].tag);
        return;
    }
    EXPECT_TRUE(server.Submissions().empty());
    SubmitAndExpectStored(before.student);
}

TEST_P(FaultMatrix, EveryFaultLeavesTheWindowWorkingAndThePaperInHandWithItsMarks) {
    Open(kTwoPointQuestion);
    if (GetParam() == Row::PageImages || GetParam() == Row::CallBackImages) {
        LoadPaper();
        cleanPicture = QSize(view().ImageWidth(), view().ImageHeight());
        window->ActSetAllZero->trigger();
        Key(Qt::Key_F8);
    }
    for (const char* name : kFaults) {
        const QString fault = QString::fromLatin1(name);
        const Expected expected = Cell(GetParam(), fault);
        if (expected.outcome == Outcome::NotApplicable) continue;
        SCOPED_TRACE(fault.toStdString());
        server.ResetState();
        server.ClearRequestLog();
        prompt.calls.clear();
        switch (GetParam()) {
        case Row::Paper:
            WalkPaper(fault, expected);
            break;
        case Row::PageImages:
            WalkPageImages(fault, expected);
            break;
        case Row::CallBack:
            WalkCallBack(fault, expected);
            break;
        case Row::CallBackImages:
            WalkCallBackImages(fault, expected);
            break;
        case Row::Submission:
            WalkSubmission(fault, expected);
            break;
        }
        EXPECT_TRUE(window->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, FaultMatrix,
                         ::testing::Values(Row::Paper, Row::PageImages, Row::CallBack, Row::CallBackImages,
                                           Row::Submission),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             switch (info.param) {
                             case Row::Paper:
                                 return "Paper";
                             case Row::PageImages:
                                 return "PageImages";
                             case Row::CallBack:
                                 return "CallBack";
                             case Row::CallBackImages:
                                 return "CallBackImages";
                             case Row::Submission:
                                 return "Submission";
                             }
                             return "";
                         });

namespace {

// The faults of the answers and of the connection, without the image ones.
const char* const kRequestFaults[] = {"500",   "status:302", "empty", "malformed",     "nodecl",
                                      "delay", "refused",    "drop",  "wrong-encoding"};

} // namespace

// The windows around the marking loop, with a marked paper in hand all along: the whole answer sheet, the
// statistics and the password change. Each says what its Part says for a failed request (the whole sheet
// nothing, the statistics the error, the password dialog its failure) and the paper keeps its marks.
TEST_F(FaultsTest, TheOtherWindowsSayWhatTheySayAndThePaperInHandKeepsItsMarks) {
    Open(kTwoPointQuestion);
    LoadPaper();
    MarkPaper();
    const InHand before = Hand();
    const QString password = context.Password;

    struct Request {
        const char* path;
        std::function<void()> act;
        const char* failure;                   // the message of a failed request ("*": the error's text)
        std::vector<const char*> served = {};  // the faults that do not keep it from being served
        const char* success = "";              // the message when it is served
        const char* failedTransport = nullptr; // the message when no answer came, if another
    };
    const Request requests[] = {
        {"/GetInfoParam",
         [&] {
             auto seen = CloseWhenOpens<TFrmOriPaper>();
             window->ActViewOri->trigger();
             EXPECT_TRUE(*seen);
         },
         "",
         {}},
        {"/StaticUser",
         [&] {
             window->ActStaticUser->trigger();
             if (auto* statistics = window->findChild<TFrmStaticUser*>()) statistics->close();
         },
         "*"},
        // The settings saved as they are: a failed transport is the error report's, an answer that
        // does not hold the buffer size the dialog's own message.
        {"/SavePersonConfig",
         [&] {
             auto seen = CloseWhenOpens<TFrmViewPaperConfig>(
                 [](TFrmViewPaperConfig& d) { QTest::mouseClick(d.BtnSave, Qt::LeftButton); });
             window->ActViewPaperConfig->trigger();
             EXPECT_TRUE(*seen);
         },
         "保存评卷设置失败!",
         {"wrong-encoding"},
         "",
         "*"},
        {"/ChangePassword",
         [&] {
             window->ActChangePassword->trigger();
             auto* dialog = window->findChild<TFrmChangePassword*>();
             ASSERT_NE(dialog, nullptr);
             dialog->OneNewPassWord->setText(QStringLiteral("5678"));
             dialog->TwoNewPassWord->setText(QStringLiteral("5678"));
             QTest::mouseClick(dialog->BtnSave, Qt::LeftButton);
             dialog->close();
         },
         "密码修改失败!!",
         {"nodecl"},
         "密码修改成功!!"},
    };
    for (const Request& request : requests) {
        for (const char* name : kRequestFaults) {
            const QString fault = QString::fromLatin1(name);
            SCOPED_TRACE(std::string(request.path) + " " + name);
            const bool served =
                std::find_if(request.served.begin(), request.served.end(), [&](const char* f) {
                    return fault == QString::fromLatin1(f);
                }) != request.served.end();
            server.ResetState();
            context.Password = password;
            prompt.calls.clear();
            Inject(QString::fromLatin1(request.path), fault);
            request.act();
            Mend();
            const bool noAnswer = fault == QStringLiteral("500") || fault == QStringLiteral("status:302") ||
                                  fault == QStringLiteral("delay") || fault == QStringLiteral("refused") ||
                                  fault == QStringLiteral("drop");
            const QString message =
                QString::fromUtf8(served                                ? request.success
                                  : noAnswer && request.failedTransport ? request.failedTransport
                                                                        : request.failure);
            if (message == QStringLiteral("*")) {
                ASSERT_EQ(prompt.calls.size(), 1) << PromptTexts().join('|').toStdString();
                EXPECT_EQ(prompt.calls[0].title, QStringLiteral("提示信息"));
            } else {
                EXPECT_EQ(PromptTexts().join('|'), message);
            }
            if (QString::fromLatin1(request.path) == QStringLiteral("/ChangePassword")) {
                EXPECT_EQ(context.Password, served ? QStringLiteral("5678") : password);
            }
            ExpectPaperInHand(before);
        }
    }
    // The whole answer sheet's pages under every fault an image can have: still no message.
    for (const char* name : kFaults) {
        const QString fault = QString::fromLatin1(name);
        if (fault == QStringLiteral("refused") || fault == QStringLiteral("nodecl")) continue;
        SCOPED_TRACE(std::string("whole sheet /GetImageFile ") + name);
        prompt.calls.clear();
        server.ClearRequestLog();
        Inject(QStringLiteral("/GetImageFile"), fault);
        auto seen = CloseWhenOpens<TFrmOriPaper>();
        window->ActViewOri->trigger();
        Mend();
        EXPECT_TRUE(*seen);
        EXPECT_FALSE(Requests(QStringLiteral("/GetImageFile")).isEmpty());
        EXPECT_TRUE(prompt.calls.isEmpty()) << PromptTexts().join('|').toStdString();
        ExpectPaperInHand(before);
    }
    server.ResetState();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    SubmitAndExpectStored(before.student);
}

// From opening to closing the workstation: question parameters that cannot be had say so and leave an
// empty workstation whose F5 asks for them again; a call-back buffer that cannot be reset at the end
// says so too.
TEST_F(FaultsTest, ParametersAtOpenAndTheBufferResetAtCloseSayWhatFailed) {
    for (const char* name : kRequestFaults) {
        const QString fault = QString::fromLatin1(name);
        SCOPED_TRACE(name);
        server.ResetState();
        prompt.calls.clear();
        context.ParamPermissionId.clear(); // as in a new run of the program
        // Logged in, then the workstation opens on the question with its parameters' request faulted.
        QFile config(dir.filePath(QStringLiteral("Config.InI")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[ViewPaper]\r\nPermissionId=" + kTwoPointQuestion.toLatin1() +
                     "\r\nAutoLoadPaper=0\r\n");
        config.close();
        ASSERT_TRUE(
            context.ValidateUser(QStringLiteral("marker"), QStringLiteral("1234"), QStringLiteral("P")));
        Inject(QStringLiteral("/GetParam"), fault);
        window = std::make_unique<TFrmMainWindow>(context);
        window->resize(1200, 800);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        Mend();
        EXPECT_EQ(PromptTexts().join('|'), QStringLiteral("获取题组参数失败!"));
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->PaperLoaded);
        prompt.calls.clear();
        LoadPaper();
        EXPECT_TRUE(prompt.calls.isEmpty()) << PromptTexts().join('|').toStdString();
        MarkPaper();
        SubmitAndExpectStored(context.StudentId);

        Inject(QStringLiteral("/ResetBufferByUser"), fault);
        window.reset();
        Mend();
        EXPECT_EQ(PromptTexts().join('|'), fault == QStringLiteral("nodecl")
                                               ? QString()
                                               : QStringLiteral("清除可以回评的缓冲记录失败!"));
    }
}

// The login dialog against the demo server: an address that cannot be reached and an answer that cannot
// be read each have their message, and the dialog stays for another try.
TEST_F(FaultsTest, LoginSaysWhetherTheServerWasUnreachableOrItsAnswerUnreadable) {
    TFrmLogin dialog{context};
    dialog.show();
    const QString unreachable = QStringLiteral("无法连接服务器 %1,请检查服务器IP和网络后再试");
    const QString unreadable = QStringLiteral("服务器 %1 的应答无法识别,请检查服务器IP");
    const std::map<QString, QString> expected = {
        {"500", unreachable},      {"status:302", unreachable}, {"empty", unreadable},
        {"malformed", unreadable}, {"nodecl", unreadable},      {"delay", unreachable},
        {"refused", unreachable},  {"drop", unreachable},       {"wrong-encoding", unreadable},
    };
    for (const char* name : kRequestFaults) {
        const QString fault = QString::fromLatin1(name);
        SCOPED_TRACE(name);
        prompt.calls.clear();
        Inject(QStringLiteral("/ValidateUser"), fault);
        const QString address =
            fault == QStringLiteral("refused") ? context.BaseUrl.mid(7) : server.Address();
        dialog.ServerIP->setText(address);
        dialog.edtUserName->setText(QStringLiteral("marker"));
        dialog.edtPassWord->setText(QStringLiteral("1234"));
        QTest::mouseClick(dialog.btnLogin, Qt::LeftButton);
        Mend();
        EXPECT_EQ(PromptTexts().join('|'), expected.at(fault).arg(address));
        EXPECT_FALSE(context.LoggedIn);
        EXPECT_TRUE(dialog.isVisible());
    }
    prompt.calls.clear();
    dialog.ServerIP->setText(server.Address());
    QTest::mouseClick(dialog.btnLogin, Qt::LeftButton);
    EXPECT_TRUE(prompt.calls.isEmpty()) << PromptTexts().join('|').toStdString();
    EXPECT_TRUE(context.LoggedIn);
}

// The commentary viewer walked from subject to a student's answer with one of its requests faulted: no
// request of it shows a message, the window stays, and with the fault gone the same walk shows the answer.
TEST_F(FaultsTest, TheCommentaryViewerSaysNothingAndGoesOn) {
    context.ServerAddress = server.Address();
    context.SystemType = QStringLiteral("D");
    ASSERT_TRUE(
        context.ValidateUser(QStringLiteral("reviewer"), QStringLiteral("1234"), QStringLiteral("D")));
    const auto pick = [](QComboBox* box, int index) {
        if (index < 0 || index >= box->count()) return;
        box->setCurrentIndex(index);
        emit box->activated(index);
    };
    // Subject, class, question group "SX17", second student; the picture shown at the end.
    const auto walk = [&](TFrmViewTech& w) {
        w.show();
        pick(w.ComboBoxSubject, 0);
        pick(w.ComboBoxClass, 0);
        for (int i = 0; i < w.QuestionList.size(); ++i)
            if (w.QuestionList[i].QuestionId == QStringLiteral("SX17")) pick(w.ComboBoxQuestionId, i);
        if (w.ListView->topLevelItemCount() > 1) w.ListView->setCurrentItem(w.ListView->topLevelItem(1));
        return w.ImageEnVect->Image().size();
    };
    QSize answer;
    {
        TFrmViewTech clean(context);
        answer = walk(clean);
    }
    ASSERT_FALSE(answer.isEmpty());

    const char* const paths[] = {"/QuerySubject", "/QueryClass",      "/QueryQuestion",
                                 "/GetCutParam",  "/QueryStQuestion", "/GetImageFile"};
    for (const char* path : paths) {
        for (const char* name : kFaults) {
            const QString fault = QString::fromLatin1(name);
            if (fault.endsWith(QStringLiteral("-jpeg")) && QString::fromLatin1(path) != "/GetImageFile")
                continue;
            SCOPED_TRACE(std::string(path) + " " + name);
            prompt.calls.clear();
            server.ClearRequestLog();
            Inject(QString::fromLatin1(path), fault);
            {
                TFrmViewTech w(context);
                walk(w);
                EXPECT_TRUE(w.isVisible());
            }
            Mend();
            EXPECT_TRUE(prompt.calls.isEmpty()) << PromptTexts().join('|').toStdString();
            if (fault != QStringLiteral("refused")) {
                EXPECT_FALSE(Requests(QString::fromLatin1(path)).isEmpty()) << "the fault was met";
            }
        }
    }
    TFrmViewTech again(context);
    EXPECT_EQ(walk(again), answer);
    EXPECT_TRUE(prompt.calls.isEmpty()) << PromptTexts().join('|').toStdString();
}
