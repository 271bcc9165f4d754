// A local settings file ("Config.InI") with any bytes in it. The first input byte picks a key to write, the
// rest is the file. Reading never fails; after a write the key reads back as written and every other key
// keeps the value it read before.
#include "FuzzSupport.h"
#include "platform/core/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct Key {
    QString section, key;
};
const Key kKeys[] = {
    {QStringLiteral("ViewPaper"), QStringLiteral("Vidio")},
    {QStringLiteral("ViewPaper"), QStringLiteral("PanelLeft")},
    {QStringLiteral("ViewPaper"), QStringLiteral("AutoLoadPaper")},
    {QStringLiteral("Login"), QStringLiteral("UserId")},
    {QStringLiteral("Login"), QStringLiteral("Server")},
    {QStringLiteral("viewpaper"), QStringLiteral("vidio")},
};

// In memory where the system has it: every run writes the file, and a saved file is synced to disk.
QString FilePath() {
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/tallyra-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/tallyra-fuzz-XXXXXX"));
    return dir.filePath(QStringLiteral("Config.InI"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (size == 0) return 0;
    const QString path = FilePath();
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(fuzz::Bytes(data + 1, size - 1));
    }
    platform::ProfileFile profile(path);
    QStringList before;
    for (const Key& k : kKeys) {
        before.append(profile.ReadString(k.section, k.key, QStringLiteral("<none>")));
        (void)profile.ReadInteger(k.section, k.key, -7);
        (void)profile.ReadBool(k.section, k.key, false);
    }

    const size_t chosen = data[0] % std::size(kKeys);
    const QString written = QStringLiteral("写入 %1").arg(data[0]);
    FUZZ_CHECK(profile.WriteString(kKeys[chosen].section, kKeys[chosen].key, written));
    for (size_t i = 0; i < std::size(kKeys); ++i) {
        const QString now = profile.ReadString(kKeys[i].section, kKeys[i].key, QStringLiteral("<none>"));
        // Sections and keys match case-insensitively: the last key names the same as the first.
        const bool same = kKeys[i].section.compare(kKeys[chosen].section, Qt::CaseInsensitive) == 0 &&
                          kKeys[i].key.compare(kKeys[chosen].key, Qt::CaseInsensitive) == 0;
        if (same)
            FUZZ_CHECK(now == written);
        else
            FUZZ_CHECK(now == before[static_cast<qsizetype>(i)]);
    }
    return 0;
}
