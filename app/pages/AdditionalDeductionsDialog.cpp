#include "app/pages/AdditionalDeductionsDialog.h"

#include "app/pages/PageKit.h"
#include "controls/EditEx.h"
#include "platform/Skin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

using pagekit::MoneyText;

QString Monthly(iit::Cents amount) { return QStringLiteral("每月 %1 元").arg(MoneyText(amount)); }

} // namespace

AdditionalDeductionsDialog::AdditionalDeductionsDialog(QWidget* owner) : QDialog(owner)
{
    pagekit::NameWindow(this, "frmAdditionalDeductions", QStringLiteral("专项附加扣除"), owner);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const iit::AdditionalDeductionAmounts& a = iit::kAdditionalDeductions;

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    int row = 0;
    auto caption = [&](const QString& text) { grid->addWidget(new QLabel(text, this), row, 0); };
    auto note = [&](const QString& text) { grid->addWidget(new QLabel(text, this), row, 2); };
    auto counter = [&](const char* name) {
        auto* spin = new QSpinBox(this);
        spin->setObjectName(QString::fromLatin1(name));
        spin->setRange(0, 20);
        spin->setSuffix(QStringLiteral(" 人"));
        grid->addWidget(spin, row, 1);
        return spin;
    };

    caption(QStringLiteral("子女教育"));
    spnChildren = counter("spnChildren");
    note(QStringLiteral("每名子女") + Monthly(a.childEducation));
    ++row;
    caption(QStringLiteral("3岁以下婴幼儿照护"));
    spnInfants = counter("spnInfants");
    note(QStringLiteral("每名婴幼儿") + Monthly(a.infantCare));
    ++row;
    caption(QStringLiteral("继续教育"));
    chkEducation = new QCheckBox(QStringLiteral("学历（学位）继续教育"), this);
    chkEducation->setObjectName(QStringLiteral("chkEducation"));
    grid->addWidget(chkEducation, row, 1);
    note(Monthly(a.continuingEducation));
    ++row;
    caption(QStringLiteral("住房"));
    cbHousing = new QComboBox(this);
    cbHousing->setObjectName(QStringLiteral("cbHousing"));
    cbHousing->addItems({QStringLiteral("无"),
                         QStringLiteral("住房贷款利息，") + Monthly(a.housingLoanInterest),
                         QStringLiteral("住房租金：直辖市、省会等城市，") + Monthly(a.rent[0]),
                         QStringLiteral("住房租金：户籍人口超过100万的城市，") + Monthly(a.rent[1]),
                         QStringLiteral("住房租金：其他城市，") + Monthly(a.rent[2])});
    grid->addWidget(cbHousing, row, 1, 1, 2);
    ++row;
    caption(QStringLiteral("赡养老人"));
    cbElderly = new QComboBox(this);
    cbElderly->setObjectName(QStringLiteral("cbElderly"));
    cbElderly->addItems({QStringLiteral("无"), QStringLiteral("独生子女，") + Monthly(a.elderlyCare),
                         QStringLiteral("非独生子女，分摊")});
    grid->addWidget(cbElderly, row, 1, 1, 2);
    ++row;
    caption(QStringLiteral("分摊额"));
    edtElderlyShare = pagekit::NumberField<TEditEx>(this, "edtElderlyShare", {}, kWithholdingField);
    edtElderlyShare->SetText(QStringLiteral("0.00"));
    edtElderlyShare->setMinimumHeight(24);
    grid->addWidget(edtElderlyShare, row, 1);
    note(QStringLiteral("每月至多 %1 元").arg(MoneyText(a.elderlyShareMax)));
    ++row;

    lblSum = new QLabel(this);
    lblSum->setObjectName(QStringLiteral("lblSum"));
    QFont bold = lblSum->font();
    bold.setBold(true);
    lblSum->setFont(bold);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    for (QAbstractButton* b : buttons->buttons())
        platform::SetSkinClass(b, "TButton");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addLayout(grid);
    layout->addWidget(lblSum);
    layout->addWidget(buttons);
    setFixedSize(sizeHint());

    const auto update = [this] { Update(); };
    connect(spnChildren, &QSpinBox::valueChanged, this, update);
    connect(spnInfants, &QSpinBox::valueChanged, this, update);
    connect(chkEducation, &QCheckBox::toggled, this, update);
    connect(cbHousing, &QComboBox::currentIndexChanged, this, update);
    connect(cbElderly, &QComboBox::currentIndexChanged, this, update);
    connect(edtElderlyShare, &TEditEx::changed, this, [this] { Update(); });
    Update();
}

iit::AdditionalDeductionChoice AdditionalDeductionsDialog::Choice() const
{
    iit::AdditionalDeductionChoice c;
    c.children = spnChildren->value();
    c.infants = spnInfants->value();
    c.continuingEducation = chkEducation->isChecked();
    c.housing = static_cast<iit::Housing>(cbHousing->currentIndex());
    c.elderly = static_cast<iit::ElderlyCare>(cbElderly->currentIndex());
    c.elderlyShare = pagekit::FieldCents(*edtElderlyShare);
    return c;
}

void AdditionalDeductionsDialog::SetChoice(const iit::AdditionalDeductionChoice& c)
{
    spnChildren->setValue(c.children);
    spnInfants->setValue(c.infants);
    chkEducation->setChecked(c.continuingEducation);
    cbHousing->setCurrentIndex(static_cast<int>(c.housing));
    cbElderly->setCurrentIndex(static_cast<int>(c.elderly));
    edtElderlyShare->SetText(pagekit::MoneyText(c.elderlyShare));
    Update();
}

void AdditionalDeductionsDialog::Update()
{
    // A share above the most a sibling may take shows as that most, which is what it counts.
    const iit::Cents shareMax = iit::kAdditionalDeductions.elderlyShareMax;
    if (pagekit::FieldCents(*edtElderlyShare) > shareMax) {
        edtElderlyShare->SetText(pagekit::MoneyText(shareMax));
        return; // SetText came back here
    }
    edtElderlyShare->setEnabled(cbElderly->currentIndex() == static_cast<int>(iit::ElderlyCare::kShared));
    lblSum->setText(QStringLiteral("每月合计 %1 元").arg(pagekit::MoneyText(Sum())));
}
