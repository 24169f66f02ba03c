// Page 4: the ten rates, their registry store, and when edits are applied, saved or dropped.
#include "app/uFrmMain.h"
#include "app/uFrmMainPageKit.h"
#include "platform/Skin.h"

#include "core/CalcParams.h"
#include "winapi/ParamsStore.h"
#include "platform/Dialogs.h"
#include "platform/PageControl.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QPushButton>

#include <array>
#include <cmath>
#include <exception>

namespace {

// Compared with pgMain's active index, so it must stay the position of tsSetting among the pages;
// otherwise the save question and the refill would attach to another page.
constexpr int kSettingsPage = 4;

// The edits in the rates' order (kRates).
constexpr std::array<TEditEx * TfrmMain::*, 10> kSettingEdits = {
    &TfrmMain::edtSetGrYangLao, &TfrmMain::edtSetGrYiLiao,  &TfrmMain::edtSetGrShiYe,
    &TfrmMain::edtSetGrZhuFang, &TfrmMain::edtSetQyYangLao, &TfrmMain::edtSetQyYiLiao,
    &TfrmMain::edtSetQyShiYe,   &TfrmMain::edtSetQyZhuFang, &TfrmMain::edtSetZLJE,
    &TfrmMain::edtSetCZL,
};

QGroupBox* GroupBox(QWidget* parent, const char* name, const QString& caption, QRect place)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    platform::SetSkinClass(box, "TGroupBox");
    box->setGeometry(place);
    // The skin leaves the main window's group boxes alone: plain and white.
    box->setStyleSheet(QStringLiteral(
        "QGroupBox { background: white; border: 1px solid #C8CED6; border-radius: 2px; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 2px; background: white; }"));
    return box;
}

// The edit of one rate: edtSet<name>.
TEditEx* RateEdit(QWidget* parent, const TRateInfo& rate, QRect place)
{
    // The joined name needs to live only until NumberField returns, as that copies it into a
    // QString.
    const std::string name = std::string("edtSet") + rate.name;
    auto* edit = pagekit::NumberField<TEditEx>(parent, name.c_str(), place, kRateField);
    edit->SetMaxLength(2);
    edit->SetText(QStringLiteral("0.00"));
    return edit;
}

// The sign gets a fixed box of 10 by 14 pixels rather than an automatic size, so the font has to
// adapt to the box.
QLabel* PercentLabel(QWidget* parent, const char* name, QPoint at)
{
    auto* label = new QLabel(QStringLiteral("%"), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(at.x(), at.y(), 10, 14);
    QFont font = label->font();
    font.setPixelSize(14);
    // The box fits a half-width sign, as the Windows fonts draw it; where the font's sign is wider
    // (the Linux CJK fonts draw it nearly square) it is narrowed until it fits, at the same height.
    for (int stretch = 100; stretch > 50; stretch -= 5) {
        // Tries 100, 95 and so on down to 55 percent. If none fits, the loop ends with 55, and
        // that narrowest width is used.
        font.setStretch(stretch);
        const QRect ink = QFontMetrics(font).boundingRect(label->text());
        // The inked pixels are measured, not the advance width. QRect's right edge is the last
        // pixel inside, so in a box 10 wide the ink must lie in columns 0 to 9.
        if (ink.left() >= 0 && ink.right() < label->width())
            break;
    }
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(pal);
    return label;
}

} // namespace

void TfrmMain::BuildSettingsPage()
{
    using namespace pagekit;
    using platform::akLeft;
    using platform::akRight;
    using platform::akTop;
    const unsigned stretch = akLeft | akTop | akRight;
    const unsigned right = akTop | akRight;
    auto* pageAligner = new platform::ChildAligner(tsSetting);

    GroupBox1 = GroupBox(tsSetting, "GroupBox1", QStringLiteral("四金及个税参数"), {16, 3, 360, 210});
    auto* box1 = new platform::ChildAligner(GroupBox1);
    Label37 = Label(GroupBox1, "Label37", QStringLiteral("个人应缴部分 (%)"), {83, 28});
    Label38 = Label(GroupBox1, "Label38", QStringLiteral("企业应缴部分 (%)"), {223, 28});
    box1->SetAnchors(Label38, right);
    QLabel** rowLabels[kFundCount] = {&Label33, &Label34, &Label35, &Label36};
    const char* rowLabelNames[kFundCount] = {"Label33", "Label34", "Label35", "Label36"};
    for (int i = 0; i < kFundCount; ++i) {
        const int top = 48 + 40 * i;
        *rowLabels[i] =
            Label(GroupBox1, rowLabelNames[i], QString::fromUtf8(PersonalRate(i).caption), {17, top + 6});
        // Personal rates fill the first kFundCount places of kSettingEdits and company rates the
        // next ones, so with four funds row 1 fills places 1 and 5. The late fee and salvage edits
        // follow and are assigned by name.
        this->*kSettingEdits[i] = RateEdit(GroupBox1, PersonalRate(i), {83, top, 120, 24});
        TEditEx* company = RateEdit(GroupBox1, CompanyRate(i), {224, top, 120, 24});
        box1->SetAnchors(company, right);
        this->*kSettingEdits[kFundCount + i] = company;
    }

    GroupBox2 = GroupBox(tsSetting, "GroupBox2", QStringLiteral("滞纳金参数"), {16, 228, 361, 61});
    auto* box2 = new platform::ChildAligner(GroupBox2);
    Label39 = Label(GroupBox2, "Label39", QString::fromUtf8(kLateFeeRate.caption), {29, 26});
    edtSetZLJE = RateEdit(GroupBox2, kLateFeeRate, {83, 20, 242, 24});
    box2->SetAnchors(edtSetZLJE, stretch);
    Label40 = PercentLabel(GroupBox2, "Label40", {331, 25});
    box2->SetAnchors(Label40, right);

    GroupBox3 = GroupBox(tsSetting, "GroupBox3", QStringLiteral("固定资产折旧参数"), {16, 303, 361, 62});
    auto* box3 = new platform::ChildAligner(GroupBox3);
    Label42 = Label(GroupBox3, "Label42", QString::fromUtf8(kSalvageRate.caption), {41, 29});
    edtSetCZL = RateEdit(GroupBox3, kSalvageRate, {83, 23, 242, 24});
    box3->SetAnchors(edtSetCZL, stretch);
    Label43 = PercentLabel(GroupBox3, "Label43", {331, 28});
    box3->SetAnchors(Label43, right);

    Button1 = new QPushButton(QStringLiteral("保存设置"), tsSetting);
    Button1->setObjectName(QStringLiteral("Button1"));
    platform::SetSkinClass(Button1, "TButton");
    Button1->setGeometry(288, 378, 91, 26);
    // An error escaping the click goes to the standard error box here, so that it never unwinds
    // through the toolkit's signal machinery.
    connect(Button1, &QPushButton::clicked, this, [this] {
        try {
            Button1Click(Button1);
        } catch (const std::exception& e) {
            platform::ShowErrorBox(this, QString::fromUtf8(e.what()));
        }
    });

    for (QGroupBox* box : {GroupBox1, GroupBox2, GroupBox3})
        pageAligner->SetAnchors(box, stretch);
    pageAligner->SetAnchors(Button1, right);

    // Attached once the ten edits exist, because both handlers go through kSettingEdits.
    pgMain->OnChanging = [this](QObject* s, bool& allow) { pgMainChanging(s, allow); };
    pgMain->OnChange = [this](QObject* s) { pgMainChange(s); };
}

// Mode 0 fills CalcParams from the user's store and mode 1 writes it there; any other value does
// nothing. Loading does not refresh the edits or the results.
void TfrmMain::SyncParamsWithRegistry(quint8 Mode)
{
    if (Mode == 0)
        LoadParamsFromUserStore(CalcParams);
    else if (Mode == 1)
        SaveParamsToUserStore(CalcParams);
}

// Goes by the edits' own modified flags; the values are not compared with CalcParams.
bool TfrmMain::SettingsModified() const
{
    for (TEditEx* TfrmMain::*edit : kSettingEdits)
        if ((this->*edit)->Modified())
            return true;
    return false;
}

// The order matters: the recalculations read CalcParams, so the rates go in first. Saving comes
// last, so if it throws, the new rates are already in use for this run. Depreciation is not
// recomputed here; a new salvage rate shows at the next change of cost on page 3.
void TfrmMain::ApplySettingsPage()
{
    // The edits and kRates are matched by index alone. A different order in one of them would
    // silently store a value under another rate.
    for (std::size_t i = 0; i < kSettingEdits.size(); ++i)
        CalcParams.*kRates[i].field =
            static_cast<float>((this->*kSettingEdits[i])->ValueSetting().FloatValue());
    UpdatePayroll(true);
    UpdateLateFee();
    SyncParamsWithRegistry(1);
}

// Refills the edits from CalcParams, which drops whatever was typed but not applied.
void TfrmMain::ShowSettingsPage()
{
    for (std::size_t i = 0; i < kSettingEdits.size(); ++i)
        (this->*kSettingEdits[i])
            ->ValueSetting()
            .SetFloatValue(static_cast<long double>(CalcParams.*kRates[i].field));
}

void TfrmMain::pgMainChanging(QObject* /*Sender*/, bool& /*AllowChange*/)
{
    // Runs while the page being left is still the active one. The modified flags are looked at
    // only when that is the settings page.
    if (pgMain->ActivePageIndex() != kSettingsPage || !SettingsModified())
        return;
    // Answering no leaves CalcParams untouched, and the next visit refills the edits from it. The
    // switch goes ahead after either answer, since AllowChange is never set.
    if (platform::MessageBox(this, QStringLiteral("参数配置已更改,是否保存?"), QStringLiteral("询问"),
                             platform::MsgIcon::Question,
                             platform::MsgButtons::YesNo) == platform::MsgResult::Yes)
        ApplySettingsPage();
}

void TfrmMain::pgMainChange(QObject* /*Sender*/)
{
    // By now the active page is the one just entered, so this refill happens on arrival at the
    // settings page.
    if (pgMain->ActivePageIndex() == kSettingsPage)
        ShowSettingsPage();
}

void TfrmMain::Button1Click(QObject* /*Sender*/)
{
    ApplySettingsPage();
    // Shows the rates as they were stored, after the conversion to float. If applying throws, this
    // step is skipped and the edits keep the typed values while the click's handler reports the
    // error.
    ShowSettingsPage();
}
