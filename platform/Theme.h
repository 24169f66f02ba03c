#pragma once
// Colours more than one part of the program paints with.
#include <QColor>

namespace platform {

// The classic button face (clBtnFace): windows and panels start with it.
inline const QColor kBtnFace(0xF0, 0xF0, 0xF0);

} // namespace platform
