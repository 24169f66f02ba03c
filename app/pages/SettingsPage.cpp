#include "app/pages/SettingsPage.h"

#include "app/Rates.h"
#include "app/pages/PageKit.h"
#include "platform/Align.h"
#include "platform/Dialogs.h"
#include "platform/Skin.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QPushButton>

#include <exception>

namespace {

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

// The edit of one rate: edtSet<member>.
TEditEx* RateEdit(QWidget* parent, const TRateInfo& rate, QRect place)
{
    const std::string name = std::string("edtSet") + rate.name;
    auto* edit = pagekit::NumberField<TEditEx>(parent, name.c_str(), place, kRateField);
    edit->SetMaxLength(2);
    edit->SetText(QStringLiteral("0.00"));
    return edit;
}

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
        font.setStretch(stretch);
        const QRect ink = QFontMetrics(font).boundingRect(label->text());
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

SettingsPage::SettingsPage(QWidget* parent, const PageContext& context)
    : Page(parent, context, "tsSetting", QStringLiteral("参数设置")), rates(context.rates)
{
    using namespace pagekit;
    using platform::akLeft;
    using platform::akRight;
    using platform::akTop;
    const unsigned stretch = akLeft | akTop | akRight;
    const unsigned right = akTop | akRight;
    auto* pageAligner = new platform::ChildAligner(this);

    QGroupBox* funds = GroupBox(this, "GroupBox1", QStringLiteral("四金及个税参数"), {16, 3, 360, 210});
    auto* fundsAligner = new platform::ChildAligner(funds);
    const QLabel* personalColumn = Label(funds, "Label37", QStringLiteral("个人应缴部分 (%)"), {83, 28});
    QLabel* companyColumn = Label(funds, "Label38", QStringLiteral("企业应缴部分 (%)"), {223, 28});
    fundsAligner->SetAnchors(companyColumn, right);
    const char* rowNames[kFundCount] = {"Label33", "Label34", "Label35", "Label36"};
    for (int i = 0; i < kFundCount; ++i) {
        const int top = 48 + 40 * i;
        const QLabel* row =
            Label(funds, rowNames[i], Text(kFunds[static_cast<std::size_t>(i)].caption), {17, top + 6});
        TEditEx* personal =
            RateEdit(funds, kFunds[static_cast<std::size_t>(i)].PersonalRate(), {83, top, 120, 24});
        TEditEx* company =
            RateEdit(funds, kFunds[static_cast<std::size_t>(i)].CompanyRate(), {224, top, 120, 24});
        fundsAligner->SetAnchors(company, right);
        NameCell(personal, row, personalColumn->text());
        NameCell(company, row, companyColumn->text());
        rateEdits[static_cast<std::size_t>(i)] = personal;
        rateEdits[static_cast<std::size_t>(kFundCount + i)] = company;
    }

    // The two rates of their own, each in a box: its caption, its edit and a % sign.
    const struct {
        const TRateInfo& rate;
        const char* boxName;
        const char* title;
        QRect box;
        const char* labelName;
        QPoint labelAt;
        const char* percentName;
        int top;
    } singles[] = {
        {kLateFeeRate, "GroupBox2", "滞纳金参数", {16, 228, 361, 61}, "Label39", {29, 26}, "Label40", 20},
        {kSalvageRate,
         "GroupBox3",
         "固定资产折旧参数",
         {16, 303, 361, 62},
         "Label42",
         {41, 29},
         "Label43",
         23},
    };
    QGroupBox* boxes[3] = {funds};
    for (std::size_t i = 0; i < std::size(singles); ++i) {
        const auto& single = singles[i];
        QGroupBox* box = GroupBox(this, single.boxName, QString::fromUtf8(single.title), single.box);
        auto* boxAligner = new platform::ChildAligner(box);
        QLabel* label = Label(box, single.labelName, Text(single.rate.caption), single.labelAt);
        TEditEx* edit = RateEdit(box, single.rate, {83, single.top, 242, 24});
        label->setBuddy(edit);
        boxAligner->SetAnchors(edit, stretch);
        boxAligner->SetAnchors(PercentLabel(box, single.percentName, {331, single.top + 5}), right);
        rateEdits[static_cast<std::size_t>(&single.rate - kRates.data())] = edit;
        boxes[i + 1] = box;
    }

    QPushButton* save = Button(this, "Button1", QStringLiteral("保存设置"), {288, 378, 91, 26});
    // An error escaping the click goes to the standard error box here, so that it never unwinds
    // through the toolkit's signal machinery.
    connect(save, &QPushButton::clicked, this, [this] {
        try {
            saveClicked();
        } catch (const std::exception& e) {
            platform::ShowErrorBox(window(), QString::fromUtf8(e.what()));
        }
    });

    for (QGroupBox* box : boxes)
        pageAligner->SetAnchors(box, stretch);
    pageAligner->SetAnchors(save, right);
}

bool SettingsPage::modified() const
{
    for (const TEditEx* edit : rateEdits)
        if (edit->Modified())
            return true;
    return false;
}

void SettingsPage::apply()
{
    TCalcParams values = rates.values();
    for (std::size_t i = 0; i < rateEdits.size(); ++i)
        values.*kRates[i].field = static_cast<float>(rateEdits[i]->ValueSetting().FloatValue());
    rates.apply(values);
    rates.saveToUserStore();
}

void SettingsPage::leaving()
{
    if (!modified())
        return;
    if (platform::MessageBox(window(), QStringLiteral("参数配置已更改,是否保存?"), QStringLiteral("询问"),
                             platform::MsgIcon::Question,
                             platform::MsgButtons::YesNo) == platform::MsgResult::Yes)
        apply();
}

void SettingsPage::entered()
{
    for (std::size_t i = 0; i < rateEdits.size(); ++i)
        rateEdits[i]->ValueSetting().SetFloatValue(static_cast<long double>(rates.values().*kRates[i].field));
}

void SettingsPage::saveClicked()
{
    apply();
    entered();
}
