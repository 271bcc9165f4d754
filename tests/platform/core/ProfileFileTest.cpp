/*
 * Exercises ProfileFile, a reader and writer of INI-style files, against files in temporary
 * directories. The tests cover defaults for missing files and keys, case-insensitive section and
 * key lookup, GBK values with CRLF line ends on write, and integer parsing. They also cover quiet
 * failure on an unwritable path and the keeping of lines a write does not touch. readAll and
 * writeAll bypass ProfileFile, so tests can plant raw bytes and compare exact file contents.
 */
#include "platform/core/ProfileFile.h"

#include "platform/core/Gbk.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::ProfileFile;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A missing or unreadable file reads as empty, so a comparison fails instead of the test
    // stopping.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A fatal assertion in a void helper only leaves the helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(ProfileFile, MissingFileGivesDefaultsAndFirstWriteCreatesIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Config.InI");
    ProfileFile ini(path);
    EXPECT_EQ(ini.ReadString("ViewPaper", "Vidio", QStringLiteral("适应大小")), QStringLiteral("适应大小"));
    EXPECT_EQ(ini.ReadInteger("ViewPaper", "X", 7), 7);
    EXPECT_TRUE(ini.ReadBool("ViewPaper", "PanelLeft", true));
    // Reading never creates the file; only the first write does.
    EXPECT_FALSE(QFile::exists(path));

    ASSERT_TRUE(ini.WriteString("ViewPaper", "Vidio", QStringLiteral("适应大小")));
    ASSERT_TRUE(ini.WriteBool("ViewPaper", "PanelLeft", false));
    ASSERT_TRUE(ini.WriteInteger("ViewPaper", "Zoom", -120));
    // Lines end in CRLF, values are stored as GBK bytes, and keys appear in the order they were
    // first written.
    EXPECT_EQ(readAll(path), QByteArray("[ViewPaper]\r\nVidio=") +
                                 platform::ToGbk(QStringLiteral("适应大小")) +
                                 "\r\nPanelLeft=0\r\nZoom=-120\r\n");
    EXPECT_EQ(ini.ReadString("viewpaper", "VIDIO", "x"), QStringLiteral("适应大小"));
    EXPECT_FALSE(ini.ReadBool("ViewPaper", "PanelLeft", true));
    EXPECT_EQ(ini.ReadInteger("ViewPaper", "Zoom", 0), -120);

    ASSERT_TRUE(ini.WriteBool("VIEWPAPER", "panelleft", true)); // replaces, case-insensitively
    EXPECT_TRUE(ini.ReadBool("ViewPaper", "PanelLeft", false));
    // The count shows the case-insensitive write replaced PanelLeft in place instead of adding a
    // second key.
    EXPECT_EQ(readAll(path).count("anel"), 1);
}

TEST(ProfileFile, ReadsWhatAnotherWindowOrEditorWrote) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Config.InI");
    ProfileFile ini(path);
    // This write comes before the file is overwritten below, so the reads that follow show
    // ProfileFile rereads the file instead of keeping what it last wrote.
    ini.WriteString("ViewPaper", "PermissionId", "000000000");
    writeAll(path,
             "; comment\n[Other]\nPermissionId=wrong\n\n[ ViewPaper ]\n  PermissionId =  Q7X1  \n"
             "AutoLoadPaper=abc\nViewQuestionName=2\nPanelLeft=\nQuoted=\" a b \"\n[ViewPaper]\nLate=1\n");
    // Blanks around section names, keys and values are trimmed, and the same key under [Other] is
    // not taken.
    EXPECT_EQ(ini.ReadString("ViewPaper", "PermissionId", ""), QStringLiteral("Q7X1"));
    EXPECT_TRUE(ini.ReadBool("ViewPaper", "AutoLoadPaper", true)); // not an integer: default
    EXPECT_FALSE(ini.ReadBool("ViewPaper", "AutoLoadPaper", false));
    EXPECT_TRUE(ini.ReadBool("ViewPaper", "ViewQuestionName", false));   // any non-zero is true
    EXPECT_TRUE(ini.ReadBool("ViewPaper", "PanelLeft", true));           // empty: default
    EXPECT_EQ(ini.ReadString("ViewPaper", "PanelLeft", "d"), QString()); // present but empty
    // Surrounding quotes are removed but the blanks inside them are kept.
    EXPECT_EQ(ini.ReadString("ViewPaper", "Quoted", ""), QStringLiteral(" a b "));
    EXPECT_EQ(ini.ReadString("ViewPaper", "Late", "first section only"),
              QStringLiteral("first section only"));

    // A write keeps every other line and adds the key to the end of its section.
    ASSERT_TRUE(ini.WriteString("ViewPaper", "Vidio", "150"));
    ASSERT_TRUE(ini.WriteString("New", "K", "v"));
    const QByteArray after = readAll(path);
    // LF line ends written by another program come back as CRLF, while the comment, the blank line
    // and the spaced header are kept.
    EXPECT_TRUE(after.startsWith("; comment\r\n[Other]\r\nPermissionId=wrong\r\n\r\n[ ViewPaper ]\r\n"));
    // Vidio goes after the last key of the first ViewPaper section, before the repeated header,
    // and a new section is appended at the end.
    EXPECT_TRUE(after.contains("Quoted=\" a b \"\r\nVidio=150\r\n[ViewPaper]\r\nLate=1\r\n[New]\r\nK=v\r\n"));
    EXPECT_EQ(ini.ReadInteger("ViewPaper", "Vidio", 100), 150);
    EXPECT_EQ(ini.ReadString("Other", "PermissionId", ""), QStringLiteral("wrong"));
}

// Characters of GBK's user-defined areas (made for rare names) keep their bytes through a read and a write.
TEST(ProfileFile, UserDefinedCharactersKeepTheirBytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Config.InI");
    const QByteArray nameLine("Name=\xD5\xC5\xAA\xA1\xFE\xFE\xA1\x40\r\n");
    writeAll(path, "[ViewPaper]\r\n" + nameLine);
    ProfileFile ini(path);
    // The user-defined codes in Name read back as private-use characters next to the ordinary
    // Chinese one.
    EXPECT_EQ(ini.ReadString("ViewPaper", "Name", ""), QStringLiteral("张\uE000\uE4C5\uE4C6"));
    ASSERT_TRUE(ini.WriteString("ViewPaper", "Vidio", QStringLiteral("\uE765")));
    EXPECT_EQ(readAll(path), "[ViewPaper]\r\n" + nameLine + "Vidio=\xA7\xA0\r\n");
    EXPECT_EQ(ini.ReadString("ViewPaper", "Vidio", ""), QStringLiteral("\uE765"));
}

TEST(ProfileFile, IntegerReadingTable) {
    QTemporaryDir dir;
    ProfileFile ini(dir.filePath("a.ini"));
    const struct {
        const char* stored;
        int expected;
    } cases[] = {{"12", 12},  {" -3 ", -3},        {"+4", 4},     {"0x1F", 31},
                 {"$10", 16}, {"1.5", 99},         {"12abc", 99}, {"", 99},
                 {"--1", 99}, {"99999999999", 99}, {"-0", 0},     {"2147483647", 2147483647}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The same key is overwritten each round, so every read sees only the current case.
        ini.WriteString("S", "K", c.stored);
        EXPECT_EQ(ini.ReadInteger("S", "K", 99), c.expected);
    }
}

TEST(ProfileFile, UnwritablePathFailsQuietly) {
    ProfileFile ini("/nonexistent-dir/Config.InI");
    // Failure shows only in the return value, and a later read falls back to the default.
    EXPECT_FALSE(ini.WriteBool("ViewPaper", "PanelLeft", true));
    EXPECT_TRUE(ini.ReadBool("ViewPaper", "PanelLeft", true));
}

// A line holding bytes that are no GBK (a cut character, text saved in another encoding) keeps them when
// another key is written, and so reads as before.
TEST(ProfileFile, WriteKeepsTheBytesOfOtherLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Config.InI");
    // These lines hold bytes that are not valid GBK, and the last one ends in a bare LF.
    const QByteArray kept("AutoLoadPaper =\xC5\xC8\xFD\r\nUserId=\xE5\xBC\xA0\xE4\xB8\x89\n");
    writeAll(path, "[ViewPaper]\r\nVidio=120\r\n" + kept);
    ProfileFile ini(path);
    const QString before = ini.ReadString("ViewPaper", "UserId", "");
    ASSERT_TRUE(ini.WriteString("ViewPaper", "Vidio", "150"));
    EXPECT_EQ(
        readAll(path),
        "[ViewPaper]\r\nVidio=150\r\nAutoLoadPaper =\xC5\xC8\xFD\r\nUserId=\xE5\xBC\xA0\xE4\xB8\x89\r\n");
    EXPECT_EQ(ini.ReadString("ViewPaper", "UserId", ""), before);
    EXPECT_EQ(ini.ReadInteger("ViewPaper", "Vidio", 0), 150);
}
