#pragma once
// The main window: the banner, the navigation column, the page area with its five pages and the
// side pane. Page operations live one file per page (uFrmMain*.cpp); this header is their contract.
#include "core/BrowserHost.h"

#include <QWidget>
#include <functional>

class QLabel;
class QFrame;
class QTimer;
class TEditEx;
class TButtonEdit;
class TPaintControl;
class TImgManager;
class TImgButton;
class TImgCheckButton;
class TWebBrowseEx;
class TfrmAbout;

namespace platform {
class ChildAligner;
class TPageControl;
class TSkinData;
} // namespace platform

class TfrmMain : public QWidget {
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The About box, created after the main window and kept until the end.
    TfrmAbout* frmAbout = nullptr;

    // Shell.
    QFrame* pnlTop;
    QFrame* pnlRight;
    QFrame* pnlLeft;
    QFrame* pnlClient;
    QFrame* pnlBottom;
    TPaintControl* pcClient;
    TPaintControl* PaintControl2;
    QLabel* lblCaption;
    platform::TPageControl* pgMain;
    QWidget* tsJERQ;
    QWidget* tsSJ;
    QWidget* tsZL;
    QWidget* tsZC;
    QWidget* tsSetting;

    TImgManager* ImgManager;
    TImgCheckButton* chkBtnJERQ;
    TImgCheckButton* chkBtnSJ;
    TImgCheckButton* chkBtnZL;
    TImgCheckButton* chkBtnZC;
    TImgCheckButton* chkBtnSetting;
    TImgButton* btnWeb;
    TImgButton* btnCalc;
    TImgButton* btnAbout;
    TImgButton* btnExit;

    platform::TSkinData* SkinData1;

    // Page 0: the amount in capitals.
    QLabel* Label1;
    TEditEx* edtXXJE;
    QLabel* Label2;
    TButtonEdit* edtDXJE;
    QLabel* Label3;      // hidden date pair, never shown
    TEditEx* edtXXRQ;
    QLabel* Label4;
    TButtonEdit* edtDXRQ;

    // Web panes and the update timer.
    TWebBrowseEx* wbTop = nullptr;
    TWebBrowseEx* wbRight = nullptr;
    QTimer* Timer;

    // Handlers.
    void FormShow();
    void chkBtnJERQClick(QObject* Sender);
    void edtXXJEChange(QObject* Sender);
    void edtDXJERightButtonClick(QObject* Sender);
    void btnAboutClick(QObject* Sender);
    void btnExitClick(QObject* Sender);
    void SkinData1SkinControl(QObject* Sender, platform::TSkinData* SkinData, QWidget* Form,
                              QWidget* Control, const QString& ControlClass, QObject*& SkinnedControl);

    // Web panes, vendor links, update check.
    void StartWebPanes();
    void btnWebClick(QObject* Sender);
    void btnCalcClick(QObject* Sender);
    void TimerTimer(QObject* Sender);
    void wbTopShowContextMenu(QObject* Sender, std::uint32_t dwID, const core::TPoint* ppt,
                              core::TUnknown CommandTarget, core::TUnknown Context, core::HRESULT& Result);

    // The copy button picture every result field shows at its right.
    void SetupCopyButton(TButtonEdit* edit);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildShell();
    void BuildNavigation();
    void BuildPage0();
    void BuildWebPanes();
    // Pages 1 to 4 (one file each) and their start-up steps: the late-fee dates, the depreciation
    // method, the parameters, the depreciation captions and result.
    void BuildPayrollPage();
    void BuildLateFeePage();
    void BuildDepreciationPage();
    void BuildSettingsPage();
    void FormShowPages();
    void ApplySkin();

    platform::ChildAligner* FWindowAligner = nullptr;
    platform::ChildAligner* FClientAligner = nullptr;
    platform::ChildAligner* FPaintAligner = nullptr;
};

// The program font: "宋体" where installed, else an installed CJK font of the same size.
QFont ProgramFont();
