// Types 10,000 digits into the amount field through real key events and prints the median time
// from the key event to the capitals field showing the new text.
#include "app/TalvexApplication.h"
#include "app/uFrmMain.h"
#include "controls/ButtonEdit.h"
#include "controls/EditEx.h"
#include "platform/GdiPlus.h"
#include "winapi/RegistryFile.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

static void InitResources() { Q_INIT_RESOURCE(talvex); }

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    gdiplus::TvqImagingUnits imaging;
    TalvexApplication app(argc, argv);
    InitResources();

    TfrmMain w;
    w.setProperty("webPanesStarted", true); // no browser engine in a keystroke figure
    w.show();
    w.updateTimer()->stop();
    QApplication::processEvents();

    auto* amount = w.findChild<TEditEx*>(QStringLiteral("edtXXJE"));
    const auto* capitals = w.findChild<TButtonEdit*>(QStringLiteral("edtDXJE"));
    amount->ValueSetting().SetFloatValue(12345678.0L);
    amount->setFocus();
    // The caret right after the decimal point: each digit typed there changes the cents.
    const int point = amount->Text().indexOf(QLatin1Char('.'));
    amount->setCursorPosition(point + 1);

    const int keys = 10000;
    std::vector<double> us;
    us.reserve(keys);
    int changed = 0;
    for (int i = 0; i < keys; ++i) {
        const char digit = char('1' + i % 9);
        const QString before = capitals->Text();
        const auto t0 = std::chrono::steady_clock::now();
        QTest::keyClick(amount, digit);
        const auto t1 = std::chrono::steady_clock::now();
        changed += capitals->Text() != before;
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(us.begin(), us.end());
    std::printf("keystroke to capitals, %d keys (%d changed the capitals)\n", keys, changed);
    std::printf("  median %.1f us   p90 %.1f us   max %.1f us   (target median <= 100 us)\n",
                us[us.size() / 2], us[us.size() * 9 / 10], us.back());
    return 0;
}
