#pragma once
// The program's skin: the kinds of control it dresses, one style sheet per kind, and the main
// window's own group boxes and page area left plain.
namespace platform {
class TSkinData;
}

void LoadProgramSkin(platform::TSkinData& skin);
