#pragma once
// What every page builds with: captions, number fields and their looks, read-only results with
// their copy button, exact money for the fields that hold it, and the chart module's entry.
#include "app/chart/MonthChart.h"
#include "controls/ButtonEdit.h"
#include "controls/EditEx.h"
#include "core/CalcField.h"
#include "core/Money.h"

#include <QColor>
#include <QLabel>
#include <QRect>
#include <QString>

class QComboBox;
class QDateEdit;
class QPushButton;

#include <exception>
#include <string>

namespace pagekit {

// Read-only result fields (15138814).
inline const QColor kResultBack(0xFE, 0xFF, 0xE6);
inline const QString kImeName = QStringLiteral("极品五笔输入法5.0");

// An AutoSize caption with its top-left corner at `at`. With a `buddy`, the caption is what a
// screen reader calls that control, also after the caption changes.
QLabel* Label(QWidget* parent, const char* name, const QString& caption, QPoint at, QWidget* buddy = nullptr);

// An AutoSize caption whose right edge stays at `right` (right-aligned captions that change).
void SetRightAlignedCaption(QLabel* label, const QString& caption, int right);

// A caption whose right edge stays at `right`, level with a field whose top is `top`.
QLabel* RightCaption(QWidget* parent, const char* name, const QString& caption, int right, int top);

// Makes `caption` the combo box's buddy and its name: a screen reader would otherwise read a combo
// box as its current item.
void NameByCaption(QComboBox* box, QLabel* caption);

// A window of a page's own (a dialog or a tool window): its object name, its title, and the
// font of `owner` (the page or main window that opens it), as every window of the program has.
void NameWindow(QWidget* window, const char* name, const QString& title, const QWidget* owner);

// A push button of the skin's kind.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption, QRect place = {});

// A date picker as the forms have it: no calendar, up and down arrows, yyyy-MM-dd.
QDateEdit* DatePicker(QWidget* parent, const char* name, QRect place);

// Names a control in a grid by its row's caption, a space and its column's caption.
void NameCell(QWidget* control, const QLabel* row, const QString& column);

// A number field of that look, right-aligned. Its value settings come first; the caller sets
// any initial text last.
template <class Edit>
Edit* NumberField(QWidget* parent, const char* name, QRect place, const TNumberLook& look)
{
    auto* edit = new Edit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(place);
    edit->ValueSetting().SetValueType(TValueType::vtFloat);
    edit->ValueSetting().SetLook(look);
    edit->SetAlignment(taRightJustify);
    edit->SetImeName(kImeName);
    return edit;
}

// A read-only result: not a tab stop, the result colour.
void MakeResult(TButtonEdit* edit);

// A read-only result field of that look.
TButtonEdit* ResultField(QWidget* parent, const char* name, QRect place, const TNumberLook& look);

// A combo box of `items`, named by its caption.
QComboBox* ChoiceBox(QWidget* parent, const char* name, QRect place, const QStringList& items,
                     QLabel* caption);

// "复制" under a tab of figures: it copies the tab as rows for a spreadsheet (CopyRow).
QPushButton* CopyButton(QWidget* parent, const char* name, QRect place);

// One "caption<TAB>value" row of a copied tab.
QString CopyRow(const QString& caption, const QString& value);

// A rate as the tax pages show it: "20%".
QString RateText(int percent);

// Cents as a copied row gives them, without separators: "27480.00".
QString PlainMoney(iit::Cents amount);

// The copy button at a result's right: a click puts the shown text on the clipboard and says so.
void AddCopyButton(TButtonEdit* edit);

// Puts a text on the system clipboard as Unicode text; an empty text leaves it untouched.
void CopyToClipboard(const QString& text);

// "已将数据复制到剪贴板中", over the window that `from` is in.
void TellCopied(QWidget* from);

// The standard error box over `owner`'s window.
void ShowError(QWidget* owner, const QString& text);

// Runs a click's work; an error escaping it goes to the standard error box over `owner`'s window
// here, never through the toolkit's signal machinery.
template <class Work> void Guarded(QWidget* owner, Work work)
{
    try {
        work();
    } catch (const std::exception& e) {
        ShowError(owner, QString::fromUtf8(e.what()));
    }
}
// Asks where to save a table as CSV, suggesting `fileName`; empty when the user cancels.
QString AskCsvFileName(QWidget* owner, const QString& fileName);

// Writes `bytes` to the file whole or not at all; false with the reason in `error`.
bool WriteWholeFile(const QString& fileName, const std::string& bytes, QString& error);

// Exact money of a field: its text as shown, without thousands separators, straight into cents
// and never through a binary fraction. Empty or unreadable text reads as 0, as every field does.
iit::Cents FieldCents(const TCustomEditEx& edit);

// Cents as the fields show money: "27,480.00".
QString MoneyText(iit::Cents amount);

// The chart module's entry, loaded once; null when it is missing or does not load, and a window
// then shows its table alone.
TShowMonthChartFn MonthChartEntry();

// A UTF-8 text of the rules as a QString.
inline QString Text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace pagekit
