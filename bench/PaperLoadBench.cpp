// Paper-load benchmark: the time from F5 to the composed picture on screen in the marking workstation, for
// the demo server's multi-cut, two-page question at 200 and 300 dpi, against two limits measured in the same
// run on the same images:
//   straightforward: fetch the pages over one kept-alive connection, decode each page once in full with
//                    TurboJPEG into reused buffers, copy the cuts into a stacked picture;
//   band:            fetch the same, decode only the rows and columns the cuts need, straight into the
//                    stacked picture.
// Prints the median times, the client's time as a ratio to each limit, and the peak memory of a load with
// the page views full. The demo server runs in this process on its own threads.
//
//   tallyra-paper-load-bench [--runs N] [--dpi 200,300]
#include "marking/PaperDisplay.h"
#include "marking/UntMainWindow.h"
#include "platform/core/Http.h"
#include "platform/core/Prompt.h"
#include "platform/core/XmlDocument.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/JpegDecode.h"
#include "platform/ui/JpegDecodeArea.h"
#include "server/UntPublic.h"
#include "tools/demo-server/DemoServer.h"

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

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Kilobytes of a /proc/self/status line ("VmHWM", "VmRSS").
long StatusKb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key)) + 1).trimmed().split(' ').first().toLong();
    return -1;
}
// Starts a new peak: the kernel's high-water mark becomes the current resident size.
void ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// Records when a widget has painted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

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

struct Result {
    int dpi;
    int cuts;
    int pages;
    QSize picture;
    double client, straightforward, band;
    long peakKb, baseKb;
    double heldMb; // pictures of the views and pages of the page views after a load
    bool identical;
};

Result Measure(int dpi, int runs) {
    demo::DemoOptions options;
    options.dpi = dpi;
    options.studentsPerClass = 1;
    options.makeImagesAtStart = true; // the server only copies bytes while we measure
    demo::DemoServer server(options);
    QString error;
    if (!server.Start(&error)) qFatal("demo server: %s", qPrintable(error));

    QTemporaryDir folder;
    TFrmMainWindow::SetLocalFileFolder(folder.path());
    QFile config(folder.filePath(QStringLiteral("Config.InI")));
    config.open(QIODevice::WriteOnly);
    config.write("[ViewPaper]\r\nPermissionId=" + kQuestion.toLatin1() + "\r\nAutoLoadPaper=0\r\n");
    config.close();

    platform::HttpClient http;
    platform::XmlDocument xml;
    TPublicFuctionObject ctx(http, xml);
    ctx.BaseUrl = server.BaseUrl();
    ctx.OperMac = QStringLiteral("00155D0A1B2C");
    if (!ctx.ValidateUser(QStringLiteral("marker"), QStringLiteral("1234"), QStringLiteral("P")))
        qFatal("login failed");
    platform::ScriptedPrompt prompt; // answers everything quietly

    Result result{};
    result.dpi = dpi;
    {
        TFrmMainWindow window(ctx);
        window.resize(1280, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowExposed(&window)) qFatal("window not shown");
        for (int k = 0; k < 10; ++k)
            QApplication::processEvents();

        std::vector<double> times;
        const long before = StatusKb("VmRSS:");
        ResetPeak();
        for (int run = 0; run < runs + 2; ++run) {
            server.ResetState(); // the same paper again: the pool never runs dry
            window.PaperLoaded = false;
            window.ActLoadPaper->setEnabled(true);
            PaintWatch watch(window.ViewImageEnVect->viewport());
            QElapsedTimer clock;
            clock.start();
            QTest::keyClick(&window, Qt::Key_F5);
            while (!watch.painted)
                QApplication::processEvents();
            if (run >= 2) times.push_back(double(clock.nsecsElapsed()) / 1e6); // two warm-up runs
            if (!window.PaperLoaded) qFatal("no paper came");
        }
        result.peakKb = StatusKb("VmHWM:");
        // What the client holds with the page views full: the picture (the main view, the composition view
        // and the thumbnail share one buffer unless they differ) and the downloaded pages.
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
        result.heldMb = double(held) / (1024.0 * 1024.0);
        result.baseKb = before;
        result.client = Median(times);
        result.picture = window.ViewImageEnVect->Image().size();
        result.cuts = int(ctx.Cuts.size());

        // The limits, on the same paper's pages.
        const Limits plan = Plan(ctx);
        result.pages = int(plan.urls.size());
        platform::HttpClient limitHttp;
        std::vector<QImage> pageBuffers;
        std::vector<double> straight, band;
        QImage a, b;
        for (int run = 0; run < runs + 2; ++run) {
            QElapsedTimer clock;
            clock.start();
            a = Straightforward(limitHttp, plan, pageBuffers);
            if (run >= 2) straight.push_back(double(clock.nsecsElapsed()) / 1e6);
            clock.restart();
            b = Band(limitHttp, plan);
            if (run >= 2) band.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        result.straightforward = Median(straight);
        result.band = Median(band);
        result.identical = a == b; // decoding only the rows must not change a single byte
    }
    TFrmMainWindow::SetLocalFileFolder(QString());
    return result;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Time from F5 to the composed picture on screen."));
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"),
                                        QStringLiteral("Measured loads per resolution."), QStringLiteral("n"),
                                        QStringLiteral("15"));
    const QCommandLineOption dpiOption(QStringLiteral("dpi"), QStringLiteral("Resolutions, comma separated."),
                                       QStringLiteral("list"), QStringLiteral("200,300"));
    const QCommandLineOption noHeadOption(QStringLiteral("no-head"),
                                          QStringLiteral("Print the figures only."));
    parser.addOptions({runsOption, dpiOption, noHeadOption});
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());

    if (!parser.isSet(noHeadOption)) {
        std::printf("paper load, demo question %s, median of %d loads\n", qPrintable(kQuestion), runs);
        std::printf("%4s %5s %11s %9s %13s %9s %15s %11s %17s %8s %9s\n", "dpi", "cuts", "picture", "client",
                    "straight", "band", "client/straight", "client/band", "peak MB (+load)", "held MB",
                    "identical");
        std::fflush(stdout);
    }
    const QStringList resolutions = parser.value(dpiOption).split(QLatin1Char(','));
    if (resolutions.size() > 1) {
        // One process per resolution, so each peak is its own.
        int status = 0;
        for (const QString& dpi : resolutions) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--runs"), QString::number(runs), QStringLiteral("--dpi"), dpi,
                         QStringLiteral("--no-head")});
            child.waitForFinished(-1);
            std::fputs(child.readAllStandardOutput().constData(), stdout);
            status |= child.exitCode();
        }
        return status;
    }
    bool allIdentical = true;
    for (const QString& item : resolutions) {
        const Result r = Measure(item.toInt(), runs);
        allIdentical = allIdentical && r.identical;
        std::printf("%4d %2d/%-2d %5dx%-5d %6.1f ms %10.1f ms %6.1f ms %15.2f %11.2f %8.1f (+%5.1f) %8.1f %9s\n",
                    r.dpi, r.cuts, r.pages, r.picture.width(), r.picture.height(), r.client,
                    r.straightforward, r.band, r.client / r.straightforward, r.client / r.band,
                    r.peakKb / 1024.0, (r.peakKb - r.baseKb) / 1024.0, r.heldMb, r.identical ? "yes" : "NO");
        std::fflush(stdout);
    }
    return allIdentical ? 0 : 1;
}
