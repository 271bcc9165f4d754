// A paper's marking history as the server sends it: the AllTurnInfo text (with "$" already turned into
// "&") and each turn's stored marks string, read by the workstation's rules and by the commentary viewer's.
// Every record either gives coordinates within the stored range or stops the reading with
// std::runtime_error; nothing else may escape.
#include "FuzzSupport.h"
#include "server/TurnRecords.h"

#include <stdexcept>

namespace {

void CheckMark(const TStoredMark& m) {
    for (const int v : {m.Left, m.Top, m.Width, m.Height})
        FUZZ_CHECK(v >= -kFarthestStoredCoordinate && v <= kFarthestStoredCoordinate);
    FUZZ_CHECK(m.Type == QLatin1String("0") || m.Type == QLatin1String("1") || m.Type == QLatin1String("2") ||
               m.Type == QLatin1String("3") || m.Type == QLatin1String("4"));
}

void ReadMarks(const QString& tag) {
    int workstation = 0, viewer = 0;
    bool workstationStopped = false, viewerStopped = false;
    try {
        ReadWorkstationMarks(tag, [&](const TStoredMark& m) {
            CheckMark(m);
            ++workstation;
        });
    } catch (const std::runtime_error&) {
        workstationStopped = true;
    }
    try {
        ReadViewerMarks(tag, [&](const TStoredMark& m) {
            CheckMark(m);
            ++viewer;
        });
    } catch (const std::runtime_error&) {
        viewerStopped = true;
    }
    // The viewer takes every record the workstation takes (it allows more fields), so when neither
    // stopped it drew at least as many.
    if (!workstationStopped && !viewerStopped) FUZZ_CHECK(viewer >= workstation);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const QString text = QString::fromUtf8(fuzz::Bytes(data, size));
    const QList<TTurnEntry> entries = ReadTurnEntries(text);
    for (const TTurnEntry& entry : entries) {
        if (!entry.Complete) {
            FUZZ_CHECK(entry.First.isEmpty() && entry.Second.isEmpty() && entry.Tag.isEmpty());
            continue;
        }
        FUZZ_CHECK(!entry.First.isEmpty() && !entry.Second.isEmpty() && !entry.Tag.isEmpty());
        ReadMarks(entry.Tag);
    }
    // The whole text as one Tag, as a call-back answer's Tag field arrives.
    ReadMarks(text);
    return 0;
}
