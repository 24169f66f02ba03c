// The main window's shell: the panels, the navigation column, the page area, and the table of
// pages. Adding a page: its class in app/pages/ and one line in kPages.
#include "app/uFrmMain.h"

#include "app/ProgramSkin.h"
#include "app/Rates.h"
#include "app/uFrmAbout.h"
#include "app/pages/AmountPage.h"
#include "app/pages/ComprehensiveIncomePage.h"
#include "app/pages/DepreciationPage.h"
#include "app/pages/LateFeePage.h"
#include "app/pages/PayrollPage.h"
#include "app/pages/SettingsPage.h"
#include "app/pages/WithholdingPage.h"
#include "controls/ImgButton.h"
#include "controls/PaintControl.h"
#include "platform/Align.h"
#include "platform/PageControl.h"
#include "platform/PngImage.h"
#include "platform/Skin.h"
#include "platform/Theme.h"

#include <QFrame>
#include <QLabel>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

namespace {

template <class P> Page* Make(QWidget* parent, const PageContext& context) { return new P(parent, context); }

// The pages in the order of their buttons in the navigation column, each with the button's
// name, place and caption.
const struct PageEntry {
    const char* button;
    QPoint at;
    const char* caption;
    Page* (*make)(QWidget* parent, const PageContext& context);
} kPages[] = {
    {"chkBtnJERQ", {11, 16}, "金额大写", &Make<AmountPage>},
    {"chkBtnSJ", {10, 58}, "四金及个税计算", &Make<PayrollPage>},
    {"chkBtnZL", {10, 98}, "滞纳金计算", &Make<LateFeePage>},
    {"chkBtnZC", {10, 139}, "固定资产折旧计算", &Make<DepreciationPage>},
    {"chkBtnSetting", {10, 180}, "系统参数设置", &Make<SettingsPage>},
    // Below the column's last button, one step further down, so that none of them moves.
    {"chkBtnGSYJ", {10, 384}, "个税预扣计算", &Make<WithholdingPage>},
    {"chkBtnComprehensiveIncome", {10, 425}, "劳务报酬及年度汇算", &Make<ComprehensiveIncomePage>},
};
constexpr int kAmountPage = 0;

const QColor kFrameBlue(85, 149, 255); // the page area's frame, 16749909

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

} // namespace

TfrmMain::TfrmMain(ProgramOptions options, QWidget* parent)
    : QWidget(parent), options(std::move(options)), pages(std::size(kPages), nullptr)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Talvex"));
    setWindowIcon(QIcon(QPixmap::fromImage(ReadPngFile(QStringLiteral(":/art/talvex.png")))));
    setFont(platform::ProgramFont());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, platform::kBtnFace);
    setPalette(pal);
    setMinimumSize(130, 50);
    resize(798, 543);

    rateValues = new Rates(this);
    skinData = new platform::TSkinData(this);
    LoadProgramSkin(*skinData);

    buildShell();
    buildNavigation();
    // Tab goes round the window in the order its widgets were made: the navigation column, then
    // the page shown (a hidden page's controls take no focus). The first page's first field has
    // the focus when the window opens.
    auto* amount = static_cast<AmountPage*>(page(kAmountPage));
    pageArea->setCurrentWidget(amount);
    buildWebPanes();
    amount->firstField()->setFocus(Qt::OtherFocusReason);

    skinData->SkinForm(this);
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::buildShell()
{
    using platform::TAlign;
    auto* windowAligner = new platform::ChildAligner(this);

    bannerPanel = MakePanel(this, "pnlTop", Qt::white, 0);
    bannerPanel->resize(798, 65);
    windowAligner->SetAlign(bannerPanel, TAlign::alTop);

    sidePanel = MakePanel(this, "pnlRight", platform::kBtnFace, 1);
    sidePanel->resize(211, 478);
    windowAligner->SetAlign(sidePanel, TAlign::alRight);

    navigationPanel = MakePanel(this, "pnlLeft", platform::kBtnFace, 0);
    navigationPanel->resize(165, 478);
    windowAligner->SetAlign(navigationPanel, TAlign::alLeft);

    QFrame* client = MakePanel(this, "pnlClient", platform::kBtnFace, 8);
    windowAligner->SetAlign(client, TAlign::alClient);
    windowAligner->Realign();

    auto* clientAligner = new platform::ChildAligner(client, QMargins(8, 8, 8, 8));
    QFrame* bottom = MakePanel(client, "pnlBottom", platform::kBtnFace, 0);
    bottom->resize(406, 14);
    clientAligner->SetAlign(bottom, TAlign::alBottom);

    auto* frame = new TPaintControl(client);
    frame->setObjectName(QStringLiteral("pcClient"));
    frame->SetColor(Qt::white);
    frame->SetBorderStyle(bsSingle);
    frame->SetBorderWidth(1);
    frame->SetBorderColor(kFrameBlue);
    clientAligner->SetAlign(frame, TAlign::alClient);

    auto* frameAligner = new platform::ChildAligner(frame, QMargins(1, 1, 1, 1));
    auto* heading = new TPaintControl(frame);
    heading->setObjectName(QStringLiteral("PaintControl2"));
    heading->SetColor(Qt::white); // the frame's colour
    heading->resize(404, 25);
    frameAligner->SetAlign(heading, TAlign::alTop);

    pageHeading = new QLabel(heading);
    pageHeading->setObjectName(QStringLiteral("lblCaption"));
    pageHeading->setGeometry(11, 11, 314, 12);
    QFont bold = font();
    bold.setBold(true);
    pageHeading->setFont(bold);
    QPalette headingPal = pageHeading->palette();
    headingPal.setColor(QPalette::WindowText, QColor(0x23, 0x4E, 0x8C));
    pageHeading->setPalette(headingPal);

    pageArea = new platform::TPageControl(frame);
    pageArea->setObjectName(QStringLiteral("pgMain"));
    frameAligner->SetAlign(pageArea, TAlign::alClient);

    windowAligner->Realign();
    clientAligner->Realign();
    frameAligner->Realign();
    pageDesignSize = pageArea->size();
}

void TfrmMain::buildNavigation()
{
    navigationArt = new TImgManager(this);
    navigationArt->setObjectName(QStringLiteral("ImgManager"));
    const TPicture normal = LoadArt(QStringLiteral("nav_normal.png"));
    navigationArt->SetImgNormal(normal);
    navigationArt->SetImgDisable(normal);
    navigationArt->SetImgEnter(LoadArt(QStringLiteral("nav_enter.png")));
    navigationArt->SetImgDown(LoadArt(QStringLiteral("nav_down.png")));
    navigationArt->SetImgCheck(LoadArt(QStringLiteral("nav_check.png")));

    auto setup = [this](TImgControl* button, const char* name, QPoint at, const char* caption) {
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(at.x(), at.y(), 156, 36);
        button->SetCaption(QString::fromUtf8(caption));
        button->SetImgManager(navigationArt);
        button->SetImgButtonLayout(iclImgCenter);
    };
    for (int i = 0; i < static_cast<int>(std::size(kPages)); ++i) {
        auto* button = new TImgCheckButton(navigationPanel);
        setup(button, kPages[i].button, kPages[i].at, kPages[i].caption);
        button->SetTag(i);
        connect(button, &TImgControl::clicked, this, [this, i] { showPage(i); });
        pageButtons.push_back(button);
    }
    pageButtons[kAmountPage]->SetChecked(true);

    const struct {
        const char* name;
        QPoint at;
        const char* caption;
        void (TfrmMain::*click)();
    } pushes[] = {
        {"btnWeb", {10, 220}, "访问官方网站", &TfrmMain::openVendorSite},
        {"btnCalc", {10, 261}, "调用有声语音计算器", &TfrmMain::startTalkingCalculator},
        {"btnAbout", {10, 302}, "关于", &TfrmMain::showAbout},
        {"btnExit", {10, 343}, "退出", &TfrmMain::exitClicked},
    };
    for (const auto& p : pushes) {
        auto* button = new TImgButton(navigationPanel);
        setup(button, p.name, p.at, p.caption);
        connect(button, &TImgControl::clicked, this, p.click);
        if (p.click == &TfrmMain::exitClicked)
            exitButton = button;
    }
    // The buttons below 退出 are made with the other page buttons: Tab takes the column as seen.
    QWidget* previous = exitButton;
    for (TImgCheckButton* button : pageButtons) {
        if (button->y() > exitButton->y()) {
            QWidget::setTabOrder(previous, button);
            previous = button;
        }
    }
}

Page* TfrmMain::page(int index)
{
    Page*& built = pages[static_cast<std::size_t>(index)];
    if (!built) {
        built = kPages[index].make(pageArea, PageContext{*rateValues, pageDesignSize, skinData, options});
        pageArea->addWidget(built);
        built->resize(pageArea->size());
        // Skinned when it first shows, as a page that existed from the start would be.
        skinData->SkinWhenShown(this, built);
        wirePage(built);
    }
    return built;
}

template <class P> P* TfrmMain::builtPage() const
{
    for (Page* built : pages)
        if (auto* p = qobject_cast<P*>(built))
            return p;
    return nullptr;
}

Page* TfrmMain::currentPage() const { return static_cast<Page*>(pageArea->currentWidget()); }

int TfrmMain::currentPageIndex() const
{
    const auto at = std::find(pages.begin(), pages.end(), currentPage());
    return at == pages.end() ? -1 : static_cast<int>(at - pages.begin());
}

void TfrmMain::showPage(int index)
{
    if (Page* leaving = currentPage())
        leaving->leaving();
    Q_EMIT pageChanging();
    Page* next = page(index);
    pageArea->setCurrentWidget(next);
    pageHeading->setText(pageButtons[static_cast<std::size_t>(index)]->Caption());
    next->entered();
    Q_EMIT pageChanged();
}

void TfrmMain::wirePage(Page* built)
{
    // The withholding page's 专项扣除 button takes the payroll page's personal shares; a payroll
    // page never opened shows none.
    if (auto* withholding = qobject_cast<WithholdingPage*>(built)) {
        connect(withholding, &WithholdingPage::personalSharesWanted, this, [this, withholding] {
            const auto* payroll = builtPage<PayrollPage>();
            withholding->setSpecialDeduction(payroll ? payroll->personalSharesTotal() : 0);
        });
    }
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        windowShown();
}

void TfrmMain::windowShown()
{
    pageHeading->setText(pageButtons[kAmountPage]->Caption());
    pageArea->setCurrentWidget(page(kAmountPage));
    startWebPanes();
    if (!updateCheck->isActive()) // switching it on again does not restart it
        updateCheck->start();
    rateValues->loadFromUserStore();
    static_cast<AmountPage*>(page(kAmountPage))->loadBillForm();
}

void TfrmMain::showAbout()
{
    // Made when first asked for: nothing of it is needed before the window's first paint.
    if (!aboutBox) {
        aboutBox = new TfrmAbout(this);
        skin().SkinForm(aboutBox); // the skin covers every window of the program
    }
    aboutBox->exec();
}

void TfrmMain::exitClicked() { close(); }
