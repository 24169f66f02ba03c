#pragma once
// A shown TEditEx in a window, with the beep and changed() counted, and key helpers.
#include "controls/EditEx.h"
#include "platform/Dialogs.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

struct FloatSettings {
    bool thousands = true;
    int integerLength = 14;
    int decimals = 2;
    bool autoCut = false;
    bool minus = true;
    bool hideZero = false;
};

template <class Edit> class EditHarness {
public:
    EditHarness()
    {
        platform::SetBeepHandler([this] { ++beeps; });
        window = std::make_unique<QWidget>();
        window->resize(420, 80);
        edit = new Edit(window.get());
        edit->setGeometry(80, 14, 296, 24);
        QObject::connect(edit, &TCustomEditEx::changed, [this] { ++changes; });
        window->show();
    }
    ~EditHarness() { platform::SetBeepHandler({}); }

    // Configures a vtFloat field the way the forms do: value setting first, text last.
    void MakeFloat(const FloatSettings& s, const QString& text, int caret)
    {
        TValueSetting& v = edit->ValueSetting();
        v.SetValueType(TValueType::vtFloat);
        v.SetShowThousands(s.thousands);
        v.SetAutoCutDecimal(s.autoCut);
        v.SetAppectMinus(s.minus);
        v.SetDecimalPlaces(std::uint8_t(s.decimals));
        v.SetIntegerLength(std::uint8_t(s.integerLength));
        v.SetHideZeroValue(s.hideZero);
        edit->SetText(text);
        edit->setCursorPosition(caret);
        Reset();
    }

    void Reset()
    {
        beeps = 0;
        changes = 0;
    }

    // One key: '\b' Backspace, '\x7f' Delete, '\r' Enter, '<' Home, '>' End,
    // 'A' Ctrl+A, 'C' Ctrl+C, 'V' Ctrl+V, 'X' Ctrl+X, 'Z' Ctrl+Z; anything else is typed.
    void Key(char k)
    {
        switch (k) {
        case '\b':
            QTest::keyClick(edit, Qt::Key_Backspace);
            break;
        case '\x7f':
            QTest::keyClick(edit, Qt::Key_Delete);
            break;
        case '\r':
            QTest::keyClick(edit, Qt::Key_Return);
            break;
        case '<':
            QTest::keyClick(edit, Qt::Key_Home);
            break;
        case '>':
            QTest::keyClick(edit, Qt::Key_End);
            break;
        case 'A':
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            break;
        case 'C':
            QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
            break;
        case 'V':
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            break;
        case 'X':
            QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
            break;
        case 'Z':
            QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
            break;
        default:
            QTest::keyClick(edit, k);
            break;
        }
    }

    void Keys(const char* keys)
    {
        for (const char* k = keys; *k; ++k)
            Key(*k);
    }

    std::unique_ptr<QWidget> window;
    Edit* edit = nullptr;
    int beeps = 0;
    int changes = 0;
};

// Readable QString in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
