/*
 * Builds a fixed-size About dialog entirely in its constructor, with pixel positions for the logo,
 * product name, version and button. The owner's font is taken over before the labels exist, so
 * that their adjustSize calls measure the text in the font shown. The button ends the dialog
 * through accept, which hides it without deleting it, so the caller can run the same object again.
 */
#include "app/uFrmAbout.h"

#include "platform/PngImage.h"
#include "talvex/Version.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

TfrmAbout::TfrmAbout(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于"));
    // A dialog frame: fixed size, no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(263, 111);
    // A dialog is a window of its own, and Qt does not hand a parent's font down to it.
    if (owner)
        setFont(owner->font());

    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 8, 150, 53);
    ProgramIcon->setPixmap(QPixmap::fromImage(ReadPngFile(QStringLiteral(":/art/about_logo.png"))));

    ProductName = new QLabel(QStringLiteral("Talvex"), this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->move(174, 8);
    ProductName->adjustSize();

    Version = new QLabel(QStringLiteral("Ver " TALVEX_VERSION), this);
    Version->setObjectName(QStringLiteral("Version"));
    Version->move(174, 34);
    Version->adjustSize();

    OKButton = new QPushButton(QStringLiteral("确定"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(174, 77, 60, 22);
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}
