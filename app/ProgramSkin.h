#pragma once
// The program's skin: one style sheet per kind of control, and the main window's own group boxes
// and page area left plain.
namespace platform {
class TSkinData;
}

void LoadProgramSkin(platform::TSkinData& skin);
