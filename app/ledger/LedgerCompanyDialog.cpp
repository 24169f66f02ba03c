#include "app/ledger/LedgerCompanyDialog.h"

#include "app/pages/PageKit.h"
#include "platform/Skin.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NewCompanyDialog::NewCompanyDialog(QWidget* owner, const QStringList& cities) : QDialog(owner)
{
    pagekit::NameWindow(this, "dlgNewCompany", QStringLiteral("新增单位"), owner);
    taxIdEdit = new QLineEdit(this);
    taxIdEdit->setObjectName(QStringLiteral("edtCompanyTaxId"));
    taxIdEdit->setAccessibleName(QStringLiteral("纳税人识别号"));
    taxIdEdit->setPlaceholderText(QStringLiteral("18 位统一社会信用代码"));
    taxIdEdit->setMaxLength(40); // room for spaces around a pasted code; the ledger checks the 18
    taxIdEdit->setMinimumWidth(260);
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("edtCompanyName"));
    nameEdit->setAccessibleName(QStringLiteral("单位名称"));
    cityBox = new QComboBox(this);
    cityBox->setObjectName(QStringLiteral("cbCompanyCity"));
    platform::SetSkinClass(cityBox, "TComboBox");
    cityBox->setEditable(true);
    cityBox->addItem(QString()); // no city until one is chosen
    cityBox->addItems(cities);
    cityBox->setAccessibleName(QStringLiteral("所在城市"));
    cityBox->setToolTip(QStringLiteral("社保和公积金按这个城市的规定缴纳；可以留空"));
    refusalLabel = new QLabel(this);
    refusalLabel->setObjectName(QStringLiteral("lblCompanyRefusal"));
    refusalLabel->setWordWrap(true);
    refusalLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    refusalLabel->setStyleSheet(QStringLiteral("color: #C0392B;"));
    refusalLabel->hide();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("纳税人识别号"), taxIdEdit);
    form->addRow(QStringLiteral("单位名称"), nameEdit);
    form->addRow(QStringLiteral("所在城市"), cityBox);
    auto* buttons = new QDialogButtonBox(this);
    addButton = buttons->addButton(QStringLiteral("添加"), QDialogButtonBox::AcceptRole);
    addButton->setObjectName(QStringLiteral("btnCompanyAdd"));
    addButton->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnCompanyCancel"));
    // Accepted only by the window, once the ledger has taken the employer.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Q_EMIT addRequested(company()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(taxIdEdit, &QLineEdit::textChanged, this, &NewCompanyDialog::enableAdd);
    connect(nameEdit, &QLineEdit::textChanged, this, &NewCompanyDialog::enableAdd);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(refusalLabel);
    layout->addWidget(buttons);
    enableAdd();
    taxIdEdit->setFocus();
}

ledger::Company NewCompanyDialog::company() const
{
    return {taxIdEdit->text().trimmed().toStdString(), nameEdit->text().trimmed().toStdString(),
            cityBox->currentText().trimmed().toStdString()};
}

void NewCompanyDialog::showRefusal(const QString& reason)
{
    refusalLabel->setText(reason);
    refusalLabel->show();
    taxIdEdit->setFocus();
    taxIdEdit->selectAll();
}

void NewCompanyDialog::enableAdd()
{
    addButton->setEnabled(!taxIdEdit->text().trimmed().isEmpty() && !nameEdit->text().trimmed().isEmpty());
}
