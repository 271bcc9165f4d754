// tallyra-demo-server: the stand-in marking server for the demo and the end-to-end tests.
#include "tools/demo-server/DemoServer.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    // The server draws its page images off screen; it needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created after the platform variable is set, because the platform plugin is chosen when the
    // application is constructed; a QGuiApplication rather than a core one is needed for the
    // page-image fonts.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tallyra-demo-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stand-in marking server on 127.0.0.1 with a demo data set."));
    parser.addHelpOption();
    // 0 accepts any free port, as the option text says.
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on (0: any free port)."),
                                  QStringLiteral("port"), QStringLiteral("8765"));
    const QCommandLineOption dpi(QStringLiteral("dpi"), QStringLiteral("Resolution of the page images."),
                                 QStringLiteral("dpi"), QStringLiteral("200"));
    const QCommandLineOption students(QStringLiteral("students"),
                                      QStringLiteral("Students in each class (1-50)."), QStringLiteral("n"),
                                      QStringLiteral("4"));
    const QCommandLineOption log(QStringLiteral("log"),
                                 QStringLiteral("Write every request line to this file."),
                                 QStringLiteral("file"));
    const QCommandLineOption store(QStringLiteral("store"),
                                   QStringLiteral("Keep submissions in this file (read back at start)."),
                                   QStringLiteral("file"));
    const QCommandLineOption fault(
        QStringLiteral("fault"),
        QStringLiteral("Inject a fault: PATH=500|status:NNN|empty|malformed|error|empty-id|delay:MS|"
                       "nodecl|wrong-encoding|drop|truncated-jpeg|corrupt-jpeg|huge-jpeg (repeatable)."),
        QStringLiteral("fault"));
    const QCommandLineOption eager(QStringLiteral("make-images-at-start"),
                                   QStringLiteral("Make every page image before serving."));
    parser.addOptions({port, dpi, students, log, store, fault, eager});
    // Exits on --help and on unknown options before any value is read.
    parser.process(app);

    bool okPort = false, okDpi = false, okStudents = false;
    demo::DemoOptions options;
    options.port = parser.value(port).toInt(&okPort);
    options.dpi = parser.value(dpi).toInt(&okDpi);
    options.studentsPerClass = parser.value(students).toInt(&okStudents);
    // Allowed ranges: port 0 to 65535, dpi 50 to 600, students 1 to 50; e.g. --dpi 700 or --port
    // abc exits with code 2 before the server is built.
    if (!okPort || options.port < 0 || options.port > 65535 || !okDpi || options.dpi < 50 ||
        options.dpi > 600 || !okStudents || options.studentsPerClass < 1 || options.studentsPerClass > 50) {
        std::fprintf(stderr, "tallyra-demo-server: bad --port, --dpi or --students value\n");
        return 2;
    }
    options.logFile = parser.value(log);
    options.storeFile = parser.value(store);
    // Every --fault given is kept, in command-line order.
    options.faults = parser.values(fault);
    options.makeImagesAtStart = parser.isSet(eager);

    demo::DemoServer server(options);
    QString error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "tallyra-demo-server: %s\n", qPrintable(error));
        // Exit code 1 tells a failed start apart from bad arguments (2).
        return 1;
    }
    std::printf("Tallyra demo server listening on %s\n", qPrintable(server.BaseUrl()));
    // Flushed so a process reading a piped stdout sees the listening line at once.
    std::fflush(stdout);
    // Blocks until the server stops, then exits with 0.
    server.Wait();
    return 0;
}
