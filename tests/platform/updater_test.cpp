#include "platform/Launcher.h"
#include "platform/Updater.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray ReadLog(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct UpdaterTest : ::testing::Test {
    QTemporaryDir scratch;
    QString log;
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        log = scratch.filePath("calls.txt");
        qputenv("TALVEX_FAKE_UPDATE_LOG", QFile::encodeName(log));
    }
    void TearDown() override { qunsetenv("TALVEX_FAKE_UPDATE_LOG"); }
};

TEST_F(UpdaterTest, CallsDoUpdateWithHandleAndAddress)
{
    const auto r = platform::CallDoUpdate(0x3A00007, "http://example.test/SiteBack/updateTxt/12.txt",
                                          QStringLiteral(TALVEX_FAKE_UPDATE_DIR));
    EXPECT_EQ(r, platform::UpdateCall::Called);
    EXPECT_EQ(ReadLog(log), QByteArray("60817415 http://example.test/SiteBack/updateTxt/12.txt\n"));
}

TEST_F(UpdaterTest, MissingOrForeignLibraryIsSkippedWithoutCall)
{
    // An empty folder, a library without DoUpdate, and a file that is no library at all.
    QTemporaryDir empty;
    QTemporaryDir junk;
    QFile bad(junk.filePath("Update.dll"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a library");
    bad.close();
    for (const QString& dir :
         {empty.path(), QStringLiteral(TALVEX_FAKE_UPDATE_WITHOUT_ENTRY_DIR), junk.path()}) {
        EXPECT_EQ(platform::CallDoUpdate(1, "x", dir), platform::UpdateCall::Missing) << dir.toStdString();
    }
    EXPECT_TRUE(ReadLog(log).isEmpty());
}

TEST_F(UpdaterTest, NeverFallsBackToTheLibrarySearchPath)
{
    // The real updater sits on LD_LIBRARY_PATH-style places only; the program's folder has none.
    QTemporaryDir empty;
    const QByteArray oldPath = qgetenv("LD_LIBRARY_PATH");
    qputenv("LD_LIBRARY_PATH", TALVEX_FAKE_UPDATE_DIR);
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(QStringLiteral(TALVEX_FAKE_UPDATE_DIR));
    const auto r = platform::CallDoUpdate(1, "x", empty.path());
    QDir::setCurrent(cwd);
    qputenv("LD_LIBRARY_PATH", oldPath);
    EXPECT_EQ(r, platform::UpdateCall::Missing);
    EXPECT_TRUE(ReadLog(log).isEmpty());
}

TEST(LauncherTest, RefusesNonWebSchemes)
{
    // Only http/https reach the desktop opener; these are refused before it is asked.
    for (const char* u : {"file:///etc/passwd", "javascript:alert(1)", "mailto:a@b.c", "", "smb://host/x"}) {
        EXPECT_FALSE(platform::OpenWebAddress(QUrl(QString::fromLatin1(u)))) << u;
    }
}

TEST(LauncherTest, StartsByAbsolutePathFromProgramFolder)
{
    EXPECT_EQ(platform::ProgramDir(), QCoreApplication::applicationDirPath());
    // No such program beside the test executable: nothing is found through PATH either.
    EXPECT_FALSE(platform::StartFromProgramDir(QStringLiteral("ls")));
}

} // namespace
