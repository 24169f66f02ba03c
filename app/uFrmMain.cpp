// The main window's shell: layout, navigation, page 0, copying results, About, exit and the skin hook.
#include "app/uFrmMain.h"

#include "app/uFrmAbout.h"
#include "app/uFrmMainAccessible.h"
#include "app/uFrmMainPageKit.h"
#include "app/uPubFunc.h"
#include "controls/ButtonEdit.h"
#include "controls/EditEx.h"
#include "controls/ImgButton.h"
#include "controls/PaintControl.h"
#include "platform/PngImage.h"
#include "core/Capitals.h"
#include "winapi/UserOptions.h"
#include "platform/Align.h"
#include "platform/Dialogs.h"
#include "platform/PageControl.h"
#include "platform/Skin.h"
#include "platform/Theme.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>

#include <exception>

namespace {

using platform::kBtnFace;
// The skin's colours.
const QColor kFrameBlue(85, 149, 255); // pcClient's frame, 16749909

QFrame* MakePanel(QWidget* parent, const char* name, const QColor& color, int borderWidth)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    platform::SetSkinClass(panel, "TPanel");
    panel->setFrameShape(QFrame::NoFrame);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, color);
    panel->setPalette(pal);
    panel->setContentsMargins(borderWidth, borderWidth, borderWidth, borderWidth);
    return panel;
}

TPicture LoadArt(const QString& name)
{
    TPicture picture;
    picture.LoadFromFile(QStringLiteral(":/art/") + name);
    return picture;
}

// The embedded skin: one style sheet per kind of control.
void LoadSkin(platform::TSkinData& skin)
{
    using namespace platform;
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
}

} // namespace

QFont ProgramFont()
{
    // "宋体" as the forms ask for it; elsewhere a clear CJK font of the same size. The families are
    // tried in order when text is drawn, without enumerating every installed font at start-up.
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                      QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Source Han Sans SC"), QStringLiteral("AR PL UMing CN")});
    font.setPixelSize(12);
    return font;
}

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Talvex"));
    setWindowIcon(QIcon(QPixmap::fromImage(ReadPngFile(QStringLiteral(":/art/talvex.png")))));
    setFont(ProgramFont());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBtnFace);
    setPalette(pal);
    setMinimumSize(130, 50);
    resize(798, 543);

    BuildShell();
    BuildNavigation();
    BuildPage0();
    BuildPayrollPage();
    BuildLateFeePage();
    BuildDepreciationPage();
    BuildSettingsPage();
    BuildWebPanes();
    MakeMainWindowAccessible(*this);

    SkinData1 = new platform::TSkinData(this);
    using namespace platform;
    SkinData1->Active = true;
    SkinData1->SkinControls = {xcMainMenu,  xcPopupMenu, xcToolbar, xcControlbar, xcRadioButton, xcProgress,
                               xcScrollbar, xcEdit,      xcButton,  xcBitBtn,     xcSpeedButton, xcPanel,
                               xcGroupBox,  xcStatusBar, xcTab,     xcTrackBar,   xcSystemMenu};
    SkinData1->DisableTag = 99;
    SkinData1->Options.set(xoPreview).set(xoToolbarBK).set(xoCaptionButtonHint);
    SkinData1->SkinFormtype = TSkinFormType::sfMainform;
    SkinData1->MenuUpdate = true;
    SkinData1->MenuMerge = false;
    SkinData1->OnSkinControl = [this](QObject* sender, TSkinData* data, QWidget* form, QWidget* control,
                                      const QString& cls, QObject*& skinned) {
        SkinData1SkinControl(sender, data, form, control, cls, skinned);
    };
    LoadSkin(*SkinData1);
    SkinData1->SkinForm(this);
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::BuildShell()
{
    using platform::TAlign;
    FWindowAligner = new platform::ChildAligner(this);

    pnlTop = MakePanel(this, "pnlTop", Qt::white, 0);
    pnlTop->resize(798, 65);
    FWindowAligner->SetAlign(pnlTop, TAlign::alTop);

    pnlRight = MakePanel(this, "pnlRight", kBtnFace, 1);
    pnlRight->resize(211, 478);
    FWindowAligner->SetAlign(pnlRight, TAlign::alRight);

    pnlLeft = MakePanel(this, "pnlLeft", kBtnFace, 0);
    pnlLeft->resize(165, 478);
    FWindowAligner->SetAlign(pnlLeft, TAlign::alLeft);

    pnlClient = MakePanel(this, "pnlClient", kBtnFace, 8);
    FWindowAligner->SetAlign(pnlClient, TAlign::alClient);
    FWindowAligner->Realign();

    FClientAligner = new platform::ChildAligner(pnlClient, QMargins(8, 8, 8, 8));
    pnlBottom = MakePanel(pnlClient, "pnlBottom", kBtnFace, 0);
    pnlBottom->resize(406, 14);
    FClientAligner->SetAlign(pnlBottom, TAlign::alBottom);

    pcClient = new TPaintControl(pnlClient);
    pcClient->setObjectName(QStringLiteral("pcClient"));
    pcClient->SetColor(Qt::white);
    pcClient->SetBorderStyle(bsSingle);
    pcClient->SetBorderWidth(1);
    pcClient->SetBorderColor(kFrameBlue);
    FClientAligner->SetAlign(pcClient, TAlign::alClient);

    FPaintAligner = new platform::ChildAligner(pcClient, QMargins(1, 1, 1, 1));
    PaintControl2 = new TPaintControl(pcClient);
    PaintControl2->setObjectName(QStringLiteral("PaintControl2"));
    PaintControl2->SetColor(Qt::white); // the parent's colour
    PaintControl2->resize(404, 25);
    FPaintAligner->SetAlign(PaintControl2, TAlign::alTop);

    lblCaption = new QLabel(PaintControl2);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setGeometry(11, 11, 314, 12);
    QFont bold = font();
    bold.setBold(true);
    lblCaption->setFont(bold);
    QPalette captionPal = lblCaption->palette();
    captionPal.setColor(QPalette::WindowText, QColor(0x23, 0x4E, 0x8C));
    lblCaption->setPalette(captionPal);

    pgMain = new platform::TPageControl(pcClient);
    pgMain->setObjectName(QStringLiteral("pgMain"));
    FPaintAligner->SetAlign(pgMain, TAlign::alClient);

    const struct {
        QWidget** page;
        const char* name;
        const char* caption;
    } pages[] = {
        {&tsJERQ, "tsJERQ", "金额大写"},       {&tsSJ, "tsSJ", "四金及个税计算"},
        {&tsZL, "tsZL", "滞纳金计算"},         {&tsZC, "tsZC", "固定资产折旧计算"},
        {&tsSetting, "tsSetting", "参数设置"}, {&tsGSYJ, "tsGSYJ", "个税预扣计算"},
    };
    for (const auto& p : pages) {
        auto* page = new QWidget(pgMain);
        page->setObjectName(QString::fromLatin1(p.name));
        platform::SetSkinClass(page, "TTabSheet");
        page->setWindowTitle(QString::fromUtf8(p.caption)); // never shown
        page->setAutoFillBackground(true);
        QPalette pagePal = page->palette();
        pagePal.setColor(QPalette::Window, Qt::white);
        page->setPalette(pagePal);
        pgMain->addWidget(page);
        *p.page = page;
    }
    FWindowAligner->Realign();
    FClientAligner->Realign();
    FPaintAligner->Realign();
    // Pages take the page control's size now, so anchors placed on them see the design size.
    FPageDesignSize = pgMain->size();
    for (int i = 0; i < pgMain->count(); ++i)
        pgMain->widget(i)->resize(FPageDesignSize);
}

void TfrmMain::BuildNavigation()
{
    ImgManager = new TImgManager(this);
    ImgManager->setObjectName(QStringLiteral("ImgManager"));
    const TPicture normal = LoadArt(QStringLiteral("nav_normal.png"));
    ImgManager->SetImgNormal(normal);
    ImgManager->SetImgDisable(normal);
    ImgManager->SetImgEnter(LoadArt(QStringLiteral("nav_enter.png")));
    ImgManager->SetImgDown(LoadArt(QStringLiteral("nav_down.png")));
    ImgManager->SetImgCheck(LoadArt(QStringLiteral("nav_check.png")));

    auto setup = [this](TImgControl* button, const char* name, QPoint at, const char* caption) {
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(at.x(), at.y(), 156, 36);
        button->SetCaption(QString::fromUtf8(caption));
        button->SetImgManager(ImgManager);
        button->SetImgButtonLayout(iclImgCenter);
    };
    const struct {
        TImgCheckButton** button;
        const char* name;
        QPoint at;
        const char* caption;
        int tag;
    } checks[] = {
        {&chkBtnJERQ, "chkBtnJERQ", {11, 16}, "金额大写", 0},
        {&chkBtnSJ, "chkBtnSJ", {10, 58}, "四金及个税计算", 1},
        {&chkBtnZL, "chkBtnZL", {10, 98}, "滞纳金计算", 2},
        {&chkBtnZC, "chkBtnZC", {10, 139}, "固定资产折旧计算", 3},
        {&chkBtnSetting, "chkBtnSetting", {10, 180}, "系统参数设置", 4},
        // Below the column's last button, one step further down, so that none of them moves.
        {&chkBtnGSYJ, "chkBtnGSYJ", {10, 384}, "个税预扣计算", 5},
    };
    for (const auto& c : checks) {
        auto* button = new TImgCheckButton(pnlLeft);
        setup(button, c.name, c.at, c.caption);
        button->SetTag(c.tag);
        button->OnClick = [this](QObject* sender) { chkBtnJERQClick(sender); };
        *c.button = button;
    }
    chkBtnJERQ->SetChecked(true);
    // The withholding page is built when first asked for: most sessions never open it, and its
    // table would cost every start-up time and memory.
    chkBtnGSYJ->OnClick = [this](QObject* sender) {
        BuildWithholdingPage();
        chkBtnJERQClick(sender);
    };

    const struct {
        TImgButton** button;
        const char* name;
        QPoint at;
        const char* caption;
        void (TfrmMain::*handler)(QObject*);
    } pushes[] = {
        {&btnWeb, "btnWeb", {10, 220}, "访问官方网站", &TfrmMain::btnWebClick},
        {&btnCalc, "btnCalc", {10, 261}, "调用有声语音计算器", &TfrmMain::btnCalcClick},
        {&btnAbout, "btnAbout", {10, 302}, "关于", &TfrmMain::btnAboutClick},
        {&btnExit, "btnExit", {10, 343}, "退出", &TfrmMain::btnExitClick},
    };
    for (const auto& p : pushes) {
        auto* button = new TImgButton(pnlLeft);
        setup(button, p.name, p.at, p.caption);
        const auto handler = p.handler;
        button->OnClick = [this, handler](QObject* sender) { (this->*handler)(sender); };
        *p.button = button;
    }
}

void TfrmMain::SetupCopyButton(TButtonEdit* edit)
{
    static const QImage copyPicture = ReadPngFile(QStringLiteral(":/art/copy_button.png"));
    TEditButton& button = edit->RightButton();
    button.SetImage(copyPicture);
    button.SetAutoWidth(true);
    button.SetRightMargin(5);
    button.SetTopMargin(-5);
    button.SetVisible(true);
}

void TfrmMain::BuildPage0()
{
    using namespace pagekit;
    Label1 = Label(tsJERQ, "Label1", QStringLiteral("小写金额"), {26, 20});

    edtXXJE = NumberField<TEditEx>(tsJERQ, "edtXXJE", {80, 14, 296, 24}, kAmountField);
    edtXXJE->SetText(QStringLiteral("0.00"));
    edtXXJE->OnChange = [this](QObject* sender) { edtXXJEChange(sender); };

    Label2 = Label(tsJERQ, "Label2", QStringLiteral("大写金额"), {26, 60});

    edtDXJE = new TButtonEdit(tsJERQ);
    edtDXJE->setObjectName(QStringLiteral("edtDXJE"));
    edtDXJE->setGeometry(80, 54, 296, 24);
    MakeResult(edtDXJE);
    edtDXJE->SetHintText(QStringLiteral("点击右边的复制按钮可复制结果"));
    edtDXJE->SetHintTextColor(QColor(0x8C, 0x96, 0xA3));
    edtDXJE->SetImeName(kImeName);
    SetupCopyButton(edtDXJE);
    edtDXJE->OnRightButtonClick = [this](QObject* sender) { edtDXJERightButtonClick(sender); };

    // Over the place of the hidden date field, which never shows: below the two fields, moving
    // nothing. Loaded with the other stored settings when the window shows.
    chkPJGS = new QCheckBox(QStringLiteral("票据格式"), tsJERQ);
    chkPJGS->setObjectName(QStringLiteral("chkPJGS"));
    chkPJGS->setToolTip(QStringLiteral("按银行票据的写法：前加“人民币”，用“元”，无角分时加“整”"));
    chkPJGS->move(80, 92);
    chkPJGS->adjustSize();
    chkPJGS->setAutoFillBackground(false);
    connect(chkPJGS, &QCheckBox::toggled, this, [this] {
        // A store that cannot be written is reported here, never unwinding through the signal.
        try {
            chkPJGSClick(chkPJGS);
        } catch (const std::exception& e) {
            platform::ShowErrorBox(this, QString::fromUtf8(e.what()));
        }
    });

    // A date pair that nothing shows or uses.
    Label3 = Label(tsJERQ, "Label3", QStringLiteral("小写日期"), {26, 100});
    edtXXRQ = new TEditEx(tsJERQ);
    edtXXRQ->setObjectName(QStringLiteral("edtXXRQ"));
    edtXXRQ->setGeometry(80, 94, 296, 24);
    Label4 = Label(tsJERQ, "Label4", QStringLiteral("大写日期"), {26, 140});
    edtDXRQ = new TButtonEdit(tsJERQ);
    edtDXRQ->setObjectName(QStringLiteral("edtDXRQ"));
    edtDXRQ->setGeometry(80, 134, 296, 24);
    edtDXRQ->SetReadOnly(true);
    SetupCopyButton(edtDXRQ);
    edtDXRQ->OnRightButtonClick = [this](QObject* sender) { edtDXJERightButtonClick(sender); };
    for (QWidget* hidden : std::initializer_list<QWidget*>{Label3, edtXXRQ, Label4, edtDXRQ})
        hidden->setVisible(false);
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmMain::FormShow()
{
    lblCaption->setText(chkBtnJERQ->Caption());
    pgMain->SetActivePageIndex(0);
    StartWebPanes();
    if (!Timer->isActive()) // switching it on again does not restart it
        Timer->start();
    FormShowPages();
}

void TfrmMain::chkBtnJERQClick(QObject* Sender)
{
    auto* button = static_cast<TImgCheckButton*>(Sender);
    bool allowChange = true;
    if (pgMain->OnChanging)
        pgMain->OnChanging(pgMain, allowChange);
    pgMain->SetActivePageIndex(button->Tag());
    lblCaption->setText(button->Caption());
    if (pgMain->OnChange)
        pgMain->OnChange(pgMain);
}

void TfrmMain::edtXXJEChange(QObject* /*Sender*/)
{
    const long double amount = edtXXJE->ValueSetting().FloatValue();
    const std::u16string capitals =
        chkPJGS->isChecked() ? MoneyToBillCapitals(amount) : MoneyToCapitals(amount);
    edtDXJE->SetText(QString::fromStdU16String(capitals));
}

void TfrmMain::chkPJGSClick(QObject* /*Sender*/)
{
    edtXXJEChange(edtXXJE);
    SaveBillFormToUserStore(chkPJGS->isChecked());
}

void TfrmMain::edtDXJERightButtonClick(QObject* Sender)
{
    auto* field = qobject_cast<TButtonEdit*>(Sender);
    if (!field)
        return;
    const QString text = field->Text();
    if (text.isEmpty())
        return;
    CopyTextToClipboard(text);
    platform::MessageBox(this, QStringLiteral("已将数据复制到剪贴板中"), QStringLiteral("完成"),
                         platform::MsgIcon::Information, platform::MsgButtons::Ok);
}

void TfrmMain::btnAboutClick(QObject* /*Sender*/)
{
    if (frmAbout)
        frmAbout->exec();
}

void TfrmMain::btnExitClick(QObject* /*Sender*/) { close(); }

void TfrmMain::SkinData1SkinControl(QObject* /*Sender*/, platform::TSkinData* SkinData, QWidget* Form,
                                    QWidget* Control, const QString& ControlClass, QObject*& SkinnedControl)
{
    Q_UNUSED(ControlClass);
    if (Form == this) {
        SkinData->SkinControls.Exclude(platform::xcGroupBox);
        SkinData->SkinControls.Exclude(platform::xcTab);
        if (platform::SkinClassName(Control).compare(QLatin1String("TGroupBox"), Qt::CaseInsensitive) == 0)
            SkinnedControl = Form;
    } else {
        SkinData->SkinControls.Include(platform::xcGroupBox);
        SkinData->SkinControls.Include(platform::xcTab);
    }
}

void TfrmMain::FormShowPages()
{
    // Start-up sets these from code; like the platform's pickers and combo box, that raises no
    // change events of their own.
    {
        const QDate today = QDate::currentDate();
        const QSignalBlocker due(edtYJRQ);
        const QSignalBlocker paid(edtSJRQ);
        edtYJRQ->setDate(today);
        edtSJRQ->setDate(today);
    }
    {
        const QSignalBlocker block(cbGDType);
        cbGDType->setCurrentIndex(0);
    }
    SyncParamsWithRegistry(0);
    UpdateDepreciationLabels();
    UpdateDepreciation();
    {
        // As stored: neither a save nor a change of the capitals, which stay empty until the
        // amount first changes.
        const QSignalBlocker block(chkPJGS);
        chkPJGS->setChecked(LoadBillFormFromUserStore());
    }
}
