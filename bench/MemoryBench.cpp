// Memory benchmark: the resident memory of the marking workstation against the demo server for question
// SX1702 (three cuts on two pages), beside the raw pixel bytes of what it shows: the peak with the page
// views full, what one paper adds to the window as it was before any paper, and, after 200 loads of a paper
// in one run, how far the resident memory grew from load 20 (when the caches have filled) to load 200. The
// resident size after a load moves up and down by a few megabytes with what the allocator happens to hold
// on to, so each end is the highest of ten loads (11 - 20 and the last ten): a leak raises both ends'
// highs, a momentary spike raises only one sample.
// The figures are reported; the bound is printed beside the growth, not enforced. The demo server runs in
// this process on its own threads, with every page image made before the window opens.
//
//   tallyra-memory-bench [--loads N] [--dpi D]
#include "bench/BenchSupport.h"
#include "marking/UntMainWindow.h"
#include "platform/core/Http.h"
#include "platform/core/MemoryArenas.h"
#include "platform/core/Prompt.h"
#include "platform/core/XmlDocument.h"
#include "platform/ui/ImageView.h"
#include "server/UntPublic.h"
#include "tools/demo-server/DemoServer.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

using bench::PaintWatch;
using bench::ResetPeak;
using bench::StatusKb;

const QString kQuestion = QStringLiteral("SX1702");
constexpr int kSettledLoad = 20;       // growth is counted from here on
constexpr int kWindow = 10;            // loads whose highest resident size stands for each end
constexpr double kBoundKbPerLoad = 25; // the bound: 25 KB a load

double Mb(double kb) {
    return kb / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    platform::UseFewMemoryArenas(); // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::UseScratchUserFolders();
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Resident memory of the workstation over many loads."));
    parser.addHelpOption();
    const QCommandLineOption loadsOption(QStringLiteral("loads"), QStringLiteral("Papers loaded in the run."),
                                         QStringLiteral("n"), QStringLiteral("200"));
    const QCommandLineOption dpiOption(QStringLiteral("dpi"), QStringLiteral("Resolution of the pages."),
                                       QStringLiteral("dpi"), QStringLiteral("300"));
    const QCommandLineOption noHeadOption(QStringLiteral("no-head"),
                                          QStringLiteral("Print the figures only."));
    parser.addOptions({loadsOption, dpiOption, noHeadOption});
    parser.process(app);
    const int loads = std::max(kSettledLoad + kWindow, parser.value(loadsOption).toInt());
    const int dpi = parser.value(dpiOption).toInt();

    demo::DemoOptions options;
    options.dpi = dpi;
    options.studentsPerClass = 1;
    options.makeImagesAtStart = true; // the server's memory does not change while we measure
    demo::DemoServer server(options);
    QString error;
    if (!server.Start(&error)) qFatal("demo server: %s", qPrintable(error));

    QTemporaryDir folder;
    TFrmMainWindow::SetLocalFileFolder(folder.path());
    QFile config(folder.filePath(QStringLiteral("Config.InI")));
    if (!config.open(QIODevice::WriteOnly)) qFatal("cannot write Config.InI");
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

    long openKb = 0, peakKb = 0, afterFirstKb = 0, settledKb = 0, lastKb = 0;
    qint64 pageBytes = 0, pictureBytes = 0;
    {
        TFrmMainWindow window(ctx);
        window.resize(1280, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowExposed(&window)) qFatal("window not shown");
        for (int k = 0; k < 10; ++k)
            QApplication::processEvents();

        const auto load = [&] {
            server.ResetState(); // the same paper again: the pool never runs dry
            window.PaperLoaded = false;
            window.ActLoadPaper->setEnabled(true);
            PaintWatch watch(window.ViewImageEnVect->viewport());
            QTest::keyClick(&window, Qt::Key_F5);
            while (!watch.painted)
                QApplication::processEvents();
            if (!window.PaperLoaded) qFatal("no paper came");
        };
        openKb = StatusKb("VmRSS:");
        ResetPeak();
        load();
        afterFirstKb = StatusKb("VmRSS:");
        // The raw pixels: each page the cuts lie on decoded in full, and the composed picture.
        std::set<int> pages;
        for (const TCutRecord& cut : ctx.Cuts)
            pages.insert(cut.PageNo);
        const QSize page = server.Data().pageSize;
        pageBytes = qint64(pages.size()) * page.width() * page.height() * 3;
        pictureBytes = window.ViewImageEnVect->Image().sizeInBytes();
        for (int n = 2; n <= loads; ++n) {
            load();
            const long kb = StatusKb("VmRSS:");
            if (n > kSettledLoad - kWindow && n <= kSettledLoad) settledKb = std::max(settledKb, kb);
            if (n > loads - kWindow) lastKb = std::max(lastKb, kb);
        }
        peakKb = StatusKb("VmHWM:");
    }
    TFrmMainWindow::SetLocalFileFolder(QString());

    const double growthKb = double(lastKb - settledKb);
    const double boundKb = kBoundKbPerLoad * (loads - kSettledLoad);
    if (!parser.isSet(noHeadOption)) {
        std::printf("memory, demo question %s, %d loads in one run (MB; growth: the highest of loads %d - %d "
                    "to the highest of the last %d)\n",
                    qPrintable(kQuestion), loads, kSettledLoad - kWindow + 1, kSettledLoad, kWindow);
        std::printf("%4s %9s %11s %12s %9s %15s %13s %8s %9s %9s %8s %6s\n", "dpi", "pages raw",
                    "picture raw", "window open", "peak", "one paper adds", "held after 1", "11-20",
                    "last 10", "growth", "bound", "within");
    }
    std::printf("%4d %9.1f %11.1f %12.1f %9.1f %15.1f %13.1f %8.1f %9.1f %9.2f %8.2f %6s\n", dpi,
                pageBytes / 1048576.0, pictureBytes / 1048576.0, Mb(openKb), Mb(peakKb), Mb(peakKb - openKb),
                Mb(afterFirstKb - openKb), Mb(settledKb), Mb(lastKb), Mb(growthKb), Mb(boundKb),
                growthKb <= boundKb ? "yes" : "NO");
    // For scripts/bench's summary: name, value, unit, target.
    std::printf("figure\tmemory %d dpi: raw pixels of the pages\t%.1f\tMB\t\n", dpi, pageBytes / 1048576.0);
    std::printf("figure\tmemory %d dpi: raw pixels of the picture\t%.1f\tMB\t\n", dpi,
                pictureBytes / 1048576.0);
    std::printf("figure\tmemory %d dpi: peak with the page views full\t%.1f\tMB\t\n", dpi, Mb(peakKb));
    std::printf("figure\tmemory %d dpi: one paper adds (peak - window open)\t%.1f\tMB\t\n", dpi,
                Mb(peakKb - openKb));
    std::printf("figure\tmemory %d dpi: growth, loads %d-%d to the last %d\t%.2f\tMB\t<= %.2f MB\n", dpi,
                kSettledLoad - kWindow + 1, kSettledLoad, kWindow, Mb(growthKb), Mb(boundKb));
    return 0;
}
