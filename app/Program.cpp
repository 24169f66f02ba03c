#include "app/Program.h"

#include "app/ProgramOptions.h"
#include "app/ProgramSkin.h"
#include "app/TalvexApplication.h"
#include "app/uFrmMain.h"
#include "platform/GdiPlus.h"
#include "platform/PngImage.h"
#include "platform/Skin.h"
#ifdef TALVEX_PAYROLL_LEDGER
#include "app/ledger/PayrollLedgerWindow.h"
#endif

#include <QIcon>
#include <QOpenGLContext>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

static void InitResources() { Q_INIT_RESOURCE(talvex); }

static void ShowCentred(QWidget& window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = window.frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        window.move(r.topLeft());
    }
    window.show();
}

#ifdef TALVEX_PAYROLL_LEDGER
// The clerk's own door: the ledger window with the program's skin and icon, and nothing of the
// calculator (no pages, no web panes), so it paints at once. Closing it ends the program.
static int RunLedgerWindowAlone(const ProgramOptions& options,
                                const std::function<void(QWidget&)>& onLedgerWindow)
{
    platform::TSkinData skin;
    LoadProgramSkin(skin);
    PayrollLedgerWindow window(nullptr, &skin, options.ledger);
    window.setWindowIcon(QIcon(QPixmap::fromImage(ReadPngFile(QStringLiteral(":/art/talvex.png")))));
    skin.SkinForm(&window);
    if (onLedgerWindow)
        onLedgerWindow(window);
    ShowCentred(window);
    return QApplication::exec();
}
#endif

int RunTalvex(int argc, char** argv, const std::function<void(TfrmMain&)>& onMainWindow,
              const std::function<void(QWidget&)>& onLedgerWindow)
{
#if defined(Q_OS_LINUX)
    // Without a display Qt would abort with a platform-plugin trace; say it plainly instead.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fputs("talvex: no display found; run it under X11, or without a screen: xvfb-run -a talvex\n",
                   stderr);
        return 1;
    }
#endif
    // Nothing in the program draws through OpenGL: the web panes and the chart draw in software.
    // Left on, the X11 platform would load the OpenGL driver as the web engine starts (on a PC
    // without a graphics card, Mesa's software one: some 45 MB with the LLVM it brings). Read
    // when the platform is first asked about OpenGL, which is done at once; then cleared, so the
    // programs started from here do not inherit it.
    const bool openGLChosen = qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION");
    if (!openGLChosen)
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    // The imaging units come up before any window and go down after the last one.
    gdiplus::TvqImagingUnits imaging;
    TalvexApplication app(argc, argv);
    if (!openGLChosen) {
#if QT_CONFIG(opengl) // the Windows build has no OpenGL at all
        QOpenGLContext::supportsThreadedOpenGL();
#endif
        qunsetenv("QT_XCB_GL_INTEGRATION");
    }
    InitResources();

    const ProgramOptions options = ReadProgramOptions(QCoreApplication::arguments());
#ifdef TALVEX_PAYROLL_LEDGER
    if (options.ledgerWindow)
        return RunLedgerWindowAlone(options, onLedgerWindow);
#else
    (void)onLedgerWindow; // a build without the ledger opens the calculator as ever
#endif
    TfrmMain frmMain(options);
    if (onMainWindow)
        onMainWindow(frmMain);
    ShowCentred(frmMain);
    return app.exec();
}
