// The real program, ending itself right after its main window's first paint.
#include "app/Program.h"
#include "app/uFrmMain.h"
#include "firstpaint_probe.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    const long long launch = argc > 1 ? std::atoll(argv[1]) : 0;
    return RunTalvex(1, argv, [launch](TfrmMain& w) { ReportFirstPaint(&w, launch); });
}
