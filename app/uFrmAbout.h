#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// The About box: logo, product name, version and an OK button. Kept for the whole run, hidden.
class TfrmAbout : public QDialog {
public:
    explicit TfrmAbout(QWidget* owner);

    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QPushButton* OKButton;
};
