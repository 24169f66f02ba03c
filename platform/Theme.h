#pragma once
// Colours and the font more than one part of the program paints with (the start-up bench's bare
// Chinese window takes the font from here too).
#include <QColor>
#include <QFont>

namespace platform {

// The classic button face (clBtnFace): windows and panels start with it.
inline const QColor kBtnFace(0xF0, 0xF0, 0xF0);

// "宋体" as the forms ask for it; elsewhere a clear CJK font of the same size. The families are tried
// in order when text is drawn, without enumerating every installed font at start-up.
inline QFont ProgramFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                      QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Source Han Sans SC"), QStringLiteral("AR PL UMing CN")});
    font.setPixelSize(12);
    return font;
}

} // namespace platform
