// Accessible names and keyboard order of the main window, in one table per kind of name.
#include "app/uFrmMainAccessible.h"

#include "app/uFrmMain.h"
#include "controls/ButtonEdit.h"
#include "controls/ImgButton.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QLabel>

namespace {

// A field named by the caption beside it. The label becomes the field's buddy, which Qt's
// accessibility reads for the name, so a caption that changes (page 3) renames its field too.
struct Labelled {
    const char* label;
    const char* field;
};
constexpr Labelled kLabelled[] = {
    // 金额大写, with its hidden date pair
    {"Label1", "edtXXJE"},
    {"Label2", "edtDXJE"},
    {"Label3", "edtXXRQ"},
    {"Label4", "edtDXRQ"},
    // 四金及个税计算
    {"Label5", "edtSQSR"},
    {"Label6", "edtSJJS"},
    {"Label13", "edtKCSJ"},
    {"Label14", "edtYJGS"},
    {"Label15", "edtSHSR"},
    // 滞纳金计算
    {"Label16", "edtYJJE"},
    {"Label17", "edtYJRQ"},
    {"Label18", "edtSJRQ"},
    {"Label19", "edtZLTS"},
    {"Label20", "edtZLJE"},
    {"Label21", "edtHJJE"},
    // 固定资产折旧计算, with its hidden rate pair
    {"Label22", "cbGDType"},
    {"lblGDYZ", "edtGDYZ"},
    {"lblGDZJ", "edtGDZJ"},
    {"lblGDCZ", "edtGDCZ"},
    {"lblGDYJ", "edtGDYJ"},
    {"lblGDYT", "edtGDYT"},
    {"lblZJE", "edtZJE"},
    {"lblZJL", "edtZJL"},
    {"lblYZJL", "edtYZJL"},
    // 参数设置: the two single rates (the group box's title would be the name otherwise)
    {"Label39", "edtSetZLJE"},
    {"Label42", "edtSetCZL"},
};
// 个税预扣计算, built on its first showing
constexpr Labelled kWithholdingLabelled[] = {
    {"lblYGZ", "edtYGZ"},   {"lblQSYF", "cbQSYF"},  {"lblZXKC", "edtZXKC"},
    {"lblFJKC", "edtFJKC"}, {"lblQTKC", "edtQTKC"}, {"lblNZJ", "edtNZJ"},
};

// A control in a grid: the row's caption, then the column's. A null column takes the control's
// own caption (the fund boxes, each captioned "计算").
struct Cell {
    const char* row;
    const char* column;
    const char* field;
};
constexpr Cell kCells[] = {
    // 四金及个税计算
    {"Label7", "Label11", "edtGrYangLao"},
    {"Label7", "Label12", "edtQyYangLao"},
    {"Label7", nullptr, "chkYangLao"},
    {"Label8", "Label11", "edtGrYiLiao"},
    {"Label8", "Label12", "edtQyYiLiao"},
    {"Label8", nullptr, "chkYiLiao"},
    {"Label9", "Label11", "edtGrShiYe"},
    {"Label9", "Label12", "edtQyShiYe"},
    {"Label9", nullptr, "chkShiYe"},
    {"Label10", "Label11", "edtGrZhuFang"},
    {"Label10", "Label12", "edtQyZhuFang"},
    {"Label10", nullptr, "chkZhuFang"},
    // 参数设置
    {"Label33", "Label37", "edtSetGrYangLao"},
    {"Label33", "Label38", "edtSetQyYangLao"},
    {"Label34", "Label37", "edtSetGrYiLiao"},
    {"Label34", "Label38", "edtSetQyYiLiao"},
    {"Label35", "Label37", "edtSetGrShiYe"},
    {"Label35", "Label38", "edtSetQyShiYe"},
    {"Label36", "Label37", "edtSetGrZhuFang"},
    {"Label36", "Label38", "edtSetQyZhuFang"},
};

// The panels of the two web panes; the panes arrive later, after the first paint.
constexpr const char* kAdvertPanels[] = {"pnlTop", "pnlRight"};

const QString kCopyName = QStringLiteral("复制");
const QString kAdvertName = QStringLiteral("广告");

template <class T = QWidget> T* Child(const TfrmMain& form, const char* name)
{
    T* child = form.findChild<T*>(QString::fromLatin1(name));
    Q_ASSERT_X(child, "MakeMainWindowAccessible", name);
    return child;
}

// The web panes are advertising: each is named so as its panel shows it, and nothing in them is
// a Tab stop. The engine's own view takes Tab focus and keeps Tab for the links of its page,
// which would trap the keyboard there; a click still focuses it.
class AdvertPanes : public QObject {
public:
    AdvertPanes(QObject* owner, const QList<QWidget*>& panels) : QObject(owner)
    {
        for (QWidget* panel : panels) {
            panel->setAccessibleName(kAdvertName);
            panel->installEventFilter(this);
            FPanels << panel;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::ChildPolished) {
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child())) {
                if (FPanels.contains(watched) && child->accessibleName().isEmpty())
                    child->setAccessibleName(kAdvertName);
                // A widget's children are polished before it reports in: take those made already.
                Watch(child);
                for (QWidget* inner : child->findChildren<QWidget*>())
                    Watch(inner);
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    void Watch(QWidget* w)
    {
        w->installEventFilter(this);
        if (w->focusPolicy() & Qt::TabFocus)
            w->setFocusPolicy(Qt::ClickFocus);
    }

    QObjectList FPanels;
};

void NameControls(TfrmMain& form)
{
    for (const Labelled& l : kLabelled)
        Child<QLabel>(form, l.label)->setBuddy(Child(form, l.field));

    for (const Cell& c : kCells) {
        QWidget* field = Child(form, c.field);
        const QString column =
            c.column ? Child<QLabel>(form, c.column)->text() : qobject_cast<QAbstractButton*>(field)->text();
        field->setAccessibleName(Child<QLabel>(form, c.row)->text() + QLatin1Char(' ') + column);
    }

    // Every glyph the window shows is a copy button.
    for (TButtonEdit* edit : form.findChildren<TButtonEdit*>())
        if (edit->RightButton().Visible())
            edit->RightButton().Glyph()->setAccessibleName(kCopyName);

    QList<QWidget*> panels;
    for (const char* name : kAdvertPanels)
        panels << Child(form, name);
    new AdvertPanes(&form, panels);
}

// Tab goes round the window in the order its widgets were made: the navigation column, then the
// pages, each built top to bottom and left to right, and a hidden page's controls take no focus.
// So Tab runs from a page's last field to the column and from the column's last button back to
// the page. Only the start needs setting: the column, made first, would take the focus when the
// window opens; the first page's first field takes it, as it did before the column took focus.
void SetFirstFocus(TfrmMain& form) { form.edtXXJE->setFocus(Qt::OtherFocusReason); }

// The withholding page's button is made with the other page buttons but sits below 退出: Tab
// takes the column as it is seen.
void FollowTheColumn(TfrmMain& form) { QWidget::setTabOrder(form.btnExit, form.chkBtnGSYJ); }

} // namespace

void MakeWithholdingPageAccessible(TfrmMain& form)
{
    for (const Labelled& l : kWithholdingLabelled)
        Child<QLabel>(form, l.label)->setBuddy(Child(form, l.field));
}

void MakeMainWindowAccessible(TfrmMain& form)
{
    NameControls(form);
    FollowTheColumn(form);
    SetFirstFocus(form);
}
