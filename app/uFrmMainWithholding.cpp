// Page 5: income tax withheld from wages under the 2019 law, month by month from the first month
// of employment to December, with the year-end bonus both ways. The rules are iit:: (Qt-free);
// this file reads the fields as exact cents and shows the year.
#include "app/uFrmMain.h"
#include "app/uFrmMainAccessible.h"
#include "app/uFrmAdditionalDeductions.h"
#include "app/uFrmMainPageKit.h"
#include "app/uFrmWithholdingDetail.h"
#include "app/uPubFunc.h"

#include "platform/Dialogs.h"
#include "platform/Skin.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>

#include <algorithm>
#include <array>
#include <exception>
#include <optional>

namespace {

// The page's table: the key columns of the full one, named as it names them.
constexpr std::array<const char*, 5> kPageColumns = {"月份", "累计应纳税所得额", "税率", "本月预扣税额",
                                                     "税后收入"};
// Minimum widths in pixels, matched by index to kPageColumns, so a column added there needs an
// entry here. They add up to 378, just inside the table's design width of 380.
constexpr std::array<int, 5> kPageColumnWidths = {40, 104, 40, 90, 104};

QPushButton* PageButton(QWidget* parent, const char* name, const QString& caption, QRect place)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    platform::SetSkinClass(button, "TButton");
    button->setGeometry(place);
    return button;
}

// A caption whose right edge stays at `right`, level with a field at `top`.
QLabel* FieldCaption(QWidget* parent, const char* name, const QString& caption, int right, int top)
{
    QLabel* label = pagekit::Label(parent, name, caption, {0, top + 6});
    pagekit::SetRightAlignedCaption(label, caption, right);
    return label;
}

} // namespace

// Builds the page once and fills it with a first result. UpdateWithholding reads every field and
// writes to the table and both bonus labels, so no change handler may fire until all of them
// exist. The steps below are ordered for that.
void TfrmMain::BuildWithholdingPage()
{
    // edtYGZ doubles as the mark that the page is built, so a second call keeps the widgets and
    // what was typed into them.
    if (edtYGZ)
        return;
    using namespace pagekit;
    using platform::akBottom;
    using platform::akLeft;
    using platform::akRight;
    using platform::akTop;
    // Placed and anchored at the design size, whatever the window's size now.
    const QSize now = tsGSYJ->size();
    tsGSYJ->resize(FPageDesignSize);
    auto* aligner = new platform::ChildAligner(tsGSYJ);

    // Two columns of inputs above the table; a caption's right edge sits 4 pixels before its field.
    const int rows[4] = {8, 36, 64, 92};
    // Column templates with a top of 0, which translated() moves down to a row: left with rows[1]
    // gives (96, 36, 112, 24). The right and wide columns both end at x = 392, as does the table.
    const QRect left(96, 0, 112, 24);
    const QRect right(300, 0, 92, 24);
    const QRect wide(216, 0, 176, 24);
    auto field = [&](const char* name, QRect column, int top) {
        auto* edit = NumberField<TEditEx>(tsGSYJ, name, column.translated(0, top), kWithholdingField);
        // The text is set while OnChange is still empty. The other way round, the first field
        // would start an update that reads fields not yet made.
        edit->SetText(QStringLiteral("0.00"));
        edit->OnChange = [this](QObject*) { UpdateWithholding(); };
        return edit;
    };

    lblYGZ = FieldCaption(tsGSYJ, "lblYGZ", QStringLiteral("月工资"), left.left() - 4, rows[0]);
    edtYGZ = field("edtYGZ", left, rows[0]);
    lblQSYF = FieldCaption(tsGSYJ, "lblQSYF", QStringLiteral("起始月份"), right.left() - 4, rows[0]);
    cbQSYF = new QComboBox(tsGSYJ);
    cbQSYF->setObjectName(QStringLiteral("cbQSYF"));
    cbQSYF->setGeometry(right.translated(0, rows[0]));
    cbQSYF->setToolTip(QStringLiteral("本年度开始任职受雇的月份"));
    // Index 0 is January, which is why WithholdingResult adds 1 to the current index.
    for (int month = 1; month <= 12; ++month)
        cbQSYF->addItem(QStringLiteral("%1月").arg(month));
    // Connected after the list is filled: adding the first item moves the current index from -1 to
    // 0, and that signal would reach UpdateWithholding before the later fields and the table
    // exist.
    connect(cbQSYF, &QComboBox::currentIndexChanged, this, [this] { UpdateWithholding(); });

    lblZXKC = FieldCaption(tsGSYJ, "lblZXKC", QStringLiteral("专项扣除"), left.left() - 4, rows[1]);
    edtZXKC = field("edtZXKC", left, rows[1]);
    btnZXKC =
        PageButton(tsGSYJ, "btnZXKC", QStringLiteral("取四金个人应缴部分"), wide.translated(0, rows[1]));
    btnZXKC->setToolTip(QStringLiteral("“四金及个税计算”页上四项个人应缴部分之和"));
    connect(btnZXKC, &QPushButton::clicked, this, [this] { btnZXKCClick(btnZXKC); });

    lblFJKC = FieldCaption(tsGSYJ, "lblFJKC", QStringLiteral("专项附加扣除"), left.left() - 4, rows[2]);
    edtFJKC = field("edtFJKC", left, rows[2]);
    btnFJKC = PageButton(tsGSYJ, "btnFJKC", QStringLiteral("按标准选择…"), wide.translated(0, rows[2]));
    connect(btnFJKC, &QPushButton::clicked, this, [this] { btnFJKCClick(btnFJKC); });

    lblQTKC = FieldCaption(tsGSYJ, "lblQTKC", QStringLiteral("其他扣除"), left.left() - 4, rows[3]);
    edtQTKC = field("edtQTKC", left, rows[3]);
    lblNZJ = FieldCaption(tsGSYJ, "lblNZJ", QStringLiteral("全年一次性奖金"), right.left() - 4, rows[3]);
    edtNZJ = field("edtNZJ", right, rows[3]);

    grdGSYJ = new QTableWidget(tsGSYJ);
    grdGSYJ->setObjectName(QStringLiteral("grdGSYJ"));
    // The months and the total without scrolling: a header of 18 and 13 rows of 15.
    grdGSYJ->setGeometry(12, 124, 380, 215);
    grdGSYJ->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdGSYJ->setSelectionMode(QAbstractItemView::NoSelection);
    grdGSYJ->setFocusPolicy(Qt::NoFocus);
    grdGSYJ->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grdGSYJ->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grdGSYJ->verticalHeader()->setVisible(false);
    grdGSYJ->verticalHeader()->setMinimumSectionSize(15);
    // 13 rows of 15 and the header of 18 make 213, which leaves 2 of the table's 215 pixels over.
    // The minimum section size above has to allow rows this low.
    grdGSYJ->verticalHeader()->setDefaultSectionSize(15);
    grdGSYJ->horizontalHeader()->setFixedHeight(18);
    grdGSYJ->horizontalHeader()->setMinimumSectionSize(30);
    // The last column takes up whatever width is left, so the table stays filled when its anchors
    // widen it.
    grdGSYJ->horizontalHeader()->setStretchLastSection(true);
    grdGSYJ->setColumnCount(static_cast<int>(kPageColumns.size()));
    QStringList header;
    for (std::size_t c = 0; c < kPageColumns.size(); ++c) {
        header << QString::fromUtf8(kPageColumns[c]);
        grdGSYJ->setColumnWidth(static_cast<int>(c), kPageColumnWidths[c]);
    }
    grdGSYJ->setHorizontalHeaderLabels(header);
    aligner->SetAnchors(grdGSYJ, akLeft | akTop | akRight | akBottom);

    lblJJDD = Label(tsGSYJ, "lblJJDD", QString(), {12, 344});
    lblJJHB = Label(tsGSYJ, "lblJJHB", QString(), {12, 360});
    aligner->SetAnchors(lblJJDD, akLeft | akBottom);
    aligner->SetAnchors(lblJJHB, akLeft | akBottom);

    btnGSMX = PageButton(tsGSYJ, "btnGSMX", QStringLiteral("明细…"), {124, 378, 80, 26});
    btnGSFZ = PageButton(tsGSYJ, "btnGSFZ", QStringLiteral("复制表格"), {212, 378, 80, 26});
    btnGSBC = PageButton(tsGSYJ, "btnGSBC", QStringLiteral("保存为CSV…"), {300, 378, 92, 26});
    btnGSFZ->setToolTip(QStringLiteral("以制表符分隔，可直接粘贴到电子表格"));
    const struct {
        QPushButton* button;
        void (TfrmMain::*click)(QObject*);
    } clicks[] = {{btnGSMX, &TfrmMain::btnGSMXClick},
                  {btnGSFZ, &TfrmMain::btnGSFZClick},
                  {btnGSBC, &TfrmMain::btnGSBCClick}};
    for (const auto& c : clicks) {
        aligner->SetAnchors(c.button, akRight | akBottom);
        // The handler outlives the local array, so it captures its own copies of the button and
        // the member pointer instead of a reference into clicks.
        const auto click = c.click;
        QPushButton* button = c.button;
        // An error escaping the click goes to the standard error box here, never through the
        // toolkit's signal machinery.
        connect(button, &QPushButton::clicked, this, [this, button, click] {
            try {
                (this->*click)(button);
            } catch (const std::exception& e) {
                platform::ShowErrorBox(this, QString::fromUtf8(e.what()));
            }
        });
    }

    // Everything the update touches exists from here on, so the table and the bonus hint can be
    // filled for the first time.
    UpdateWithholding();
    // Back to the size saved on entry, after the last anchor is set; every coordinate above is in
    // design pixels.
    tsGSYJ->resize(now);
    MakeWithholdingPageAccessible(*this);
}

// Reads the fields afresh on each call and keeps nothing. The table, the detail window, the
// clipboard and the CSV file all get their year from here, so they agree with what the fields hold
// at that moment.
iit::WithholdingYear TfrmMain::WithholdingResult() const
{
    using pagekit::FieldCents;
    const iit::MonthInput month{FieldCents(*edtYGZ), FieldCents(*edtZXKC), FieldCents(*edtFJKC),
                                FieldCents(*edtQTKC)};
    const iit::Cents bonus = FieldCents(*edtNZJ);
    // A bonus of 0.00 is passed as no bonus at all, which leaves year.bonus empty and makes the
    // page show its hint instead of a comparison.
    return iit::ComputeWithholding(cbQSYF->currentIndex() + 1, month,
                                   bonus > 0 ? std::optional<iit::Cents>(bonus) : std::nullopt);
}

// Recomputes the whole year and rewrites everything that shows it. It runs on each field or month
// change and relies on BuildWithholdingPage having made all the widgets.
void TfrmMain::UpdateWithholding()
{
    const iit::WithholdingYear year = WithholdingResult();
    const auto cells = iit::WithholdingTableCells(year);
    // For each page column, its position in the full table, found by comparing headings with the
    // first row of cells. A heading renamed there must be renamed in kPageColumns too, letter for
    // letter.
    std::array<std::size_t, kPageColumns.size()> from{};
    for (std::size_t c = 0; c < kPageColumns.size(); ++c)
        from[c] = static_cast<std::size_t>(
            std::find(cells.front().begin(), cells.front().end(), kPageColumns[c]) - cells.front().begin());

    // Row 0 of cells holds the headings and is not counted. Ten months, for instance, give 12 rows
    // in cells and 11 in the grid, the last being the total.
    const int rows = static_cast<int>(cells.size()) - 1; // the months and the year's total
    grdGSYJ->setRowCount(rows);
    QFont bold = grdGSYJ->font();
    bold.setBold(true);
    for (int r = 0; r < rows; ++r) {
        const auto& row = cells[static_cast<std::size_t>(r + 1)];
        for (std::size_t c = 0; c < from.size(); ++c) {
            auto* item = new QTableWidgetItem(pagekit::GroupThousands(row[from[c]]));
            // The month and the rate are centred; the three amounts are right-aligned so their
            // digits line up.
            item->setTextAlignment(c == 0 || c == 2 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
            if (r == rows - 1)
                item->setFont(bold);
            // The grid takes ownership of the item and deletes the one it replaces, so repeated
            // updates do not pile up items.
            grdGSYJ->setItem(r, static_cast<int>(c), item);
        }
    }
    // Amounts beyond the usual widen their column rather than being cut short.
    for (std::size_t c = 0; c < kPageColumns.size(); ++c) {
        const int column = static_cast<int>(c);
        grdGSYJ->resizeColumnToContents(column);
        // Fitting to the contents can also shrink a column, so the design width is put back as the
        // lower limit: in a column of 104, contents needing 80 leave it at 104, and contents
        // needing 130 widen it to 130.
        grdGSYJ->setColumnWidth(column, std::max(kPageColumnWidths[c], grdGSYJ->columnWidth(column)));
    }

    // The label may still be bold from the previous update, so the plain font is made by switching
    // bold off explicitly.
    QFont normal = lblJJDD->font();
    normal.setBold(false);
    if (year.bonus) {
        const auto [separate, combined] = pagekit::BonusTexts(*year.bonus);
        lblJJDD->setText(separate);
        lblJJHB->setText(combined);
        QFont lower = normal;
        lower.setBold(true);
        // Only the method with the lower tax is set in bold; if lower names neither of the two,
        // both lines stay plain.
        lblJJDD->setFont(year.bonus->lower == iit::LowerBonusTax::kSeparate ? lower : normal);
        lblJJHB->setFont(year.bonus->lower == iit::LowerBonusTax::kCombined ? lower : normal);
    } else {
        // The hint takes the whole line.
        lblJJDD->setText(QStringLiteral("填写全年一次性奖金，比较两种计税方式"));
        lblJJHB->clear();
        lblJJDD->setFont(normal);
    }
    lblJJHB->setVisible(year.bonus.has_value());
    // The labels are placed by coordinates, so they must be resized to their new text or a longer
    // one would be cut off.
    lblJJDD->adjustSize();
    lblJJHB->adjustSize();

    // Null until the detail window is first opened; after that it follows every change made on the
    // page.
    if (frmGSMX)
        frmGSMX->ShowYear(year);
}

void TfrmMain::btnZXKCClick(QObject* /*Sender*/)
{
    // What the four personal shares show; a fund whose box is cleared shows nothing, and adds 0.
    iit::Cents sum = 0;
    // Added as whole cents, so no rounding creeps in: 800.00, 200.00, 50.00 and 1200.00 give
    // 225000 cents.
    for (const TButtonEdit* share : {edtGrYangLao, edtGrYiLiao, edtGrShiYe, edtGrZhuFang})
        sum += pagekit::FieldCents(*share);
    edtZXKC->SetText(pagekit::MoneyText(sum));
}

// Opens the chooser with the last accepted choice. Cancelling leaves both that choice and the
// field as they were; accepting replaces both, including a sum typed by hand.
void TfrmMain::btnFJKCClick(QObject* /*Sender*/)
{
    TfrmAdditionalDeductions chooser(this);
    SkinData1->SkinForm(&chooser);
    chooser.SetChoice(FAdditionalChoice);
    if (chooser.exec() != QDialog::Accepted)
        return;
    FAdditionalChoice = chooser.Choice();
    edtFJKC->SetText(pagekit::MoneyText(chooser.Sum()));
}

// Makes the detail window on first use and reuses it afterwards. Its copy and save hooks lead to
// the page's own handlers, with the sender passed on so that their dialogs can open over the
// window that was clicked.
void TfrmMain::btnGSMXClick(QObject* /*Sender*/)
{
    if (!frmGSMX) {
        frmGSMX = new TfrmWithholdingDetail(this);
        SkinData1->SkinForm(frmGSMX);
        frmGSMX->OnCopy = [this](QObject* s) { btnGSFZClick(s); };
        frmGSMX->OnSave = [this](QObject* s) { btnGSBCClick(s); };
        // Needed only at creation, since UpdateWithholding passes on later years.
        frmGSMX->ShowYear(WithholdingResult());
    }
    frmGSMX->show();
    // A window that is already open may lie behind others, and show() alone would not bring it
    // forward.
    frmGSMX->raise();
    frmGSMX->activateWindow();
}

void TfrmMain::btnGSFZClick(QObject* Sender)
{
    CopyTextToClipboard(QString::fromStdString(iit::WithholdingTableTsv(WithholdingResult())));
    // The message belongs to the window holding the sender; a sender that is null or not a widget
    // falls back to the main window.
    auto* owner = qobject_cast<QWidget*>(Sender);
    platform::MessageBox(owner ? owner->window() : this, QStringLiteral("已将数据复制到剪贴板中"),
                         QStringLiteral("完成"), platform::MsgIcon::Information, platform::MsgButtons::Ok);
}

void TfrmMain::btnGSBCClick(QObject* Sender)
{
    auto* sender = qobject_cast<QWidget*>(Sender);
    QFileDialog dialog(sender ? sender->window() : this, QStringLiteral("保存为CSV"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("CSV 文件 (*.csv)"));
    // Added when the user types a name without an extension.
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(QStringLiteral("个税预扣明细.csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString error;
    if (!SaveWithholdingCsv(dialog.selectedFiles().front(), error))
        platform::ShowErrorBox(this, error);
}

// Writes the table without asking anything. Returns true with error untouched, or false with error
// holding the file name and the system's reason.
bool TfrmMain::SaveWithholdingCsv(const QString& fileName, QString& error) const
{
    const std::string csv = iit::WithholdingTableCsv(WithholdingResult());
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and replaces the target only in commit(). A failed
    // open, a short write or a failed commit therefore leaves an existing file as it was.
    if (file.open(QIODevice::WriteOnly) &&
        file.write(csv.data(), static_cast<qint64>(csv.size())) == static_cast<qint64>(csv.size()) &&
        file.commit())
        return true;
    error = QStringLiteral("无法保存文件 %1：%2").arg(fileName, file.errorString());
    return false;
}
