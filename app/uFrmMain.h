#pragma once
// The main window: the banner, the navigation column, the page area with its pages and the side
// pane. Page operations live one file per page (uFrmMain*.cpp); this header is their contract.
#include "core/Withholding.h"
#include "winapi/BrowserHost.h"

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
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QTableWidget;
class TfrmWithholdingDetail;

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
    QWidget* tsGSYJ; // beside the original five: wage withholding under the current law

    TImgManager* ImgManager;
    TImgCheckButton* chkBtnJERQ;
    TImgCheckButton* chkBtnSJ;
    TImgCheckButton* chkBtnZL;
    TImgCheckButton* chkBtnZC;
    TImgCheckButton* chkBtnSetting;
    TImgCheckButton* chkBtnGSYJ;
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
    QLabel* Label3; // hidden date pair, never shown
    TEditEx* edtXXRQ;
    QLabel* Label4;
    TButtonEdit* edtDXRQ;
    QCheckBox* chkPJGS; // 票据格式: the capitals as bank bills write them; off by default
    void chkPJGSClick(QObject* Sender);

    // Web panes and the update timer.
    TWebBrowseEx* wbTop = nullptr;
    TWebBrowseEx* wbRight = nullptr;
    QTimer* Timer;

    // Page 1: social insurance funds and income tax.
    QLabel* Label5;
    QLabel* Label6;
    TEditEx* edtSQSR;
    TEditEx* edtSJJS;
    QLabel* Label11;
    QLabel* Label12;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;
    TButtonEdit* edtGrYangLao;
    TButtonEdit* edtGrYiLiao;
    TButtonEdit* edtGrShiYe;
    TButtonEdit* edtGrZhuFang;
    TButtonEdit* edtQyYangLao;
    TButtonEdit* edtQyYiLiao;
    TButtonEdit* edtQyShiYe;
    TButtonEdit* edtQyZhuFang;
    QCheckBox* chkYangLao;
    QCheckBox* chkYiLiao;
    QCheckBox* chkShiYe;
    QCheckBox* chkZhuFang;
    QLabel* Label13;
    QLabel* Label14;
    QLabel* Label15;
    TButtonEdit* edtKCSJ;
    TButtonEdit* edtYJGS;
    TButtonEdit* edtSHSR;
    void UpdatePayroll(bool RecalcFunds);
    void edtSJJSChange(QObject* Sender);
    void edtSQSRChange(QObject* Sender);
    void chkYangLaoClick(QObject* Sender);
    void chkYiLiaoClick(QObject* Sender);
    void chkShiYeClick(QObject* Sender);
    void chkZhuFangClick(QObject* Sender);

    // Page 2: late fee.
    QLabel* Label16;
    QLabel* Label17;
    QLabel* Label18;
    QLabel* Label19;
    QLabel* Label20;
    QLabel* Label21;
    TButtonEdit* edtYJJE;
    QDateEdit* edtYJRQ;
    QDateEdit* edtSJRQ;
    TEditEx* edtZLTS;
    TButtonEdit* edtZLJE;
    TButtonEdit* edtHJJE;
    void UpdateLateFee();
    void edtYJRQChange(QObject* Sender);
    void edtYJJEChange(QObject* Sender);
    void edtZLTSChange(QObject* Sender);

    // Page 3: fixed-asset depreciation.
    QLabel* Label22;
    QComboBox* cbGDType;
    QLabel* lblGDYZ;
    QLabel* lblGDZJ;
    QLabel* lblGDCZ;
    QLabel* lblGDYJ;
    QLabel* lblGDYT;
    QLabel* lblZJE;
    TButtonEdit* edtGDYZ;
    TButtonEdit* edtGDZJ;
    TButtonEdit* edtGDCZ;
    TButtonEdit* edtGDYJ;
    TButtonEdit* edtGDYT;
    TButtonEdit* edtZJE;
    QLabel* lblZJL; // hidden rate pair, never shown
    TButtonEdit* edtZJL;
    QLabel* lblYZJL;
    TButtonEdit* edtYZJL;
    void UpdateDepreciationLabels();
    void UpdateDepreciation();
    void cbGDTypeChange(QObject* Sender);
    void edtGDYZChange(QObject* Sender);
    void edtGDZJChange(QObject* Sender);

    // Page 4: the ten rates and their store.
    QGroupBox* GroupBox1;
    QLabel* Label37;
    QLabel* Label38;
    QLabel* Label33;
    QLabel* Label34;
    QLabel* Label35;
    QLabel* Label36;
    TEditEx* edtSetGrYangLao;
    TEditEx* edtSetGrYiLiao;
    TEditEx* edtSetGrShiYe;
    TEditEx* edtSetGrZhuFang;
    TEditEx* edtSetQyYangLao;
    TEditEx* edtSetQyYiLiao;
    TEditEx* edtSetQyShiYe;
    TEditEx* edtSetQyZhuFang;
    QGroupBox* GroupBox2;
    QLabel* Label39;
    TEditEx* edtSetZLJE;
    QLabel* Label40;
    QGroupBox* GroupBox3;
    QLabel* Label42;
    TEditEx* edtSetCZL;
    QLabel* Label43;
    QPushButton* Button1;
    // Mode 0 loads the rates from the user's registry, mode 1 saves them (throws RegistryError).
    void SyncParamsWithRegistry(quint8 Mode);
    bool SettingsModified() const;
    void ApplySettingsPage();
    void ShowSettingsPage();
    void pgMainChanging(QObject* Sender, bool& AllowChange);
    void pgMainChange(QObject* Sender);
    void Button1Click(QObject* Sender);

    // Page 5: income tax withheld from wages month by month (累计预扣法), in exact cents. Built when
    // its button is first clicked; until then these are null.
    QLabel* lblYGZ = nullptr;
    TEditEx* edtYGZ = nullptr; // 月工资
    QLabel* lblQSYF = nullptr;
    QComboBox* cbQSYF = nullptr; // the first month of employment in the year
    QLabel* lblZXKC = nullptr;
    TEditEx* edtZXKC = nullptr; // 专项扣除
    QPushButton* btnZXKC = nullptr; // fills it from the payroll page's personal shares
    QLabel* lblFJKC = nullptr;
    TEditEx* edtFJKC = nullptr; // 专项附加扣除, the monthly total
    QPushButton* btnFJKC = nullptr; // the chooser of the standard amounts
    QLabel* lblQTKC = nullptr;
    TEditEx* edtQTKC = nullptr; // 其他扣除
    QLabel* lblNZJ = nullptr;
    TEditEx* edtNZJ = nullptr; // 全年一次性奖金, none when empty or 0
    QTableWidget* grdGSYJ = nullptr;
    QLabel* lblJJDD = nullptr; // the bonus taxed on its own
    QLabel* lblJJHB = nullptr; // the bonus joined to the wages
    QPushButton* btnGSMX = nullptr;
    QPushButton* btnGSFZ = nullptr;
    QPushButton* btnGSBC = nullptr;
    TfrmWithholdingDetail* frmGSMX = nullptr; // made when 明细 is first clicked
    iit::AdditionalDeductionChoice FAdditionalChoice; // the chooser's last choice
    // The year as the page's fields give it now.
    iit::WithholdingYear WithholdingResult() const;
    void UpdateWithholding();
    void btnZXKCClick(QObject* Sender);
    void btnFJKCClick(QObject* Sender);
    void btnGSMXClick(QObject* Sender);
    void btnGSFZClick(QObject* Sender);
    void btnGSBCClick(QObject* Sender);
    // Writes the table as CSV; false with the reason when the file could not be written.
    bool SaveWithholdingCsv(const QString& fileName, QString& error) const;

    // Handlers.
    void FormShow();
    void chkBtnJERQClick(QObject* Sender);
    void edtXXJEChange(QObject* Sender);
    void edtDXJERightButtonClick(QObject* Sender);
    void btnAboutClick(QObject* Sender);
    void btnExitClick(QObject* Sender);
    void SkinData1SkinControl(QObject* Sender, platform::TSkinData* SkinData, QWidget* Form, QWidget* Control,
                              const QString& ControlClass, QObject*& SkinnedControl);

    // Web panes, vendor links, update check.
    void StartWebPanes();
    void btnWebClick(QObject* Sender);
    void btnCalcClick(QObject* Sender);
    void TimerTimer(QObject* Sender);
    void wbTopShowContextMenu(QObject* Sender, std::uint32_t dwID, const winapi::TPoint* ppt,
                              winapi::TUnknown CommandTarget, winapi::TUnknown Context,
                              winapi::HRESULT& Result);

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
    void BuildWithholdingPage(); // once; later calls do nothing
    void FormShowPages();
    void ApplySkin();

    platform::ChildAligner* FWindowAligner = nullptr;
    platform::ChildAligner* FClientAligner = nullptr;
    platform::ChildAligner* FPaintAligner = nullptr;
    QSize FPageDesignSize; // a page's size in the window's design size
};

// The program font: "宋体" where installed, else an installed CJK font of the same size.
QFont ProgramFont();
