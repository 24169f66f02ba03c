#include "app/pages/AmountPage.h"

#include "app/pages/PageKit.h"
#include "core/BillDate.h"
#include "core/Capitals.h"
#include "core/CapitalsReader.h"
#include "platform/Dialogs.h"
#include "platform/Skin.h"
#include "winapi/UserOptions.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QSignalBlocker>

#include <exception>
#include <string_view>

namespace {

// Why a text of capitals does not read, short enough to stand beside the place it names.
QString RefusalText(CapitalsRefusal refusal)
{
    switch (refusal) {
    case CapitalsRefusal::kNone:
        break;
    case CapitalsRefusal::kEmpty:
        return QStringLiteral("没有金额");
    case CapitalsRefusal::kNotCapital:
        return QStringLiteral("不是大写数字");
    case CapitalsRefusal::kBlank:
        return QStringLiteral("金额中间有空格");
    case CapitalsRefusal::kEndsTooSoon:
        return QStringLiteral("金额没有写完");
    case CapitalsRefusal::kDigitWithoutUnit:
        return QStringLiteral("数字后缺少单位");
    case CapitalsRefusal::kUnitWithoutDigit:
        return QStringLiteral("单位前缺少数字");
    case CapitalsRefusal::kUnitTwice:
        return QStringLiteral("单位重复");
    case CapitalsRefusal::kUnitOutOfOrder:
        return QStringLiteral("单位顺序不对");
    case CapitalsRefusal::kZeroMissing:
        return QStringLiteral("缺少“零”");
    case CapitalsRefusal::kZeroNotAllowed:
        return QStringLiteral("多余的“零”");
    case CapitalsRefusal::kAmbiguous:
        return QStringLiteral("可读作两个金额");
    case CapitalsRefusal::kAfterEnd:
        return QStringLiteral("“分”或“整”后还有字");
    case CapitalsRefusal::kTooLarge:
        return QStringLiteral("金额太大");
    case CapitalsRefusal::kMisplaced:
        return QStringLiteral("此处不能有这个字");
    }
    return {};
}

} // namespace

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

    // Below the hidden pair's place, so that nothing the page showed before moves.
    billDateEdit = DatePicker(this, "edtBillDate", {80, 130, 296, 24});
    billDateEdit->setDate(QDate::currentDate());
    connect(billDateEdit, &QDateEdit::dateChanged, this, &AmountPage::showBillDate);
    Label(this, "lblBillDate", QStringLiteral("出票日期"), {26, 136}, billDateEdit);

    billDateCapitalsEdit = new TButtonEdit(this);
    billDateCapitalsEdit->setObjectName(QStringLiteral("edtBillDateCapitals"));
    billDateCapitalsEdit->setGeometry(80, 170, 296, 24);
    MakeResult(billDateCapitalsEdit);
    billDateCapitalsEdit->SetImeName(kImeName);
    AddCopyButton(billDateCapitalsEdit);
    Label(this, "lblBillDateCapitals", QStringLiteral("日期大写"), {26, 176}, billDateCapitalsEdit);

    // Plain text: capitals are no number, and a paste keeps every character.
    checkCapitalsEdit = new TEditEx(this);
    checkCapitalsEdit->setObjectName(QStringLiteral("edtCheckCapitals"));
    checkCapitalsEdit->setGeometry(80, 210, 296, 24);
    checkCapitalsEdit->SetHintText(QStringLiteral("粘贴或输入大写金额，核对其小写"));
    checkCapitalsEdit->SetHintTextColor(QColor(0x8C, 0x96, 0xA3));
    checkCapitalsEdit->SetImeName(kImeName);
    connect(checkCapitalsEdit, &TEditEx::changed, this, &AmountPage::checkCapitals);
    Label(this, "lblCheckCapitals", QStringLiteral("大写核对"), {26, 216}, checkCapitalsEdit);

    checkResultLabel = new QLabel(this);
    checkResultLabel->setObjectName(QStringLiteral("lblCheckResult"));
    checkResultLabel->setGeometry(80, 240, 296, 36);
    checkResultLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    checkResultLabel->setWordWrap(true);
    checkResultLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    checkResultLabel->setAccessibleName(QStringLiteral("核对结果"));

    showBillDate();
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

void AmountPage::showBillDate()
{
    const QDate date = billDateEdit->date();
    billDateCapitalsEdit->SetText(
        QString::fromStdU16String(BillDateCapitals({date.year(), date.month(), date.day()})));
}

void AmountPage::checkCapitals()
{
    const QString text = checkCapitalsEdit->text();
    if (text.trimmed().isEmpty()) {
        checkResultLabel->clear();
        return;
    }
    const CapitalsReading reading = ReadCapitals(std::u16string_view(
        reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
    if (reading.Read()) {
        checkResultLabel->setStyleSheet(QString());
        checkResultLabel->setText(pagekit::MoneyText(reading.amount));
    } else {
        checkResultLabel->setStyleSheet(QStringLiteral("color: #C0392B;"));
        checkResultLabel->setText(QStringLiteral("第%1个字起无法识别：%2")
                                      .arg(reading.position + 1)
                                      .arg(RefusalText(reading.refusal)));
    }
}
