// Start-up benchmark: the time from starting the `tallyra` program to its login dialog painted, against a
// bare Qt Widgets program that shows an empty dialog (tallyra-bare-dialog), started alternately in the same
// run. Both run on the offscreen platform with --exit-at-login, which makes them write a line when the dialog
// has painted and then end; the time is taken from the start of the process to that line.
//
//   tallyra-start-up-bench [--runs N] [--program PATH] [--reference PATH]
#include "bench/BenchSupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::Median;

// Milliseconds from the start of `program` to its probe line; negative when it never came.
double TimeToDialog(const QString& program, const QString& folder) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {QStringLiteral("--exit-at-login")});
    QByteArray out;
    double ms = -1;
    while (clock.elapsed() < 20000) {
        if (!process.waitForReadyRead(20000)) break;
        out += process.readAllStandardOutput();
        if (out.contains("login dialog:")) {
            ms = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Time from start to the login dialog shown."));
    parser.addHelpOption();
    const QString here = QCoreApplication::applicationDirPath();
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Starts of each program."),
                                        QStringLiteral("n"), QStringLiteral("11"));
    const QCommandLineOption programOption(QStringLiteral("program"), QStringLiteral("The program."),
                                           QStringLiteral("path"), here + QStringLiteral("/../app/tallyra"));
    const QCommandLineOption referenceOption(QStringLiteral("reference"), QStringLiteral("The bare program."),
                                             QStringLiteral("path"),
                                             here + QStringLiteral("/tallyra-bare-dialog"));
    parser.addOptions({runsOption, programOption, referenceOption});
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const QString program = QFileInfo(parser.value(programOption)).absoluteFilePath();
    const QString reference = QFileInfo(parser.value(referenceOption)).absoluteFilePath();

    QTemporaryDir folder; // where the programs run: nothing of theirs lands in the caller's folder
    std::vector<double> client, bare;
    // One warm-up start of each (the libraries come into the page cache), then alternate starts.
    TimeToDialog(program, folder.path());
    TimeToDialog(reference, folder.path());
    for (int run = 0; run < runs; ++run) {
        const double a = TimeToDialog(program, folder.path());
        const double b = TimeToDialog(reference, folder.path());
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "no dialog from %s\n", qPrintable(a < 0 ? program : reference));
            return 1;
        }
        client.push_back(a);
        bare.push_back(b);
    }
    const double c = Median(client), r = Median(bare);
    std::printf("start-up to login dialog shown (offscreen platform), median of %d starts\n", runs);
    std::printf("%10s %12s %13s %8s\n", "tallyra", "bare dialog", "tallyra/bare", "target");
    std::printf("%7.1f ms %9.1f ms %13.2f %8s\n", c, r, c / r, c <= 300 ? "<= 0.3 s" : "OVER 0.3 s");
    // For scripts/bench's summary: name, value, unit, target.
    std::printf("figure\tstart-up: tallyra to login dialog shown\t%.1f\tms\t<= 300 ms\n", c);
    std::printf("figure\tstart-up: bare Qt dialog\t%.1f\tms\t\n", r);
    std::printf("figure\tstart-up: tallyra / bare dialog\t%.2f\t\t\n", c / r);
    return 0;
}
