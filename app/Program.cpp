#include "app/Program.h"

#include "app/TalvexApplication.h"
#include "app/uFrmAbout.h"
#include "app/uFrmMain.h"
#include "platform/GdiPlus.h"
#include "platform/Skin.h"

#include <QScreen>
#include <cstdio>
#include <cstdlib>

static void InitResources() { Q_INIT_RESOURCE(talvex); }

int RunTalvex(int argc, char** argv, const std::function<void(TfrmMain&)>& onMainWindow)
{
#if defined(Q_OS_LINUX)
    // Without a display Qt would abort with a platform-plugin trace; say it plainly instead.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fputs("talvex: no display found; run it under X11, or without a screen: xvfb-run -a talvex\n",
                   stderr);
        return 1;
    }
#endif
    // The imaging units come up before any window and go down after the last one.
    gdiplus::TvqImagingUnits imaging;
    TalvexApplication app(argc, argv);
    InitResources();

    TfrmMain frmMain;
    TfrmAbout frmAbout(&frmMain);
    frmMain.setAboutBox(&frmAbout);
    frmMain.skin().SkinForm(&frmAbout); // the skin covers every window of the program
    if (onMainWindow)
        onMainWindow(frmMain);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = frmMain.frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        frmMain.move(r.topLeft());
    }
    frmMain.show();
    return app.exec();
}
