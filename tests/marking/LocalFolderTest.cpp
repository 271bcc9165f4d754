// Where "Config.InI" and "Comment.TXT" live: beside the program when its folder holds a "Config.InI" or can
// be written (a copy on a USB stick or a shared folder), otherwise in the user's settings folder. Either way
// what one run writes the next run reads. The user's settings folder is XDG_CONFIG_HOME/tallyra, pointed at a
// temporary folder here. Tests may run as root, where file modes stop nothing: a program folder under a
// plain file, or a directory in a file's place, cannot be written by anyone.
#include "marking/LocalFolder.h"
#include "app/StartUp.h"
#include "marking/UntViewPaperConfig.h"
#include "platform/core/Gbk.h"
#include "tests/marking/MarksFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

using tallyra::test::MarkingWindowTest;

namespace {

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QString& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

} // namespace

class LocalFolder : public MarkingWindowTest {
protected:
    void SetUp() override {
        MarkingWindowTest::SetUp();
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir().mkpath(writableProgram));
        QFile plain(dir.filePath(QStringLiteral("plain-file")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write("x");
    }

    QString UserFolder() const { return home.filePath(QStringLiteral("config/tallyra")); }
    void LogIn() {
        ASSERT_TRUE(
            context.ValidateUser(QStringLiteral("marker"), QStringLiteral("1234"), QStringLiteral("P")));
    }
    // The folder the program in `program` would use at its start.
    static void StartProgramIn(const QString& program) {
        TFrmMainWindow::SetLocalFileFolder(marking::LocalFileFolderFor(program));
    }

    QTemporaryDir home;
    ScopedEnv configHome{"XDG_CONFIG_HOME", home.filePath(QStringLiteral("config"))};
    ScopedEnv dataHome{"XDG_DATA_HOME", home.filePath(QStringLiteral("data"))};
    const QString writableProgram = dir.filePath(QStringLiteral("program"));
    // A folder inside a plain file: nobody can write there, and it holds nothing.
    const QString unwritableProgram = dir.filePath(QStringLiteral("plain-file/program"));
};

TEST_F(LocalFolder, BesideTheProgramWhenItsFolderHoldsConfigInIOrCanBeWrittenElseTheUsersFolder) {
    struct Case {
        const char* name;
        std::function<QString()> program; // makes the program folder, returns it
        bool besideTheProgram;
    };
    const auto folderWith = [this](const char* name, bool configAsDirectory) {
        const QString folder = dir.filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        const QString config = QDir(folder).filePath(QStringLiteral("Config.InI"));
        if (configAsDirectory) {
            QDir().mkpath(config);
        } else {
            QFile file(config);
            if (file.open(QIODevice::WriteOnly)) file.write("[ViewPaper]\r\n");
        }
        return folder;
    };
    std::vector<Case> cases = {
        {"holding a Config.InI", [&] { return folderWith("holds", false); }, true},
        {"holding a Config.InI that cannot be written", [&] { return folderWith("holds-unwritable", true); },
         true},
        {"a folder that can be written", [this] { return writableProgram; }, true},
        {"a folder that cannot be written", [this] { return unwritableProgram; }, false},
    };
    if (!QFileInfo::exists(QDir(marking::InstalledProgramFolder()).filePath(QStringLiteral("Config.InI"))))
        cases.push_back({"the folder the program is installed to",
                         [] { return marking::InstalledProgramFolder(); }, false});
    if (geteuid() != 0) {
        cases.push_back({"a read-only folder",
                         [this] {
                             const QString folder = dir.filePath(QStringLiteral("read-only"));
                             QDir().mkpath(folder);
                             QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
                             return folder;
                         },
                         false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(UserFolder()).removeRecursively();
        const QString program = c.program();
        const QString chosen = marking::LocalFileFolderFor(program);
        EXPECT_EQ(chosen, c.besideTheProgram ? program : UserFolder());
        // The user's folder is made when it is chosen, and only then.
        EXPECT_EQ(QFileInfo(UserFolder()).isDir(), !c.besideTheProgram);
    }
    QFile::setPermissions(dir.filePath(QStringLiteral("read-only")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Settings chosen in the dialog and a new phrase, written in one run and read in the next, in the folder
// the program chose and nowhere else, in GBK.
TEST_F(LocalFolder, SettingsAndPhrasesOfOneRunAreReadInTheNext) {
    const QString phrase = QStringLiteral("步骤不全，扣分");
    for (const bool canWrite : {true, false}) {
        SCOPED_TRACE(canWrite ? "beside the program" : "in the user's folder");
        const QString program = canWrite ? writableProgram : unwritableProgram;
        const QString expected = canWrite ? program : UserFolder();
        const QString other = canWrite ? UserFolder() : program;
        // Each run logs in anew: the window forgets the permissions when it closes.
        LogIn();
        ASSERT_GE(context.Permissions.size(), 2);
        const QString chosen = context.Permissions.back().PermissionId;
        prompt.calls.clear();

        StartProgramIn(program);
        {
            context.PermissionId = chosen;
            context.ParamPermissionId = chosen;
            context.AutoLoadPaper = true;
            TFrmViewPaperConfig d(context);
            d.show();
            QTest::mouseClick(d.CheckBoxAutoLoadPaper, Qt::LeftButton);
            ASSERT_FALSE(d.CheckBoxAutoLoadPaper->isChecked());
            d.close();
            TFrmMainWindow w(context);
            w.ComboBoxText->setEditText(phrase);
            w.ActPutText->trigger();
        }
        EXPECT_TRUE(prompt.calls.isEmpty());
        EXPECT_EQ(ReadBytes(QDir(expected).filePath(QStringLiteral("Comment.TXT"))),
                  platform::ToGbk(phrase) + "\r\n");
        EXPECT_TRUE(QFileInfo::exists(QDir(expected).filePath(QStringLiteral("Config.InI"))));
        EXPECT_FALSE(QFileInfo::exists(QDir(other).filePath(QStringLiteral("Config.InI"))));

        // The next run.
        context.PermissionId.clear();
        context.AutoLoadPaper = true;
        LogIn();
        StartProgramIn(program);
        EXPECT_EQ(TFrmMainWindow::LocalFileFolder(), expected);
        TFrmMainWindow w(context);
        EXPECT_EQ(context.PermissionId, chosen);
        EXPECT_FALSE(context.AutoLoadPaper);
        ASSERT_EQ(w.ComboBoxText->count(), 1);
        EXPECT_EQ(w.ComboBoxText->itemText(0), phrase);
    }
}

// A "Config.InI" that is there but cannot be written, beside the program or in the user's folder: the
// settings dialog names that file, closes, and the choice holds for this run.
TEST_F(LocalFolder, AConfigInIThatCannotBeWrittenIsToldAndTheChoiceHoldsForTheRun) {
    LogIn();
    ASSERT_FALSE(context.Permissions.isEmpty());
    for (const bool besideTheProgram : {true, false}) {
        SCOPED_TRACE(besideTheProgram ? "beside the program" : "in the user's folder");
        const QString program = besideTheProgram ? writableProgram : unwritableProgram;
        const QString folder = besideTheProgram ? program : UserFolder();
        const QString config = QDir(folder).filePath(QStringLiteral("Config.InI"));
        ASSERT_TRUE(QDir().mkpath(config)); // a directory in the file's place
        StartProgramIn(program);
        ASSERT_EQ(TFrmMainWindow::LocalFileFolder(), folder);

        prompt.calls.clear();
        const QString chosen = context.Permissions[0].PermissionId;
        context.PermissionId = chosen;
        context.ParamPermissionId = chosen;
        TFrmViewPaperConfig d(context);
        d.show();
        d.close();
        EXPECT_FALSE(d.isVisible());
        ASSERT_EQ(prompt.calls.size(), 1);
        EXPECT_EQ(prompt.calls[0].text, QStringLiteral("无法写入配置文件 ") + config);
        EXPECT_EQ(context.PermissionId, chosen);
    }
}

// The names the program sets at start give its own folders under the user's, and opening the workstation
// does not rename it: the folders stay where they were for the whole run.
TEST_F(LocalFolder, TheProgramsNamesGiveTallyraFoldersForTheWholeRun) {
    const QString testName = QCoreApplication::applicationName();
    app::SetProgramNames();
    const QString config = home.filePath(QStringLiteral("config/tallyra"));
    const QString data = home.filePath(QStringLiteral("data/tallyra"));
    EXPECT_EQ(marking::UserSettingsFolder(), config);
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation), config);
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), data);
    {
        TFrmMainWindow w(context);
        EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation), config);
        EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), data);
    }
    QCoreApplication::setApplicationName(testName);
}
