#include "app/pages/PageKit.h"

#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/PngImage.h"
#include "platform/Skin.h"
#include "winapi/ClipboardBlock.h"

#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QFileDialog>
#include <QSaveFile>
#include <QGuiApplication>
#include <QMimeData>

#ifndef TALVEX_CHART_MODULE
#error "TALVEX_CHART_MODULE (the chart module's file name) comes from the build"
#endif

namespace pagekit {

TShowMonthChartFn MonthChartEntry()
{
    static const auto entry = reinterpret_cast<TShowMonthChartFn>(
        platform::ResolveProgramModule(TALVEX_CHART_MODULE, kShowMonthChartSymbol));
    return entry;
}

QLabel* Label(QWidget* parent, const char* name, const QString& caption, QPoint at, QWidget* buddy)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(at);
    label->adjustSize();
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

void SetRightAlignedCaption(QLabel* label, const QString& caption, int right)
{
    label->setText(caption);
    label->adjustSize();
    label->move(right - label->width(), label->y());
}

QLabel* RightCaption(QWidget* parent, const char* name, const QString& caption, int right, int top)
{
    QLabel* label = Label(parent, name, caption, {0, top + 6});
    SetRightAlignedCaption(label, caption, right);
    return label;
}

void NameByCaption(QComboBox* box, QLabel* caption)
{
    caption->setBuddy(box);
    box->setAccessibleName(caption->text());
}

void NameWindow(QWidget* window, const char* name, const QString& title, const QWidget* owner)
{
    window->setObjectName(QString::fromLatin1(name));
    window->setWindowTitle(title);
    if (owner)
        window->setFont(owner->font());
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, QRect place)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    platform::SetSkinClass(button, "TButton");
    if (place.isValid())
        button->setGeometry(place);
    return button;
}

QDateEdit* DatePicker(QWidget* parent, const char* name, QRect place)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setGeometry(place);
    picker->setCalendarPopup(false);
    picker->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    platform::SetSkinClass(picker, "TDateTimePicker");
    return picker;
}

void NameCell(QWidget* control, const QLabel* row, const QString& column)
{
    control->setAccessibleName(row->text() + QLatin1Char(' ') + column);
}

void MakeResult(TButtonEdit* edit)
{
    edit->SetReadOnly(true);
    edit->SetTabStop(false);
    edit->SetColor(kResultBack);
}

void AddCopyButton(TButtonEdit* edit)
{
    static const QImage picture = ReadPngFile(QStringLiteral(":/art/copy_button.png"));
    TEditButton& button = edit->RightButton();
    button.SetImage(picture);
    button.SetAutoWidth(true);
    button.SetRightMargin(5);
    button.SetTopMargin(-5);
    button.SetVisible(true);
    button.Glyph()->setAccessibleName(QStringLiteral("复制"));
    QObject::connect(edit, &TButtonEdit::rightButtonClicked, edit, [edit] {
        const QString text = edit->Text();
        if (text.isEmpty())
            return;
        CopyToClipboard(text);
        TellCopied(edit);
    });
}

void CopyToClipboard(const QString& text)
{
    if (text.isEmpty())
        return;
    const std::vector<char16_t> block = UnicodeTextBlock(text.toStdU16String());
    // The clipboard takes the text up to the block's terminator.
    auto* data = new QMimeData;
    data->setText(QString::fromUtf16(block.data()));
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void TellCopied(QWidget* from)
{
    platform::MessageBox(from->window(), QStringLiteral("已将数据复制到剪贴板中"), QStringLiteral("完成"),
                         platform::MsgIcon::Information, platform::MsgButtons::Ok);
}

void ShowError(QWidget* owner, const QString& text) { platform::ShowErrorBox(owner->window(), text); }

QString AskCsvFileName(QWidget* owner, const QString& fileName)
{
    QFileDialog dialog(owner->window(), QStringLiteral("保存为CSV"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("CSV 文件 (*.csv)"));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

bool WriteWholeFile(const QString& fileName, const std::string& bytes, QString& error)
{
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly) &&
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size()) &&
        file.commit())
        return true;
    error = QStringLiteral("无法保存文件 %1：%2").arg(fileName, file.errorString());
    return false;
}

iit::Cents FieldCents(const TCustomEditEx& edit)
{
    QString text = edit.Text();
    text.remove(QLatin1Char(','));
    return iit::ParseMoney(text.toStdString()).value_or(0);
}

TButtonEdit* ResultField(QWidget* parent, const char* name, QRect place, const TNumberLook& look)
{
    auto* edit = NumberField<TButtonEdit>(parent, name, place, look);
    MakeResult(edit);
    return edit;
}

QComboBox* ChoiceBox(QWidget* parent, const char* name, QRect place, const QStringList& items,
                     QLabel* caption)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(place);
    box->addItems(items);
    NameByCaption(box, caption);
    return box;
}

QPushButton* CopyButton(QWidget* parent, const char* name, QRect place)
{
    QPushButton* button = Button(parent, name, QStringLiteral("复制"), place);
    button->setToolTip(QStringLiteral("以制表符分隔，可直接粘贴到电子表格"));
    return button;
}

QString CopyRow(const QString& caption, const QString& value)
{
    return caption + QLatin1Char('\t') + value + QLatin1Char('\n');
}

QString RateText(int percent) { return QStringLiteral("%1%").arg(percent); }

QString PlainMoney(iit::Cents amount) { return QString::fromStdString(iit::FormatMoney(amount)); }

QString MoneyText(iit::Cents amount) { return QString::fromStdString(iit::FormatMoney(amount, true)); }

} // namespace pagekit
