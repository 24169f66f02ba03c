// Types 10,000 keys into a formatted amount field through real key events and prints the
// median and other percentiles of the time from the key to the end of its changed() signal.
#include "controls/EditEx.h"
#include "core/CalcField.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::SetBeepHandler([] {});

    // The amount field of the first page.
    TEditEx edit;
    edit.setGeometry(80, 14, 296, 24);
    TValueSetting& v = edit.ValueSetting();
    v.SetValueType(TValueType::vtFloat);
    v.SetLook(kAmountField);
    edit.SetAlignment(taRightJustify);
    edit.SetText(QStringLiteral("0.00"));
    edit.show();
    edit.setCursorPosition(0);

    using Clock = std::chrono::steady_clock;
    Clock::time_point changed;
    int changes = 0;
    QObject::connect(&edit, &TEditEx::changed, [&] {
        changed = Clock::now();
        ++changes;
    });

    // Eight digits in front of the decimal point, then eight Backspaces: every key changes
    // the text, and the number grows to 12,345,678.00 and back.
    constexpr int kKeys = 10000;
    std::vector<double> micros;
    micros.reserve(kKeys);
    const char digits[] = "12345678";
    for (int i = 0; i < kKeys; ++i) {
        const int phase = i % 16;
        const int before = changes;
        const Clock::time_point start = Clock::now();
        if (phase < 8)
            QTest::keyClick(&edit, digits[phase]);
        else
            QTest::keyClick(&edit, Qt::Key_Backspace);
        if (changes != before + 1) {
            std::fprintf(stderr, "key %d raised %d change events (text %s)\n", i, changes - before,
                         qPrintable(edit.text()));
            return 1;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(changed - start).count());
        if (i % 64 == 63)
            QCoreApplication::processEvents(); // let the repaints happen, as a user's would
    }

    std::sort(micros.begin(), micros.end());
    auto pct = [&](double p) { return micros[size_t(p * (micros.size() - 1))]; };
    std::printf("formatted edit, %d keys through QTest::keyClick until changed() ran:\n", kKeys);
    std::printf("  median %.1f us, p90 %.1f us, p99 %.1f us, max %.1f us per key\n", pct(0.5), pct(0.9),
                pct(0.99), micros.back());
    return 0;
}
