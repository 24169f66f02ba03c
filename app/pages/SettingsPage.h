#pragma once
// The ten rates: shown when the page opens, applied and saved by 保存设置, and on leaving the page
// with changes, after asking.
#include "app/pages/Page.h"
#include "core/CalcParams.h"

#include <array>

class TEditEx;

class SettingsPage : public Page {
    Q_OBJECT
public:
    SettingsPage(QWidget* parent, const PageContext& context);

    void leaving() override;
    void entered() override;

private:
    bool modified() const;
    void apply();
    void saveClicked();

    Rates& rates;
    std::array<TEditEx*, kRates.size()> rateEdits; // in the rates' order
};
