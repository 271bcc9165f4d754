// Full-paper window benchmark: the time from opening the full-paper window on a four-page answer sheet of the
// demo server to the stacked pages painted, against the straightforward way measured in the same run on the
// same pages: fetch the four pages over one kept-alive connection, decode each in full with libjpeg-turbo
// into reused buffers, and copy them one under another into one picture as wide as the widest page. Also
// checks that the window's picture is byte for byte the reference's. The demo server runs in this process on
// its own threads.
//
//   tallyra-full-paper-bench [--runs N] [--dpi 200,300]
#include "bench/BenchSupport.h"
#include "platform/core/Http.h"
#include "platform/core/MemoryArenas.h"
#include "platform/core/XmlDocument.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/JpegDecode.h"
#include "server/UntPublic.h"
#include "tools/demo-server/DemoServer.h"
#include "views/UntOriPaper.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using bench::Median;
using bench::PaintWatch;

constexpr int kPages = 4;
constexpr QSize kScreen(1920, 1080);

// Fetch, full decode into reused page buffers, one picture of the stacked pages.
QImage Straightforward(platform::HttpClient& http, const QStringList& urls, std::vector<QImage>& pages) {
    pages.resize(size_t(urls.size()));
    int width = 0, height = 0;
    for (qsizetype p = 0; p < urls.size(); ++p) {
        platform::DecodeJpeg(http.GetImage(urls[p]), pages[size_t(p)]);
        width = std::max(width, pages[size_t(p)].width());
        height += pages[size_t(p)].height();
    }
    QImage picture(width, height, QImage::Format_RGB888);
    picture.fill(Qt::white);
    int y = 0;
    for (const QImage& page : pages) {
        for (int row = 0; row < page.height(); ++row)
            std::memcpy(picture.scanLine(y + row), page.constScanLine(row), size_t(page.width()) * 3);
        y += page.height();
    }
    return picture;
}

struct Result {
    int dpi;
    QSize picture;
    double window, straightforward;
    bool identical;
};

Result Measure(int dpi, int runs) {
    demo::DemoOptions options;
    options.dpi = dpi;
    options.studentsPerClass = 1;
    options.pageCount = kPages;
    options.makeImagesAtStart = true; // the server only copies bytes while we measure
    demo::DemoServer server(options);
    QString error;
    if (!server.Start(&error)) qFatal("demo server: %s", qPrintable(error));

    platform::HttpClient http;
    platform::XmlDocument xml;
    TPublicFuctionObject ctx(http, xml);
    ctx.BaseUrl = server.BaseUrl();
    ctx.OperMac = QStringLiteral("00155D0A1B2C");
    if (!ctx.ValidateUser(QStringLiteral("marker"), QStringLiteral("1234"), QStringLiteral("P")) ||
        !ctx.GetParam(QStringLiteral("SX1702")) || !ctx.GetQuestion())
        qFatal("no paper from the demo server");
    if (ctx.PaperPageCount != kPages) qFatal("the sheet has %d pages", ctx.PaperPageCount);

    Result result{};
    result.dpi = dpi;
    QStringList urls;
    for (int n = 1; n <= kPages; ++n)
        urls.append(ctx.FullPaperImageUrl(n));
    platform::HttpClient referenceHttp;
    std::vector<QImage> pages;
    std::vector<double> times, straight;
    QImage shown, reference;
    // The window and the reference take turns, so a change in the machine's load falls on both.
    for (int run = 0; run < runs + 2; ++run) {
        QElapsedTimer clock;
        clock.start();
        {
            TFrmOriPaper window(ctx);
            PaintWatch watch(window.ViewImageEnVect->viewport());
            window.show();
            while (!watch.painted)
                QApplication::processEvents();
            if (run >= 2) times.push_back(double(clock.nsecsElapsed()) / 1e6); // two warm-up runs
            shown = window.ViewImageEnVect->Image();
        }
        clock.restart();
        reference = Straightforward(referenceHttp, urls, pages);
        if (run >= 2) straight.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    result.window = Median(times);
    result.picture = shown.size();
    result.straightforward = Median(straight);
    result.identical = reference == shown;
    return result;
}

} // namespace

int main(int argc, char** argv) {
    platform::UseFewMemoryArenas(); // as the program does
    // The offscreen platform with a screen of a marking desktop's size (its own default is 800 x 600).
    QTemporaryDir folder;
    QFile screens(folder.filePath(QStringLiteral("screens.json")));
    if (!screens.open(QIODevice::WriteOnly)) qFatal("cannot write the screen file");
    screens.write(QStringLiteral("{\"screens\": [{\"name\": \"bench\", \"x\": 0, \"y\": 0, \"width\": %1, "
                                 "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                      .arg(kScreen.width())
                      .arg(kScreen.height())
                      .toUtf8());
    screens.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Time from opening the full-paper window to its pages shown."));
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"),
                                        QStringLiteral("Measured openings per resolution."),
                                        QStringLiteral("n"), QStringLiteral("15"));
    const QCommandLineOption dpiOption(QStringLiteral("dpi"), QStringLiteral("Resolutions, comma separated."),
                                       QStringLiteral("list"), QStringLiteral("200,300"));
    parser.addOptions({runsOption, dpiOption});
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());

    std::printf(
        "full-paper window, %d-page sheet of demo question SX1702, %dx%d screen, median of %d openings\n",
        kPages, kScreen.width(), kScreen.height(), runs);
    std::printf("%4s %11s %10s %13s %15s %9s\n", "dpi", "picture", "window", "straight", "window/straight",
                "identical");
    std::fflush(stdout);
    bool allIdentical = true;
    for (const QString& item : parser.value(dpiOption).split(QLatin1Char(','))) {
        const Result r = Measure(item.toInt(), runs);
        allIdentical = allIdentical && r.identical;
        std::printf("%4d %5dx%-5d %6.1f ms %10.1f ms %15.2f %9s\n", r.dpi, r.picture.width(),
                    r.picture.height(), r.window, r.straightforward, r.window / r.straightforward,
                    r.identical ? "yes" : "NO");
        // For scripts/bench's summary: name, value, unit, target.
        std::printf("figure\tfull paper %d dpi: window\t%.1f\tms\t\n", r.dpi, r.window);
        std::printf("figure\tfull paper %d dpi: straightforward\t%.1f\tms\t\n", r.dpi, r.straightforward);
        std::printf("figure\tfull paper %d dpi: window / straightforward\t%.2f\t\t<= 1.1\n", r.dpi,
                    r.window / r.straightforward);
        std::fflush(stdout);
    }
    return allIdentical ? 0 : 1;
}
