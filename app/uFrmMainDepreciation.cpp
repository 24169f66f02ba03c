// Page 3: depreciation per period or per unit of work.
#include "app/uFrmMain.h"
#include "app/uFrmMainPageKit.h"
#include "platform/Skin.h"

#include "core/CalcParams.h"
#include "core/Depreciation.h"

#include <QComboBox>
#include <QListView>

namespace {

// Captions of page 3 end at this x.
constexpr int kCaptionRight = 98;

// The selected method; typed text that is not exactly an item leaves no selection, as in a
// Windows combo box.
int SelectedMethod(const QComboBox* box)
{
    const int index = box->currentIndex();
    // An editable combo box can keep its current index while the user types over the text, so the
    // index counts only as long as the text still equals that item.
    if (index < 0 || box->currentText() != box->itemText(index))
        return -1;
    return index;
}

// Takes one snapshot of the page's inputs for UpdateDepreciation. The method is -1 when no item is
// selected, and the result field edtZJE is not read.
calc::DepreciationInputs ReadDepreciation(const TfrmMain& f)
{
    calc::DepreciationInputs in;
    in.method = SelectedMethod(f.cbGDType);
    in.cost = f.edtGDYZ->ValueSetting().FloatValue();
    in.accumulated = f.edtGDZJ->ValueSetting().FloatValue();
    in.salvage = f.edtGDCZ->ValueSetting().FloatValue();
    in.life = f.edtGDYJ->ValueSetting().FloatValue();
    in.used = f.edtGDYT->ValueSetting().FloatValue();
    return in;
}

} // namespace

// The inputs get their starting texts before their handlers are attached. Those handlers read the
// whole page, so an event raised halfway through the build would reach fields that do not exist
// yet.
void TfrmMain::BuildDepreciationPage()
{
    using namespace pagekit;
    auto* aligner = new platform::ChildAligner(tsZC);
    const unsigned stretch = platform::akLeft | platform::akTop | platform::akRight;

    Label22 = Label(tsZC, "Label22", QStringLiteral("折旧方式"), {14, 20});
    cbGDType = new QComboBox(tsZC);
    cbGDType->setObjectName(QStringLiteral("cbGDType"));
    platform::SetSkinClass(cbGDType, "TComboBox");
    cbGDType->setGeometry(104, 16, 266, 20);
    cbGDType->setEditable(true);
    // Pressing Enter on typed text must not add an item, because an item's index is its method
    // number, 0 to kDepreciationMethodCount - 1.
    cbGDType->setInsertPolicy(QComboBox::NoInsert);
    cbGDType->setCompleter(nullptr);
    for (int m = 0; m < calc::kDepreciationMethodCount; ++m) {
        const std::string_view name = calc::DepreciationMethodName(m);
        cbGDType->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
    cbGDType->view()->setStyleSheet(QStringLiteral("QListView::item { height: 12px; }"));
    // Until the window is shown nothing is selected.
    cbGDType->setCurrentIndex(-1);
    // Connected after the list is filled: adding the first item to an empty combo box selects it,
    // which would run cbGDTypeChange too early. Choosing an item may raise both signals; the
    // second run repeats the same calculation.
    connect(cbGDType, &QComboBox::currentIndexChanged, this, [this] { cbGDTypeChange(cbGDType); });
    connect(cbGDType, &QComboBox::editTextChanged, this, [this] { cbGDTypeChange(cbGDType); });
    aligner->SetAnchors(cbGDType, stretch);

    // Each row holds the addresses of the members it fills, so the loop can assign them and also
    // recognise the result row by address. Rows are 40 pixels apart and a label sits 6 below its
    // field's top, so the field at 54 has its label at 60.
    const struct {
        QLabel** label;
        const char* labelName;
        const char* caption;
        TButtonEdit** field;
        const char* fieldName;
        int top;
    } rows[] = {
        {&lblGDYZ, "lblGDYZ", "固定资产原值", &edtGDYZ, "edtGDYZ", 54},
        {&lblGDZJ, "lblGDZJ", "累计折旧", &edtGDZJ, "edtGDZJ", 94},
        {&lblGDCZ, "lblGDCZ", "预计净残值", &edtGDCZ, "edtGDCZ", 134},
        {&lblGDYJ, "lblGDYJ", "预计使用期间数", &edtGDYJ, "edtGDYJ", 174},
        {&lblGDYT, "lblGDYT", "已提折旧期间数", &edtGDYT, "edtGDYT", 214},
        {&lblZJE, "lblZJE", "年折旧额", &edtZJE, "edtZJE", 254},
    };
    for (const auto& r : rows) {
        *r.label = Label(tsZC, r.labelName, QString(), {0, r.top + 6});
        // The left edge follows from the caption's width: a caption 60 pixels wide starts at 98 -
        // 60 = 38.
        SetRightAlignedCaption(*r.label, QString::fromUtf8(r.caption), kCaptionRight);
        const bool isResult = r.field == &edtZJE;
        auto* field = NumberField<TButtonEdit>(tsZC, r.fieldName, {104, r.top, 266, 24},
                                               isResult ? kDepreciationResultField : kMoneyField);
        if (isResult)
            MakeResult(field);
        else
            field->SetText(QStringLiteral("0.00"));
        aligner->SetAnchors(field, stretch);
        *r.field = field;
    }
    for (TButtonEdit* field : {edtGDCZ, edtZJE}) {
        SetupCopyButton(field);
        field->OnRightButtonClick = [this](QObject* s) { edtDXJERightButtonClick(s); };
    }
    // The cost has its own handler because it also renews the proposed salvage; the other four
    // inputs just recompute.
    edtGDYZ->OnChange = [this](QObject* s) { edtGDYZChange(s); };
    for (TButtonEdit* field : {edtGDZJ, edtGDCZ, edtGDYJ, edtGDYT})
        field->OnChange = [this](QObject* s) { edtGDZJChange(s); };

    // A rate pair that nothing shows or uses; its copy buttons have no handler.
    lblZJL = Label(tsZC, "lblZJL", QStringLiteral("年折旧率"), {26, 300});
    edtZJL = NumberField<TButtonEdit>(tsZC, "edtZJL", {104, 294, 266, 24}, kDepreciationResultField);
    lblYZJL = Label(tsZC, "lblYZJL", QStringLiteral("月折旧率"), {26, 340});
    edtYZJL = NumberField<TButtonEdit>(tsZC, "edtYZJL", {104, 334, 266, 24}, kDepreciationResultField);
    for (TButtonEdit* field : {edtZJL, edtYZJL}) {
        MakeResult(field);
        SetupCopyButton(field);
    }
    for (QWidget* hidden : std::initializer_list<QWidget*>{lblZJL, edtZJL, lblYZJL, edtYZJL})
        hidden->setVisible(false);
}

void TfrmMain::UpdateDepreciationLabels()
{
    // The life, used and result captions depend on the method. When there are none for it, the
    // three labels keep the texts they have.
    const auto captions = calc::DepreciationLabels(SelectedMethod(cbGDType));
    if (!captions)
        return;
    auto text = [](std::string_view s) {
        return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    };
    pagekit::SetRightAlignedCaption(lblGDYJ, text(captions->life), kCaptionRight);
    pagekit::SetRightAlignedCaption(lblGDYT, text(captions->used), kCaptionRight);
    pagekit::SetRightAlignedCaption(lblZJE, text(captions->result), kCaptionRight);
}

void TfrmMain::UpdateDepreciation()
{
    // The test is for the presence of a value, so a computed 0 is still written. Without a value
    // the result field keeps its last content.
    if (const auto value = calc::ComputeDepreciation(ReadDepreciation(*this)))
        edtZJE->ValueSetting().SetFloatValue(*value);
}

void TfrmMain::cbGDTypeChange(QObject* /*Sender*/)
{
    UpdateDepreciationLabels();
    UpdateDepreciation();
}

void TfrmMain::edtGDYZChange(QObject* /*Sender*/)
{
    // Writing the salvage raises its own change (UpdateDepreciation) when its text changes.
    edtGDCZ->ValueSetting().SetFloatValue(
        calc::ProposedSalvage(edtGDYZ->ValueSetting().FloatValue(), CalcParams));
    // Needed even after the salvage write: a small change of cost can leave the rounded salvage
    // text as it was, and then no change event recomputes the result for the new cost.
    UpdateDepreciation();
}

void TfrmMain::edtGDZJChange(QObject* /*Sender*/) { UpdateDepreciation(); }
