// Long marking run: one marker marks every paper of a large demo data set in one session of the marking
// workstation, the way a person does it, and the run checks what a long session must keep:
//   - memory: the resident size, sampled every 50 papers, must not grow by more than a small bound from
//     the sample at paper 100 (the first papers fill caches, fonts and buffers) to the last one;
//   - marks: every paper's final marks in the server's store are what the marker gave, mark for mark
//     (Mark, Submarks) and exactly the Tag the workstation sent.
// The marker loads with F5, scores by keyboard (types into the focused score edit, Enter; the last Enter
// asks for confirmation) or by mouse (F11 to mouse mode, a common-score button, a click into the knowledge
// point's frame), now and then writes a phrase or draws a cross, submits with F8 or the last Enter, and
// every 20 papers calls a recent paper back (F3) and submits it again with changed marks; every 25 papers
// the server refuses an upload once and F8 sends it again.
// The demo server runs in this process on its own threads, with every page image made before the run so
// that its memory stays as it is while the client is measured.
//
//   tallyra-long-run [--papers 500] [--bound-mb 10] [--every 50] [--permission SX2001|SX1702]
#include "bench/BenchSupport.h"
#include "marking/UntMainWindow.h"
#include "platform/core/Gbk.h"
#include "platform/core/Http.h"
#include "platform/core/MemoryArenas.h"
#include "platform/core/Prompt.h"
#include "platform/core/XmlDocument.h"
#include "platform/ui/ImageView.h"
#include "server/UntPublic.h"
#include "tools/demo-server/DemoServer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

// The marker's common scores, set once in the settings before the run.
const QString kCommonScores = QStringLiteral("|0|1|2|3|4|5|6|");
// Answers of the server that do not confirm an upload (an "error" is the server's own "失败").
const QStringList kRefusals = {QStringLiteral("500"), QStringLiteral("status:302"), QStringLiteral("empty"),
                               QStringLiteral("error")};
const QStringList kPhrases = {QStringLiteral("书写工整"), QStringLiteral("步骤不全"), QStringLiteral("good")};

long RssKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

[[noreturn]] void Fail(const QString& what) {
    std::fprintf(stderr, "long run: %s\n", qPrintable(what));
    std::fflush(stdout);
    std::exit(2);
}

// The values of one request line of the server's log, decoded as the server reads them ("%XX" a byte,
// "+" a blank, the bytes GBK).
std::map<QString, QString> RequestValues(const QString& line) {
    std::map<QString, QString> values;
    const int start = line.indexOf(QLatin1Char('?'));
    const int end = line.lastIndexOf(QStringLiteral(" HTTP/"));
    if (start < 0 || end < start) return values;
    for (const QString& pair : line.mid(start + 1, end - start - 1).split(QLatin1Char('&'))) {
        const int eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        QByteArray raw = pair.mid(eq + 1).toLatin1();
        raw.replace('+', ' ');
        values[pair.left(eq)] = platform::FromGbk(QByteArray::fromPercentEncoding(raw));
    }
    return values;
}

// What the marker gave one paper, and what the workstation sent for it.
struct Given {
    std::vector<int> scores; // each knowledge point's score
    bool mouse = false;      // placed with the mouse (else typed at the anchors)
    int submissions = 0;
    QString sentMark, sentSubmarks, sentTag;
    double Mark() const {
        double sum = 0;
        for (const int score : scores)
            sum += score;
        return sum;
    }
    QString Submarks(const demo::Permission& p) const {
        QString text;
        for (size_t i = 0; i < scores.size(); ++i)
            text += p.points[i].subId + QLatin1Char(':') + QString::number(scores[i]) + QLatin1Char('|');
        return text;
    }
};

// The scores the paper comes with: those of the last earlier turn standing at the anchors (the workstation
// shows that turn's marks on a paper marked in turns; a score placed with the mouse adds to them).
std::vector<int> ScoresAtAnchors(const demo::DataSet& data, const demo::Permission& p,
                                 const QString& student) {
    std::vector<int> scores(p.points.size(), 0);
    const std::vector<demo::Turn> turns = data.EarlierTurns(p.questionId, student);
    if (turns.empty() || p.markTimes < 2) return scores;
    for (const QString& record : turns.back().tag.split(QLatin1Char('!'), Qt::SkipEmptyParts)) {
        const QStringList f = record.split(QLatin1Char(';'));
        if (f.size() != 4 || f[0] != QStringLiteral("0")) continue;
        for (size_t i = 0; i < p.points.size(); ++i)
            if (f[1].toInt() == p.points[i].scoreX && f[2].toInt() == p.points[i].scoreY)
                scores[i] = f[3].toInt();
    }
    return scores;
}

class Marker {
public:
    Marker(TFrmMainWindow& window, TPublicFuctionObject& ctx, demo::DemoServer& server,
           platform::ScriptedPrompt& prompt)
        : window_(window), ctx_(ctx), server_(server), prompt_(prompt) {}

    // A key pressed where the focus is and released where the focus is then, as a real keyboard does.
    void Key(Qt::Key key) {
        QWidget* target = QApplication::focusWidget();
        if (!target) Fail(QStringLiteral("no widget has the focus"));
        QTest::keyPress(target, key);
        if (QApplication::focusWidget()) target = QApplication::focusWidget();
        QTest::keyRelease(target, key);
    }
    void Type(const QString& text) {
        for (const QChar ch : text) {
            QWidget* target = QApplication::focusWidget();
            if (!target) Fail(QStringLiteral("typing with no focus"));
            QTest::keyPress(target, ch.toLatin1());
            target = QApplication::focusWidget();
            QTest::keyRelease(target, ch.toLatin1());
        }
    }

    QPushButton* CommonScoreButton(const QString& caption) {
        for (auto* button : window_.CommonScoreGrid->findChildren<QPushButton*>())
            if (button->text() == caption && button->isVisible()) return button;
        Fail(QStringLiteral("no common-score button ") + caption);
    }
    platform::ImageView& View() { return *window_.ViewImageEnVect; }
    QPoint InsideFrame(int i, int dx, int dy) const {
        const TSubQuestion& p = ctx_.SubQuestions[i];
        return QPoint(p.FrameLeft + dx, p.FrameTop + dy);
    }
    // Scrolls the pixel into the middle of the view and clicks on it.
    void ClickImage(const QPoint& pixel) {
        platform::ImageView& view = View();
        view.SetViewXY(pixel.x() - view.viewport()->width() / 2, pixel.y() - view.viewport()->height() / 2);
        const QPointF v = view.ImageToView(QPointF(pixel) + QPointF(0.5, 0.5));
        const QPoint at(int(std::floor(v.x())), int(std::floor(v.y())));
        if (!view.viewport()->rect().contains(at)) Fail(QStringLiteral("image pixel out of sight"));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    void ClickTool(const char* name) {
        auto* button = window_.findChild<QWidget*>(QString::fromLatin1(name));
        if (!button) Fail(QStringLiteral("no tool button ") + QString::fromLatin1(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void ToMode(int mode) {
        if (ctx_.InputMode == mode) return;
        Key(Qt::Key_F11);
        if (ctx_.InputMode != mode) Fail(QStringLiteral("F11 did not switch the input mode"));
    }

    void Load() {
        prompt_.calls.clear();
        Key(Qt::Key_F5);
        if (!window_.PaperLoaded || ctx_.StudentId.isEmpty())
            Fail(QStringLiteral("F5 brought no paper: ") + Prompts());
    }

    // Scores typed into the edits: the first edit gets the focus as by Tab (its text selected, so typing
    // replaces a recalled score), each score then Enter; the last one either Enter and the confirmation,
    // or F8.
    void TypeScores(const std::vector<int>& scores, bool enterSubmits) {
        ToMode(0);
        window_.ScoreEdits[0]->setFocus(Qt::TabFocusReason);
        for (size_t i = 0; i + 1 < scores.size(); ++i) {
            Type(QString::number(scores[i]));
            Key(Qt::Key_Return);
            if (QApplication::focusWidget() != window_.ScoreEdits[int(i) + 1])
                Fail(QStringLiteral("Enter did not move to the next score: ") + Prompts());
        }
        Type(QString::number(scores.back()));
        if (enterSubmits)
            Key(Qt::Key_Return);
        else
            Key(Qt::Key_F8);
    }
    // Scores placed with the mouse: a common score, a click into the frame, for each point; then F8.
    void PlaceScores(const std::vector<std::pair<int, int>>& pointAndScore) {
        ToMode(1);
        int k = 0;
        for (const auto& [point, score] : pointAndScore) {
            QTest::mouseClick(CommonScoreButton(QString::number(score)), Qt::LeftButton);
            ClickImage(InsideFrame(point, 260 + 60 * k++, 90));
        }
        Key(Qt::Key_F8);
    }
    void Annotate(int n) {
        if (n % 2 == 0) {
            QLineEdit* phrase = window_.ComboBoxText->lineEdit();
            phrase->setFocus(Qt::TabFocusReason);
            for (const QChar ch : kPhrases[(n / 2) % kPhrases.size()]) {
                QTest::sendKeyEvent(QTest::Press, phrase, Qt::Key_unknown, QString(ch), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, phrase, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            }
            ClickTool("btnPutText");
            ClickImage(InsideFrame(0, 520, 40));
        } else {
            ClickTool("btnSymbolX");
            ClickImage(InsideFrame(1, 520, 60));
        }
    }

    // After a submission: the paper is gone and the request went out; returns its values.
    // After an upload the server refused: the paper and its marks are still in hand; F8 sends them again,
    // the very same request.
    void SubmitAgain(const QString& student) {
        const int objects = View().ObjectCount();
        if (!window_.PaperLoaded || ctx_.StudentId != student || objects == 0 || !prompt_.calls.size() ||
            prompt_.calls.last().text != QStringLiteral("交卷出错"))
            Fail(QStringLiteral("a refused upload lost paper ") + student + QStringLiteral(": ") + Prompts() +
                 QStringLiteral(" loaded=%1 student=%2 objects=%3 log=%4")
                     .arg(window_.PaperLoaded)
                     .arg(ctx_.StudentId)
                     .arg(objects)
                     .arg(server_.RequestLog().join(QLatin1Char('\n'))));
        QStringList sent;
        for (const QString& line : server_.RequestLog())
            if (line.startsWith(QStringLiteral("GET /SaveSymbol?"))) sent.append(line);
        prompt_.calls.clear();
        Key(Qt::Key_F8);
        for (const QString& line : server_.RequestLog())
            if (line.startsWith(QStringLiteral("GET /SaveSymbol?"))) sent.append(line);
        // sent: the refused request, then the log again with it and the new one.
        if (sent.size() != 3 || sent[0] != sent[2])
            Fail(QStringLiteral("F8 after a refused upload sent other marks for ") + student);
    }

    std::map<QString, QString> Submitted(const QString& student) {
        if (window_.PaperLoaded || !ctx_.StudentId.isEmpty())
            Fail(QStringLiteral("paper ") + student + QStringLiteral(" was not submitted: ") + Prompts());
        QString last;
        for (const QString& line : server_.RequestLog())
            if (line.startsWith(QStringLiteral("GET /SaveSymbol?"))) last = line;
        server_.ClearRequestLog(); // the log would grow with the run
        std::map<QString, QString> values = RequestValues(last);
        if (values[QStringLiteral("StudentId")] != student)
            Fail(QStringLiteral("no submission of ") + student + QStringLiteral(" in the log"));
        return values;
    }
    QString Prompts() const {
        QStringList texts;
        for (const auto& call : prompt_.calls)
            texts.append(call.text);
        return texts.join(QLatin1Char('|'));
    }

    TFrmMainWindow& window_;
    TPublicFuctionObject& ctx_;
    demo::DemoServer& server_;
    platform::ScriptedPrompt& prompt_;
};

struct Sample {
    int papers;
    double seconds;
    long rssKb;
};

} // namespace

int main(int argc, char** argv) {
    platform::UseFewMemoryArenas(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::UseScratchUserFolders();
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("One marker marks every paper of a large data set."));
    parser.addHelpOption();
    const QCommandLineOption papersOption(QStringLiteral("papers"), QStringLiteral("Papers to mark."),
                                          QStringLiteral("n"), QStringLiteral("500"));
    const QCommandLineOption boundOption(
        QStringLiteral("bound-mb"), QStringLiteral("Allowed growth of the resident size after paper 100."),
        QStringLiteral("mb"), QStringLiteral("10"));
    const QCommandLineOption everyOption(QStringLiteral("every"), QStringLiteral("Papers between samples."),
                                         QStringLiteral("n"), QStringLiteral("50"));
    const QCommandLineOption permissionOption(
        QStringLiteral("permission"),
        QStringLiteral("The permission marked: SX2001 (two points, no earlier marks) or SX1702 (three points "
                       "on two pages, the earlier turn's marks on the paper)."),
        QStringLiteral("id"), QStringLiteral("SX2001"));
    parser.addOptions({papersOption, boundOption, everyOption, permissionOption});
    parser.process(app);
    const int papers = std::max(1, parser.value(papersOption).toInt());
    const double boundMb = parser.value(boundOption).toDouble();
    const int every = std::max(1, parser.value(everyOption).toInt());
    const int settled = std::min(100, papers); // the sample growth is counted from

    const long beforeServerKb = RssKb();
    QElapsedTimer clock;
    clock.start();
    demo::DemoOptions options;
    options.studentsPerClass = (papers + 1) / 2; // every student's paper once: two classes
    options.makeImagesAtStart = true;
    demo::DemoServer server(options);
    QString error;
    if (!server.Start(&error)) Fail(QStringLiteral("demo server: ") + error);
    const QString permissionId = parser.value(permissionOption);
    const demo::Permission* found = server.Data().FindPermission(permissionId);
    if (!found || found->cutMode == QStringLiteral("单图"))
        Fail(QStringLiteral("no permission with knowledge points in frames: ") + permissionId);
    const demo::Permission& permission = *found;
    std::printf("long run: %d papers of %s, demo server with %d students, page images made in %.1f s "
                "(the server and its images take %.1f MB)\n",
                papers, qPrintable(permissionId), int(server.Data().students.size()),
                clock.elapsed() / 1000.0, (RssKb() - beforeServerKb) / 1024.0);
    std::fflush(stdout);

    QTemporaryDir folder;
    TFrmMainWindow::SetLocalFileFolder(folder.path());
    QFile config(folder.filePath(QStringLiteral("Config.InI")));
    if (!config.open(QIODevice::WriteOnly)) Fail(QStringLiteral("Config.InI"));
    config.write("[ViewPaper]\r\nPermissionId=" + permissionId.toLatin1() + "\r\nAutoLoadPaper=0\r\n");
    config.close();

    platform::HttpClient http;
    platform::XmlDocument xml;
    TPublicFuctionObject ctx(http, xml);
    ctx.BaseUrl = server.BaseUrl();
    ctx.OperMac = QStringLiteral("00155D0A1B2C");
    ctx.SystemType = QStringLiteral("P");
    if (!ctx.ValidateUser(QStringLiteral("marker"), QStringLiteral("1234"), QStringLiteral("P")))
        Fail(QStringLiteral("login failed"));
    ctx.PermissionId = permissionId;
    if (!ctx.SavePersonConfig(kCommonScores, 10)) Fail(QStringLiteral("the common scores were not kept"));
    platform::ScriptedPrompt prompt; // every confirmation answered OK

    std::map<QString, Given> given; // by student: what the marker gave last
    std::vector<Sample> samples;
    int submissions = 0, callBacks = 0, mouseScored = 0, annotated = 0, refusedUploads = 0;
    clock.restart();
    {
        TFrmMainWindow window(ctx);
        window.resize(1280, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowExposed(&window)) Fail(QStringLiteral("window not shown"));
        if (window.ScoreEdits.size() != int(permission.points.size()))
            Fail(QStringLiteral("one score edit for each knowledge point expected"));
        Marker m(window, ctx, server, prompt);
        samples.push_back({0, 0, RssKb()});

        for (int i = 0; i < papers; ++i) {
            m.Load();
            const QString student = ctx.StudentId;
            if (i == 0)
                std::printf("paper picture %dx%d (%.1f MB)\n", window.ViewImageEnVect->Image().width(),
                            window.ViewImageEnVect->Image().height(),
                            window.ViewImageEnVect->Image().sizeInBytes() / (1024.0 * 1024.0));
            if (given.count(student))
                Fail(QStringLiteral("paper ") + student + QStringLiteral(" came twice"));
            Given g;
            g.mouse = i % 3 == 2;
            // Scores below each point's full mark (a call-back may add one); placed with the mouse they add
            // to the scores the paper came with.
            const std::vector<int> came = ScoresAtAnchors(server.Data(), permission, student);
            std::vector<std::pair<int, int>> placed;
            for (size_t k = 0; k < came.size(); ++k) {
                const int room = int(permission.points[k].maxScore) - (g.mouse ? came[k] : 0);
                const int score = (i * int(2 * k + 3) + int(k)) % std::max(room, 1);
                placed.push_back({int(k), score});
                g.scores.push_back(score + (g.mouse ? came[k] : 0));
            }
            if (i % 5 == 4 || i % 7 == 6) {
                m.Annotate(i);
                ++annotated;
            }
            // Now and then the server refuses the upload once.
            const bool refused = i % 25 == 12;
            if (refused)
                server.SetFault(QStringLiteral("/SaveSymbol"), kRefusals[(i / 25) % int(kRefusals.size())],
                                1);
            if (g.mouse) {
                m.PlaceScores(placed);
                ++mouseScored;
            } else {
                m.TypeScores(g.scores, i % 2 == 0);
            }
            if (refused) {
                m.SubmitAgain(student);
                ++refusedUploads;
            }
            const auto sent = m.Submitted(student);
            g.sentMark = sent.at(QStringLiteral("Mark"));
            g.sentSubmarks = sent.at(QStringLiteral("Submarks"));
            g.sentTag = sent.at(QStringLiteral("Tag"));
            g.submissions = 1;
            given[student] = g;
            if (std::getenv("TALLYRA_LONG_RUN_SHOW"))
                std::printf("  %s %s Mark=%s Submarks=%s Tag=%s\n", qPrintable(student),
                            g.mouse ? "mouse" : "keys", qPrintable(g.sentMark), qPrintable(g.sentSubmarks),
                            qPrintable(g.sentTag));
            ++submissions;

            // Every 20 papers: a recent paper back, marks changed, submitted again.
            if (i % 20 == 19) {
                const int number = (i / 20) % 3 + 1; // the newest, the one before, the one before that
                window.ComboBoxCallBackNumber->setCurrentIndex(number - 1);
                prompt.calls.clear();
                m.Key(Qt::Key_F3);
                const QString back = ctx.StudentId;
                if (!window.PaperLoaded || !given.count(back))
                    Fail(QStringLiteral("F3 brought no paper of this marker back: ") + m.Prompts());
                Given& r = given[back];
                if (r.mouse) {
                    // One point more on the last knowledge point that has room for it, placed with the mouse.
                    int k = int(r.scores.size()) - 1;
                    while (k > 0 && r.scores[size_t(k)] >= int(permission.points[size_t(k)].maxScore))
                        --k;
                    const int more = r.scores[size_t(k)] < int(permission.points[size_t(k)].maxScore) ? 1 : 0;
                    m.PlaceScores({{k, more}});
                    r.scores[size_t(k)] += more;
                } else {
                    for (size_t k = 0; k < r.scores.size(); ++k)
                        r.scores[k] = (r.scores[k] + 2 + int(k)) % (int(permission.points[k].maxScore) + 1);
                    m.TypeScores(r.scores, i % 40 == 19);
                }
                const auto again = m.Submitted(back);
                r.sentMark = again.at(QStringLiteral("Mark"));
                r.sentSubmarks = again.at(QStringLiteral("Submarks"));
                r.sentTag = again.at(QStringLiteral("Tag"));
                ++r.submissions;
                ++submissions;
                ++callBacks;
            }
            QApplication::processEvents();
            if ((i + 1) % every == 0 || i + 1 == papers) {
                samples.push_back({i + 1, clock.elapsed() / 1000.0, RssKb()});
                const Sample& s = samples.back();
                std::printf("  %4d papers  %7.1f s  %7.1f MB\n", s.papers, s.seconds, s.rssKb / 1024.0);
                std::fflush(stdout);
            }
        }
    }
    TFrmMainWindow::SetLocalFileFolder(QString());
    const double seconds = clock.elapsed() / 1000.0;

    // The store, mark for mark: the last submission of each paper against what the marker gave it.
    const std::vector<demo::Submission> stored = server.Submissions();
    std::map<QString, demo::Submission> latest;
    std::map<QString, int> count;
    for (const demo::Submission& s : stored) {
        latest[s.studentId] = s;
        ++count[s.studentId];
    }
    int mismatches = 0, sentWrong = 0;
    for (const auto& [student, g] : given) {
        // What the workstation sent must be what the marker gave.
        if (g.sentSubmarks != g.Submarks(permission) || g.sentMark.toDouble() != g.Mark()) {
            if (++sentWrong <= 5)
                std::printf("  sent wrong %s: Mark=%s Submarks=%s, given %g %s\n", qPrintable(student),
                            qPrintable(g.sentMark), qPrintable(g.sentSubmarks), g.Mark(),
                            qPrintable(g.Submarks(permission)));
        }
        const auto it = latest.find(student);
        const bool same = it != latest.end() && it->second.mark == g.Mark() &&
                          it->second.submarks == g.Submarks(permission) && it->second.tag == g.sentTag &&
                          count[student] == g.submissions;
        if (!same && ++mismatches <= 5) {
            if (it == latest.end())
                std::printf("  store lacks %s\n", qPrintable(student));
            else
                std::printf("  store differs %s: Mark=%g Submarks=%s Tag=%s (%d stored), given %g %s Tag=%s "
                            "(%d sent)\n",
                            qPrintable(student), it->second.mark, qPrintable(it->second.submarks),
                            qPrintable(it->second.tag), count[student], g.Mark(),
                            qPrintable(g.Submarks(permission)), qPrintable(g.sentTag), g.submissions);
        }
    }
    const int extra = int(latest.size()) - int(given.size());

    std::printf("\n%8s %10s %10s %10s\n", "papers", "seconds", "RSS MB", "vs start");
    for (const Sample& s : samples)
        std::printf("%8d %10.1f %10.1f %+10.1f\n", s.papers, s.seconds, s.rssKb / 1024.0,
                    (s.rssKb - samples.front().rssKb) / 1024.0);
    long settledKb = samples.front().rssKb, peakAfterKb = 0;
    for (const Sample& s : samples) {
        if (s.papers == settled) settledKb = s.rssKb;
        if (s.papers >= settled) peakAfterKb = std::max(peakAfterKb, s.rssKb);
    }
    const double growthMb = (peakAfterKb - settledKb) / 1024.0;
    const bool memoryOk = growthMb <= boundMb;
    const bool storeOk = mismatches == 0 && sentWrong == 0 && extra == 0 && int(given.size()) == papers &&
                         int(stored.size()) == submissions;
    std::printf("\n%d papers in %.1f s (%.2f s a paper): %d typed, %d placed with the mouse, %d annotated, "
                "%d called back and submitted again, %d uploads refused once and sent again\n",
                papers, seconds, seconds / papers, papers - mouseScored, mouseScored, annotated, callBacks,
                refusedUploads);
    std::printf("memory: %.1f MB with the window open, %.1f MB at paper %d, %.1f MB at paper %d; "
                "highest after paper %d %.1f MB above it (bound %.1f MB): %s\n",
                samples.front().rssKb / 1024.0, settledKb / 1024.0, settled, samples.back().rssKb / 1024.0,
                samples.back().papers, settled, growthMb, boundMb, memoryOk ? "ok" : "FAILED");
    std::printf("store: %d submissions sent, %d stored; %d papers given, %d in the store; "
                "sent differently from given %d, store mismatches %d: %s\n",
                submissions, int(stored.size()), int(given.size()), int(latest.size()), sentWrong, mismatches,
                storeOk ? "ok" : "FAILED");
    std::fflush(stdout);
    return memoryOk && storeOk ? 0 : 1;
}
