// Paper-load benchmark: the time from F5 to the composed picture on screen in the marking workstation, for
// the demo server's multi-cut question (three cuts on two pages; also cut down to one page and grown to six)
// at several resolutions, against limits measured in the same run on the same images:
//   straightforward: fetch the pages over one kept-alive connection, decode each page once in full with
//                    TurboJPEG into reused buffers, copy the cuts into a stacked picture;
//   band:            fetch the same, decode only the rows and columns the cuts need, straight into the
//                    stacked picture;
//   link:            the demo server paces its answers through one simulated line (a byte rate shared by
//                    all connections plus a fixed delay per request); the limit is the pure transfer time
//                    of the F5's answers (all their body bytes / rate + the delays of the requests that
//                    follow one another);
//   F8:              submitting the scores with automatic loading of the next paper, against the upload's
//                    round trip plus the F5 time of the same run.
// Prints the median times, the client's time as a ratio to each limit, and the peak memory of a load with
// the page views full. The demo server runs in this process on its own threads.
//
//   tallyra-paper-load-bench [--runs N] [--link-runs N] [--dpi 200,300,600] [--pages 1,2,6] [--no-link]
#include "bench/BenchSupport.h"
#include "marking/PaperDisplay.h"
#include "marking/UntMainWindow.h"
#include "platform/core/Http.h"
#include "platform/core/MemoryArenas.h"
#include "platform/core/Prompt.h"
#include "platform/core/XmlDocument.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/JpegDecode.h"
#include "platform/ui/JpegDecodeArea.h"
#include "server/UntPublic.h"
#include "tools/demo-server/DemoServer.h"

#include <QLineEdit>

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const QString kQuestion = QStringLiteral("SX1702");

using bench::Median;
using bench::PaintWatch;
using bench::ResetPeak;
using bench::StatusKb;

struct Limits {
    std::vector<QString> urls; // one per page, in the order of first use
    std::vector<int> cutPage;  // index into urls for each cut
    std::vector<QRect> cutArea;
};

// The cuts of the question in pages and areas, for the paper in hand.
Limits Plan(TPublicFuctionObject& ctx) {
    Limits plan;
    std::vector<int> pages;
    for (const TCutRecord& cut : ctx.Cuts) {
        auto it = std::find(pages.begin(), pages.end(), cut.PageNo);
        if (it == pages.end()) {
            pages.push_back(cut.PageNo);
            plan.urls.push_back(ctx.PageImageUrl(cut.PageNo));
            it = pages.end() - 1;
        }
        plan.cutPage.push_back(int(it - pages.begin()));
        plan.cutArea.push_back(marking::CutArea(cut));
    }
    return plan;
}

QSize StackedSize(const Limits& plan) {
    int width = 0, height = 0;
    for (const QRect& r : plan.cutArea) {
        width = std::max(width, r.width());
        height += r.height();
    }
    return QSize(width, height);
}

// Fetch, full decode into reused page buffers, crop-and-stack copies.
QImage Straightforward(platform::HttpClient& http, const Limits& plan, std::vector<QImage>& pageBuffers) {
    pageBuffers.resize(plan.urls.size());
    for (size_t p = 0; p < plan.urls.size(); ++p)
        platform::DecodeJpeg(http.GetImage(plan.urls[p]), pageBuffers[p]);
    QImage picture;
    for (size_t i = 0; i < plan.cutArea.size(); ++i) {
        const QImage& page = pageBuffers[size_t(plan.cutPage[i])];
        const QRect area = plan.cutArea[i] & page.rect();
        const int y = marking::GrowForPiece(picture, area.size());
        for (int row = 0; row < area.height(); ++row)
            std::memcpy(picture.scanLine(y + row), page.constScanLine(area.top() + row) + area.left() * 3,
                        size_t(area.width()) * 3);
    }
    return picture;
}

// Fetch, decode only the cuts' rows and columns straight into the stacked picture.
QImage Band(platform::HttpClient& http, const Limits& plan) {
    std::vector<QByteArray> jpegs;
    for (const QString& url : plan.urls)
        jpegs.push_back(http.GetImage(url));
    QImage picture(StackedSize(plan), QImage::Format_RGB888);
    picture.fill(Qt::white);
    int y = 0;
    for (size_t i = 0; i < plan.cutArea.size(); ++i) {
        platform::DecodeJpegArea(jpegs[size_t(plan.cutPage[i])], plan.cutArea[i], picture, QPoint(0, y));
        y += plan.cutArea[i].height();
    }
    return picture;
}

// The demo's paper cut down to its first page (the two cuts there) or grown by the second page's cut on
// every further page, with a knowledge point per cut after the first two.
void ShapePaper(TPublicFuctionObject& ctx, const QList<TCutRecord>& cuts, const QList<TSubQuestion>& points,
                int pages) {
    ctx.Cuts = cuts;
    ctx.SubQuestions = points;
    if (pages == 1) {
        ctx.Cuts = cuts.mid(0, 2);
        ctx.SubQuestions = points.mid(0, 2);
        return;
    }
    const TCutRecord last = cuts.back();
    const TSubQuestion lastPoint = points.back();
    const int height = std::abs(last.CutBottom - last.CutTop);
    for (int page = 3; page <= pages; ++page) {
        TCutRecord cut = last;
        cut.CutNo = int(ctx.Cuts.size()) + 1;
        cut.PageNo = page;
        ctx.Cuts.append(cut);
        TSubQuestion point = lastPoint;
        const int dy = height * (page - 2);
        point.SubId = QString::number(ctx.SubQuestions.size() + 1);
        point.FrameTop += dy;
        point.FrameBottom += dy;
        point.ScoreY += dy;
        ctx.SubQuestions.append(point);
    }
}

struct LoadFigures {
    int dpi = 0, pages = 0, cuts = 0;
    QSize picture;
    qint64 jpegBytes = 0; // the pages as sent
    double client = 0, straightforward = 0, band = 0;
    bool identical = false;
    long peakKb = 0; // the high-water mark after the client's loads, before the references run
};

struct LinkFigures {
    int dpi = 0, pages = 0;
    qint64 bitsPerSecond = 0;
    int delayMs = 0;
    double client = 0, transfer = 0;
    qint64 bytes = 0;
    int requests = 0, rounds = 0;
};

struct SubmitFigures {
    double f8 = 0, upload = 0, f5 = 0;
};

class Bench {
public:
    Bench(int dpi, int maxPages) {
        options_.dpi = dpi;
        options_.studentsPerClass = 1;
        options_.pageCount = std::max(2, maxPages);
        options_.makeImagesAtStart = true; // the server only copies bytes while we measure
        server_ = std::make_unique<demo::DemoServer>(options_);
        QString error;
        if (!server_->Start(&error)) qFatal("demo server: %s", qPrintable(error));
        TFrmMainWindow::SetLocalFileFolder(folder_.path());
        QFile config(folder_.filePath(QStringLiteral("Config.InI")));
        config.open(QIODevice::WriteOnly);
        config.write("[ViewPaper]\r\nPermissionId=" + kQuestion.toLatin1() + "\r\nAutoLoadPaper=0\r\n");
        config.close();
        ctx_.BaseUrl = server_->BaseUrl();
        ctx_.OperMac = QStringLiteral("00155D0A1B2C");
        if (!ctx_.ValidateUser(QStringLiteral("marker"), QStringLiteral("1234"), QStringLiteral("P")))
            qFatal("login failed");
        window_ = std::make_unique<TFrmMainWindow>(ctx_);
        window_->resize(1280, 800);
        window_->show();
        QApplication::setActiveWindow(window_.get());
        if (!QTest::qWaitForWindowExposed(window_.get())) qFatal("window not shown");
        for (int k = 0; k < 10; ++k)
            QApplication::processEvents();
        F5(); // loads the question's parameters
        cuts_ = ctx_.Cuts;
        points_ = ctx_.SubQuestions;
    }
    ~Bench() {
        window_.reset();
        TFrmMainWindow::SetLocalFileFolder(QString());
    }

    demo::DemoServer& Server() { return *server_; }
    TFrmMainWindow& Window() { return *window_; }
    TPublicFuctionObject& Context() { return ctx_; }
    void Shape(int pages) { ShapePaper(ctx_, cuts_, points_, pages); }

    // F5 until the main view has painted the paper; milliseconds.
    double F5() {
        server_->ResetState(); // the same paper again: the pool never runs dry
        window_->PaperLoaded = false;
        window_->ActLoadPaper->setEnabled(true);
        return TimeKey(Qt::Key_F5, window_.get());
    }
    double TimeKey(Qt::Key key, QWidget* to) {
        PaintWatch watch(window_->ViewImageEnVect->viewport());
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(to, key);
        while (!watch.painted)
            QApplication::processEvents();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!window_->PaperLoaded) qFatal("no paper came");
        return ms;
    }

    LoadFigures Loopback(int pages, int runs) {
        Shape(pages);
        LoadFigures f;
        f.dpi = options_.dpi;
        f.pages = pages;
        std::vector<double> times;
        for (int run = 0; run < runs + 2; ++run) {
            const double ms = F5();
            if (run >= 2) times.push_back(ms); // two warm-up runs
        }
        f.client = Median(times);
        f.peakKb = StatusKb("VmHWM:");
        f.picture = window_->ViewImageEnVect->Image().size();
        f.cuts = int(ctx_.Cuts.size());

        // The limits, on the same paper's pages.
        const Limits plan = Plan(ctx_);
        platform::HttpClient http;
        for (const QString& url : plan.urls)
            f.jpegBytes += http.GetImage(url).size();
        std::vector<QImage> pageBuffers;
        std::vector<double> straight, band;
        QImage a, b;
        for (int run = 0; run < runs + 2; ++run) {
            QElapsedTimer clock;
            clock.start();
            a = Straightforward(http, plan, pageBuffers);
            if (run >= 2) straight.push_back(double(clock.nsecsElapsed()) / 1e6);
            clock.restart();
            b = Band(http, plan);
            if (run >= 2) band.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        f.straightforward = Median(straight);
        f.band = Median(band);
        f.identical = a == b; // decoding only the rows must not change a single byte
        return f;
    }

    LinkFigures Link(int pages, qint64 bitsPerSecond, int delayMs, int runs) {
        Shape(pages);
        LinkFigures f;
        f.dpi = options_.dpi;
        f.pages = pages;
        f.bitsPerSecond = bitsPerSecond;
        f.delayMs = delayMs;
        demo::Link& link = server_->NetworkLink();
        std::vector<double> times, transfers;
        for (int run = 0; run < runs + 1; ++run) {
            link.Set(bitsPerSecond, delayMs);
            server_->ResetState();
            server_->ClearRequestLog();
            link.ResetCounts();
            window_->PaperLoaded = false;
            window_->ActLoadPaper->setEnabled(true);
            const double ms = TimeKey(Qt::Key_F5, window_.get());
            const QStringList log = server_->RequestLog();
            link.Set(0, 0);
            if (run == 0) continue; // warm-up: connections opened at the link's pace
            int images = 0;
            for (const QString& line : log)
                if (line.contains(QStringLiteral("/GetImageFile"))) ++images;
            f.bytes = link.SentBytes();
            f.requests = link.Requests();
            // The page requests go out together; every other request waits for the one before.
            f.rounds = (f.requests - images) + (images > 0 ? 1 : 0);
            times.push_back(ms);
            transfers.push_back(double(f.bytes) * 8 * 1000 / double(bitsPerSecond) +
                                double(f.rounds * delayMs));
        }
        f.client = Median(times);
        f.transfer = Median(transfers);
        return f;
    }

    // Scores typed into every edit but the last one's Enter; F8 submits and loads the next paper.
    SubmitFigures Submit(int runs) {
        Shape(2);
        std::vector<double> f8s, uploads, f5s;
        for (int run = 0; run < runs + 2; ++run) {
            const double f5 = F5();
            ctx_.AutoLoadPaper = true;
            const QString student = ctx_.StudentId;
            for (int i = 0; i < window_->ScoreEdits.size(); ++i) {
                QLineEdit* edit = window_->ScoreEdits[i];
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_1);
                if (i + 1 < window_->ScoreEdits.size()) QTest::keyClick(edit, Qt::Key_Return);
            }
            const int submitted = int(server_->Submissions().size());
            QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window_.get();
            window_->PaperLoaded = false;
            const double f8 = TimeKey(Qt::Key_F8, focus);
            ctx_.AutoLoadPaper = false;
            if (int(server_->Submissions().size()) != submitted + 1) qFatal("F8 sent no scores");
            // The upload's round trip: the same request again, from a client of our own.
            const QStringList log = server_->RequestLog();
            QString upload;
            for (const QString& line : log)
                if (line.contains(QStringLiteral("/SaveSymbol"))) upload = line;
            const QString path = upload.section(QLatin1Char(' '), 1, 1);
            QElapsedTimer clock;
            clock.start();
            try {
                http_.Get(ctx_.BaseUrl +
                          QString::fromLatin1(QByteArray::fromPercentEncoding(path.toLatin1())));
            } catch (const std::exception&) {
                // a refused second copy still made the round trip
            }
            const double up = double(clock.nsecsElapsed()) / 1e6;
            Q_UNUSED(student);
            if (run >= 2) {
                f8s.push_back(f8);
                uploads.push_back(up);
                f5s.push_back(f5);
            }
        }
        return {Median(f8s), Median(uploads), Median(f5s)};
    }

private:
    demo::DemoOptions options_;
    std::unique_ptr<demo::DemoServer> server_;
    QTemporaryDir folder_;
    platform::HttpClient http_;
    platform::XmlDocument xml_;
    TPublicFuctionObject ctx_{http_, xml_};
    platform::ScriptedPrompt prompt_; // answers everything quietly
    std::unique_ptr<TFrmMainWindow> window_;
    QList<TCutRecord> cuts_;
    QList<TSubQuestion> points_;
};

// What the client holds with the page views full: the picture (the main view, the composition view and the
// thumbnail share one buffer unless they differ) and the downloaded pages.
double HeldMb(TFrmMainWindow& window) {
    qint64 held = 0;
    QList<qint64> seen;
    for (const platform::ImageView* view :
         {window.ViewImageEnVect, window.ViewImageEnVect1, window.MyImageEnView})
        if (!seen.contains(view->Image().cacheKey() >> 32)) {
            seen.append(view->Image().cacheKey() >> 32);
            held += view->Image().sizeInBytes();
        }
    for (const platform::ImageView* view : window.PageViews)
        if (const auto* page = qobject_cast<const marking::PageView*>(view)) held += page->Jpeg().size();
    return double(held) / (1024.0 * 1024.0);
}

// The name a paper's figures go by in the summary.
QString PaperName(int dpi, int pages) {
    return QStringLiteral("paper load %1 dpi %2 page%3").arg(dpi).arg(pages).arg(pages > 1 ? "s" : "");
}

// The targets are set for the demo's own paper at 300 dpi; the other papers show how the cost grows.
bool IsDemoPaper(int dpi, int pages) {
    return dpi == 300 && pages == 2;
}

// A line for the summary of scripts/bench: name, value, unit, target.
void Figure(const QString& name, double value, const char* unit, const char* target) {
    std::printf("figure\t%s\t%.2f\t%s\t%s\n", qPrintable(name), value, unit, target);
}

struct Options {
    int runs = 15, linkRuns = 7, submitRuns = 9;
    QList<int> pages{1, 2, 6};
    bool link = true;
};

int RunResolution(int dpi, const Options& o) {
    const int maxPages = *std::max_element(o.pages.begin(), o.pages.end());
    Bench bench(dpi, maxPages);
    long before = StatusKb("VmRSS:");
    bool identical = true;
    // The demo's own paper first, for the memory figures.
    QList<int> order = o.pages;
    std::stable_sort(order.begin(), order.end(), [](int a, int b) { return (a == 2) > (b == 2); });
    double peakMb = -1;
    for (int pages : order) {
        if (pages == 2) {
            before = StatusKb("VmRSS:");
            ResetPeak();
        }
        const LoadFigures f = bench.Loopback(pages, o.runs);
        identical = identical && f.identical;
        std::printf("load  %4d %5d %4d %5dx%-5d %8.2f %9.1f ms %8.1f ms %7.1f ms %9.2f %8.2f", f.dpi, f.pages,
                    f.cuts, f.picture.width(), f.picture.height(), double(f.jpegBytes) / 1e6, f.client,
                    f.straightforward, f.band, f.client / f.straightforward, f.client / f.band);
        if (pages == 2) {
            const long peak = f.peakKb;
            std::printf("  peak %.1f MB (+%.1f), held %.1f MB", peak / 1024.0, (peak - before) / 1024.0,
                        HeldMb(bench.Window()));
            peakMb = peak / 1024.0;
        }
        std::printf("%s\n", f.identical ? "" : "  BAND DECODE DIFFERS");
        const QString name = PaperName(dpi, pages);
        Figure(name + QStringLiteral(": F5 to picture shown"), f.client, "ms", "");
        const bool demoPaper = IsDemoPaper(dpi, pages);
        Figure(name + QStringLiteral(": client / straightforward"), f.client / f.straightforward, "",
               demoPaper ? "<= 0.6" : "");
        Figure(name + QStringLiteral(": client / band"), f.client / f.band, "", demoPaper ? "<= 1.0" : "");
        std::fflush(stdout);
    }
    if (peakMb >= 0)
        Figure(QStringLiteral("paper load %1 dpi: peak with the page views full").arg(dpi), peakMb, "MB", "");
    if (o.link) {
        for (int pages : order)
            for (const auto& [rate, delay] : {std::pair<qint64, int>{100'000'000, 1}, {20'000'000, 10}}) {
                const LinkFigures f = bench.Link(pages, rate, delay, o.linkRuns);
                std::printf(
                    "link  %4d %5d %4lld Mbit/s %3d ms %8.2f %9.1f ms %8.1f ms %9.2f  (%d requests, %d "
                    "in turn)\n",
                    f.dpi, f.pages, f.bitsPerSecond / 1'000'000, f.delayMs, double(f.bytes) / 1e6, f.client,
                    f.transfer, f.client / f.transfer, f.requests, f.rounds);
                Figure(PaperName(dpi, pages) + QStringLiteral(" over %1 Mbit/s + %2 ms: client / transfer")
                                                   .arg(rate / 1'000'000)
                                                   .arg(delay),
                       f.client / f.transfer, "", IsDemoPaper(dpi, pages) ? "<= 1.1" : "");
                std::fflush(stdout);
            }
    }
    if (dpi == 300 && o.pages.contains(2) && o.submitRuns > 0) {
        const SubmitFigures s = bench.Submit(o.submitRuns);
        std::printf("submit %3d %5d %9.1f ms %9.1f ms %8.1f ms %9.2f\n", dpi, 2, s.f8, s.upload, s.f5,
                    s.f8 / (s.upload + s.f5));
        Figure(QStringLiteral("F8 to next paper %1 dpi: F8 / (upload + F5)").arg(dpi),
               s.f8 / (s.upload + s.f5), "", "<= 1.1");
        std::fflush(stdout);
    }
    return identical ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    platform::UseFewMemoryArenas(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::UseScratchUserFolders();
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Time from F5 to the composed picture on screen."));
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Measured loads per paper."),
                                        QStringLiteral("n"), QStringLiteral("15"));
    const QCommandLineOption linkRunsOption(QStringLiteral("link-runs"),
                                            QStringLiteral("Measured loads per paper over each link."),
                                            QStringLiteral("n"), QStringLiteral("7"));
    const QCommandLineOption submitRunsOption(QStringLiteral("submit-runs"),
                                              QStringLiteral("Measured F8 submissions (300 dpi)."),
                                              QStringLiteral("n"), QStringLiteral("9"));
    const QCommandLineOption dpiOption(QStringLiteral("dpi"), QStringLiteral("Resolutions, comma separated."),
                                       QStringLiteral("list"), QStringLiteral("200,300,600"));
    const QCommandLineOption pagesOption(QStringLiteral("pages"),
                                         QStringLiteral("Pages of the paper, comma separated."),
                                         QStringLiteral("list"), QStringLiteral("1,2,6"));
    const QCommandLineOption noLinkOption(QStringLiteral("no-link"),
                                          QStringLiteral("Loopback only: no simulated link."));
    const QCommandLineOption noHeadOption(QStringLiteral("no-head"),
                                          QStringLiteral("Print the figures only."));
    parser.addOptions(
        {runsOption, linkRunsOption, submitRunsOption, dpiOption, pagesOption, noLinkOption, noHeadOption});
    parser.process(app);
    Options o;
    o.runs = std::max(1, parser.value(runsOption).toInt());
    o.linkRuns = std::max(1, parser.value(linkRunsOption).toInt());
    o.submitRuns = std::max(0, parser.value(submitRunsOption).toInt());
    o.link = !parser.isSet(noLinkOption);
    o.pages.clear();
    for (const QString& p : parser.value(pagesOption).split(QLatin1Char(',')))
        if (p.toInt() >= 1) o.pages.append(p.toInt());
    if (o.pages.isEmpty()) o.pages = {2};

    if (!parser.isSet(noHeadOption)) {
        std::printf(
            "paper load, demo question %s (pages 1, 2: the demo's own, 6: grown), medians of %d loads "
            "(%d over a link, %d submissions)\n",
            qPrintable(kQuestion), o.runs, o.linkRuns, o.submitRuns);
        std::printf("load   dpi pages cuts     picture  page MB     client     straight      band  "
                    "client/straight client/band\n");
        if (o.link)
            std::printf(
                "link   dpi pages      link    delay  answer MB     client     transfer  client/transfer\n");
        if (o.submitRuns > 0)
            std::printf("submit dpi pages  F8->paper     upload        F5  F8/(upload+F5)\n");
        std::fflush(stdout);
    }
    const QStringList resolutions = parser.value(dpiOption).split(QLatin1Char(','));
    if (resolutions.size() > 1) {
        // One process per resolution, so each peak is its own.
        int status = 0;
        for (const QString& dpi : resolutions) {
            QStringList args = {QStringLiteral("--runs"),        QString::number(o.runs),
                                QStringLiteral("--link-runs"),   QString::number(o.linkRuns),
                                QStringLiteral("--submit-runs"), QString::number(o.submitRuns),
                                QStringLiteral("--pages"),       parser.value(pagesOption),
                                QStringLiteral("--dpi"),         dpi,
                                QStringLiteral("--no-head")};
            if (!o.link) args << QStringLiteral("--no-link");
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), args);
            child.waitForFinished(-1);
            std::fputs(child.readAllStandardOutput().constData(), stdout);
            std::fflush(stdout);
            status |= child.exitCode();
        }
        return status;
    }
    return RunResolution(resolutions.value(0).toInt(), o);
}
