#pragma once
// A real main window for page tests: a private config folder (so the registry hive is a fresh
// file), the rates at their defaults, message boxes answered by the test, no web panes and no
// update check.
#include "app/Rates.h"
#include "app/pages/Page.h"
#include "app/uFrmMain.h"
#include "controls/ButtonEdit.h"
#include "platform/GdiPlus.h"
#include "controls/EditEx.h"
#include "controls/ImgButton.h"
#include "core/CalcParams.h"
#include "platform/Skin.h"
#include "winapi/ParamsStore.h"
#include "winapi/Registry.h"
#include "winapi/RegistryFile.h"
#include "platform/Dialogs.h"
#include "platform/PageControl.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

// The program's pictures live in the app library's resources.
inline void InitPagesTestResources() { Q_INIT_RESOURCE(talvex); }

namespace pagetest {

inline QString S(const char* utf8) { return QString::fromUtf8(utf8); }

#ifdef _WIN32
// Clears HKEY_CURRENT_USER\Software\Talvex where it may be thrown away; false elsewhere.
bool ClearScratchRegistry();
#endif

// A scratch folder for the user's data. On Windows the temporary folder is inside the user's own,
// which the ledger window shows as ~: these are made at the drive's root, where it shows the whole path.
class DataDir : public QTemporaryDir {
public:
#ifdef _WIN32
    DataDir() : QTemporaryDir(QDir::rootPath() + QStringLiteral("talvex-test-XXXXXX")) {}
#endif
};

class PagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FConfig.isValid());
#ifdef _WIN32
        if (!ClearScratchRegistry())
            GTEST_SKIP()
                << "would replace the user's own rates in the registry (TALVEX_SCRATCH_REGISTRY unset)";
#endif
        InitPagesTestResources();
        FOldConfig = qgetenv(testenv::kConfigHome);
        qputenv(testenv::kConfigHome, FConfig.path().toLocal8Bit());
        platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
            Boxes.push_back(r);
            if (r.buttons == platform::MsgButtons::YesNo) {
                platform::MsgResult answer = platform::MsgResult::No;
                if (!Answers.empty()) {
                    answer = Answers.front();
                    Answers.pop_front();
                }
                return answer;
            }
            return platform::MsgResult::Ok;
        });
        platform::SetBeepHandler([] {});
    }

    void TearDown() override
    {
        Frm.reset();
        SetUserRegistryFactory({});
        platform::SetMessageBoxHandler({});
        platform::SetBeepHandler({});
        if (FOldConfig.isNull())
            qunsetenv(testenv::kConfigHome);
        else
            qputenv(testenv::kConfigHome, FOldConfig);
    }

    QString HivePath() const { return FConfig.filePath(QStringLiteral("Talvex/registry.reg")); }

    // Puts a hive file in place before the window loads it; `lines` follow the key's header.
    void WriteHive(const QString& lines)
    {
        QDir().mkpath(FConfig.filePath(QStringLiteral("Talvex")));
        QFile file(HivePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Talvex]\n");
        file.write(lines.toUtf8());
    }

    // Creates and shows the window, which runs its start-up steps (and loads the rates).
    void StartWindow()
    {
        Frm = std::make_unique<TfrmMain>();
        // No browser engine in these tests: the panes count as started already.
        Frm->setProperty("webPanesStarted", true);
        Frm->show();
        Frm->updateTimer()->stop();
        QApplication::processEvents();
    }

    // A control of the window by its object name. Pages are built when first shown; one not shown
    // yet is built for the look-up, as if it had been there from the start.
    template <class T = QWidget> T* Find(const char* name) const
    {
        const QString objectName = QString::fromLatin1(name);
        T* found = Frm->findChild<T*>(objectName);
        if (!found) {
            BuildAllPages();
            found = Frm->findChild<T*>(objectName);
        }
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Builds every page not shown yet, as if it had been there from the start.
    void BuildAllPages() const
    {
        for (int i = 0; i < Frm->pageCount(); ++i)
            Frm->page(i);
    }

    // Starts the window and opens a page by its navigation button.
    void OpenPage(const char* button, const char* page)
    {
        StartWindow();
        Click(Find(button));
        ASSERT_EQ(Find<platform::TPageControl>("pgMain")->currentWidget(), Find(page));
    }

    // The rates the window computes with.
    const TCalcParams& Rates() const { return Frm->rates().values(); }

    void Click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }

    // Enters a number the way a paste does: the whole text is replaced, the edit stays unmarked.
    static void Paste(TCustomEditEx* edit, const QString& value)
    {
        QString plain = value;
        plain.remove(QLatin1Char(','));
        QApplication::clipboard()->setText(plain);
        edit->PasteRequest();
    }

    // The stored bytes of a value of HKEY_CURRENT_USER\Software\Talvex, if any.
    static std::optional<std::vector<std::uint8_t>> Stored(const char* name)
    {
        const auto registry = OpenUserRegistry();
        RegKeyHolder key(*registry, registry->OpenKey(kRegCurrentUser, "Software\\Talvex"));
        if (!key)
            return std::nullopt;
        RegistryValue value;
        if (!registry->ReadValue(key.get(), name, value))
            return std::nullopt;
        return value.data;
    }

    static bool KeyExists()
    {
        const auto registry = OpenUserRegistry();
        RegKeyHolder key(*registry, registry->OpenKey(kRegCurrentUser, "Software\\Talvex"));
        return static_cast<bool>(key);
    }

    int Questions() const
    {
        int n = 0;
        for (const auto& b : Boxes)
            n += b.buttons == platform::MsgButtons::YesNo;
        return n;
    }

    std::unique_ptr<TfrmMain> Frm;
    std::vector<platform::MessageBoxRequest> Boxes;
    std::deque<platform::MsgResult> Answers;

private:
    gdiplus::TvqImagingUnits FImaging; // the "png" picture class, as at program start
    QTemporaryDir FConfig;
    QByteArray FOldConfig;
};

} // namespace pagetest
