#include "app/ledger/PayItemsDialog.h"

#include "app/pages/PageKit.h"
#include "platform/Skin.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr ledger::PayItemKind kKinds[] = {
    ledger::PayItemKind::kEarning,
    ledger::PayItemKind::kTaxFree,
    ledger::PayItemKind::kDeduction,
    ledger::PayItemKind::kAfterTax,
};

QComboBox* KindBox(QWidget* parent, ledger::PayItemKind kind)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("cbPayItemKind"));
    platform::SetSkinClass(box, "TComboBox");
    for (const ledger::PayItemKind k : kKinds)
        box->addItem(pagekit::Text(ledger::PayItemKindText(k)), static_cast<int>(k));
    box->setCurrentIndex(box->findData(static_cast<int>(kind)));
    box->setAccessibleName(QStringLiteral("类型"));
    return box;
}

} // namespace

PayItemsDialog::PayItemsDialog(QWidget* owner, const std::vector<ledger::PayItem>& items,
                               const std::optional<std::string>& rate, const QString& rateNote)
    : QDialog(owner)
{
    pagekit::NameWindow(this, "dlgPayItems", QStringLiteral("工资项目"), owner);
    auto* intro = new QLabel(QStringLiteral("工资表中每个工资项目一列，列名即项目名称。"
                                            "应发、免税计入应发合计（免税部分不计税），扣发从应发中减去，"
                                            "税后扣款从实发工资中扣除。"),
                             this);
    intro->setObjectName(QStringLiteral("lblPayItemsIntro"));
    intro->setWordWrap(true);
    table = new QTableWidget(0, 2, this);
    table->setObjectName(QStringLiteral("grdPayItems"));
    table->setAccessibleName(QStringLiteral("工资项目"));
    table->setHorizontalHeaderLabels({QStringLiteral("项目"), QStringLiteral("类型")});
    table->verticalHeader()->setVisible(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->setColumnWidth(1, 110);
    table->setMinimumSize(340, 240);
    for (const ledger::PayItem& item : items) {
        table->insertRow(table->rowCount());
        setRow(table->rowCount() - 1, item);
    }

    QPushButton* addButton = pagekit::Button(this, "btnPayItemAdd", QStringLiteral("添加"));
    removeButton = pagekit::Button(this, "btnPayItemRemove", QStringLiteral("删除"));
    upButton = pagekit::Button(this, "btnPayItemUp", QStringLiteral("上移"));
    downButton = pagekit::Button(this, "btnPayItemDown", QStringLiteral("下移"));
    connect(addButton, &QPushButton::clicked, this, &PayItemsDialog::addItem);
    connect(removeButton, &QPushButton::clicked, this, &PayItemsDialog::removeItem);
    connect(upButton, &QPushButton::clicked, this, [this] { moveItem(-1); });
    connect(downButton, &QPushButton::clicked, this, [this] { moveItem(1); });
    connect(table, &QTableWidget::currentCellChanged, this, &PayItemsDialog::enableButtons);

    auto* rateLabel = new QLabel(QStringLiteral("住房公积金缴存比例（%）"), this);
    rateEdit = new QLineEdit(this);
    rateEdit->setObjectName(QStringLiteral("edtHousingFundRate"));
    rateEdit->setAccessibleName(rateLabel->text());
    rateEdit->setPlaceholderText(QStringLiteral("城市最低比例"));
    rateEdit->setText(rate ? pagekit::Text(*rate) : QString());
    rateEdit->setMaximumWidth(120);
    rateLabel->setBuddy(rateEdit);
    auto* rateNoteLabel = new QLabel(rateNote, this);
    rateNoteLabel->setObjectName(QStringLiteral("lblHousingFundRange"));

    refusalLabel = new QLabel(this);
    refusalLabel->setObjectName(QStringLiteral("lblPayItemsRefusal"));
    refusalLabel->setWordWrap(true);
    refusalLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    refusalLabel->setStyleSheet(QStringLiteral("color: #C0392B;"));
    refusalLabel->hide();

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("btnPayItemsSave"));
    save->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnPayItemsCancel"));
    // Accepted only by the window, once the ledger has taken them.
    connect(buttons, &QDialogButtonBox::accepted, this, &PayItemsDialog::saveRequested);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {addButton, removeButton, upButton, downButton})
        side->addWidget(b);
    side->addStretch(1);
    auto* itemsRow = new QHBoxLayout;
    itemsRow->addWidget(table, 1);
    itemsRow->addLayout(side);
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(rateLabel);
    rateRow->addWidget(rateEdit);
    rateRow->addWidget(rateNoteLabel, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(itemsRow, 1);
    layout->addLayout(rateRow);
    layout->addWidget(refusalLabel);
    layout->addWidget(buttons);
    if (table->rowCount() > 0)
        table->setCurrentCell(0, 0);
    enableButtons();
}

void PayItemsDialog::setRow(int row, const ledger::PayItem& item)
{
    table->setItem(row, 0, new QTableWidgetItem(pagekit::Text(item.name)));
    table->setCellWidget(row, 1, KindBox(table, item.kind));
}

std::vector<ledger::PayItem> PayItemsDialog::items() const
{
    std::vector<ledger::PayItem> out;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QTableWidgetItem* name = table->item(r, 0);
        const auto* kind = qobject_cast<const QComboBox*>(table->cellWidget(r, 1));
        out.push_back({name ? name->text().trimmed().toStdString() : std::string(),
                       static_cast<ledger::PayItemKind>(kind->currentData().toInt())});
    }
    return out;
}

std::optional<std::string> PayItemsDialog::housingFundRate() const
{
    const QString rate = rateEdit->text().trimmed();
    if (rate.isEmpty())
        return std::nullopt;
    return rate.toStdString();
}

void PayItemsDialog::showRefusal(const QString& reason)
{
    refusalLabel->setText(reason);
    refusalLabel->show();
}

void PayItemsDialog::addItem()
{
    const int row = table->currentRow() + 1; // after the current one; first in an empty table
    table->insertRow(row);
    setRow(row, {});
    table->setCurrentCell(row, 0);
    table->editItem(table->item(row, 0));
    enableButtons();
}

void PayItemsDialog::removeItem()
{
    const int row = table->currentRow();
    if (row < 0)
        return;
    table->removeRow(row);
    table->setCurrentCell(std::min(row, table->rowCount() - 1), 0);
    enableButtons();
}

void PayItemsDialog::moveItem(int by)
{
    const int row = table->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= table->rowCount())
        return;
    const std::vector<ledger::PayItem> all = items();
    setRow(row, all[static_cast<std::size_t>(to)]);
    setRow(to, all[static_cast<std::size_t>(row)]);
    table->setCurrentCell(to, 0);
    enableButtons();
}

void PayItemsDialog::enableButtons()
{
    const int row = table->currentRow();
    removeButton->setEnabled(row >= 0);
    upButton->setEnabled(row > 0);
    downButton->setEnabled(row >= 0 && row + 1 < table->rowCount());
}
