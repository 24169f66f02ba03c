#include "app/ProgramSkin.h"

#include "app/uFrmMain.h"
#include "platform/Skin.h"

void LoadProgramSkin(platform::TSkinData& skin)
{
    using namespace platform;
    skin.Active = true;
    skin.SkinControls = {xcMainMenu,  xcPopupMenu, xcToolbar, xcControlbar, xcRadioButton, xcProgress,
                         xcScrollbar, xcEdit,      xcButton,  xcBitBtn,     xcSpeedButton, xcPanel,
                         xcGroupBox,  xcStatusBar, xcTab,     xcTrackBar,   xcSystemMenu};
    skin.DisableTag = 99;
    skin.SetSkinSheet(
        xcEdit,
        QStringLiteral("QLineEdit { border: 1px solid #A7B8D0; border-radius: 2px; padding: 0px;"
                       " selection-background-color: #3D7BD9; selection-color: white; }"
                       "QLineEdit:hover { border-color: #7FA7DE; }"
                       "QLineEdit:focus { border-color: #3D7BD9; }"
                       "QLineEdit:disabled { border-color: #D0D6DE; color: #8C96A3; }"));
    skin.SetSkinSheet(
        xcButton,
        QStringLiteral(
            "QPushButton { border: 1px solid #7F9DC8; border-radius: 3px; padding: 2px 8px;"
            " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #E2EAF5); }"
            "QPushButton:hover { border-color: #3D7BD9;"
            " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #F5F9FF, stop:1 #D6E5FA); }"
            "QPushButton:pressed { background: #C9DCF5; }"
            "QPushButton:default { border-color: #3D7BD9; }"));
    skin.SetSkinSheet(
        xcGroupBox,
        QStringLiteral(
            "QGroupBox { border: 1px solid #B9C8DD; border-radius: 4px; margin-top: 8px;"
            " background: #F7F9FC; }"
            "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: #234E8C; }"));
    skin.SetSkinSheet(xcTab, QStringLiteral("QStackedWidget { background: #F7F9FC; }"));
    skin.SetSkinSheet(xcScrollbar,
                      QStringLiteral("QScrollBar { background: #EEF2F7; } QScrollBar::handle { background: "
                                     "#C2CFE0; border-radius: 3px; }"));
    // The main window's own group boxes and page area stay plain; other windows take the skin's.
    skin.OnSkinControl = [](QObject*, TSkinData* data, QWidget* form, QWidget* control, const QString&,
                            QObject*& skinned) {
        const bool mainWindow = qobject_cast<TfrmMain*>(form) != nullptr;
        if (mainWindow) {
            data->SkinControls.Exclude(xcGroupBox);
            data->SkinControls.Exclude(xcTab);
            if (SkinClassName(control).compare(QLatin1String("TGroupBox"), Qt::CaseInsensitive) == 0)
                skinned = form;
        } else {
            data->SkinControls.Include(xcGroupBox);
            data->SkinControls.Include(xcTab);
        }
    };
}
