#pragma once
// The chooser of the standard monthly 专项附加扣除 the withholding page offers: the taxpayer's
// situation in, the monthly total (iit::SumAdditionalDeductions) out.
#include "core/Withholding.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class TEditEx;

class AdditionalDeductionsDialog : public QDialog {
public:
    explicit AdditionalDeductionsDialog(QWidget* owner);

    iit::AdditionalDeductionChoice Choice() const;
    void SetChoice(const iit::AdditionalDeductionChoice& choice);
    iit::Cents Sum() const { return iit::SumAdditionalDeductions(Choice()); }

    QSpinBox* spnChildren;
    QSpinBox* spnInfants;
    QCheckBox* chkEducation;
    QComboBox* cbHousing; // in the order of iit::Housing
    QComboBox* cbElderly; // in the order of iit::ElderlyCare
    TEditEx* edtElderlyShare; // a sibling's share, with cbElderly at 分摊
    QLabel* lblSum;

private:
    void Update();
};
