#include "app/pages/AmountPage.h"

#include "app/pages/PageKit.h"
#include "core/Capitals.h"
#include "platform/Dialogs.h"
#include "winapi/UserOptions.h"

#include <QCheckBox>
#include <QSignalBlocker>

#include <exception>

AmountPage::AmountPage(QWidget* parent, const PageContext& context)
    : Page(parent, context, "tsJERQ", QStringLiteral("金额大写"))
{
    using namespace pagekit;
    amountEdit = NumberField<TEditEx>(this, "edtXXJE", {80, 14, 296, 24}, kAmountField);
    amountEdit->SetText(QStringLiteral("0.00"));
    connect(amountEdit, &TEditEx::changed, this, &AmountPage::showCapitals);
    Label(this, "Label1", QStringLiteral("小写金额"), {26, 20}, amountEdit);

    capitalsEdit = new TButtonEdit(this);
    capitalsEdit->setObjectName(QStringLiteral("edtDXJE"));
    capitalsEdit->setGeometry(80, 54, 296, 24);
    MakeResult(capitalsEdit);
    capitalsEdit->SetHintText(QStringLiteral("点击右边的复制按钮可复制结果"));
    capitalsEdit->SetHintTextColor(QColor(0x8C, 0x96, 0xA3));
    capitalsEdit->SetImeName(kImeName);
    AddCopyButton(capitalsEdit);
    Label(this, "Label2", QStringLiteral("大写金额"), {26, 60}, capitalsEdit);

    // Over the place of the hidden date field, which never shows: below the two fields, moving
    // nothing.
    billFormBox = new QCheckBox(QStringLiteral("票据格式"), this);
    billFormBox->setObjectName(QStringLiteral("chkPJGS"));
    billFormBox->setToolTip(QStringLiteral("按银行票据的写法：前加“人民币”，用“元”，无角分时加“整”"));
    billFormBox->move(80, 92);
    billFormBox->adjustSize();
    billFormBox->setAutoFillBackground(false);
    connect(billFormBox, &QCheckBox::toggled, this, &AmountPage::billFormToggled);

    // A date pair that nothing shows or uses.
    auto* dateEdit = new TEditEx(this);
    dateEdit->setObjectName(QStringLiteral("edtXXRQ"));
    dateEdit->setGeometry(80, 94, 296, 24);
    QLabel* dateLabel = Label(this, "Label3", QStringLiteral("小写日期"), {26, 100}, dateEdit);
    auto* dateCapitals = new TButtonEdit(this);
    dateCapitals->setObjectName(QStringLiteral("edtDXRQ"));
    dateCapitals->setGeometry(80, 134, 296, 24);
    dateCapitals->SetReadOnly(true);
    AddCopyButton(dateCapitals);
    QLabel* dateCapitalsLabel = Label(this, "Label4", QStringLiteral("大写日期"), {26, 140}, dateCapitals);
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{dateLabel, dateEdit, dateCapitalsLabel, dateCapitals})
        hidden->setVisible(false);
}

QWidget* AmountPage::firstField() const { return amountEdit; }

void AmountPage::loadBillForm()
{
    const QSignalBlocker block(billFormBox);
    billFormBox->setChecked(LoadBillFormFromUserStore());
}

void AmountPage::showCapitals()
{
    const long double amount = amountEdit->ValueSetting().FloatValue();
    const std::u16string capitals =
        billFormBox->isChecked() ? MoneyToBillCapitals(amount) : MoneyToCapitals(amount);
    capitalsEdit->SetText(QString::fromStdU16String(capitals));
}

void AmountPage::billFormToggled()
{
    showCapitals();
    // A store that cannot be written is reported here, never unwinding through the signal.
    try {
        SaveBillFormToUserStore(billFormBox->isChecked());
    } catch (const std::exception& e) {
        platform::ShowErrorBox(window(), QString::fromUtf8(e.what()));
    }
}
