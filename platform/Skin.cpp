/*
 * Picks a style sheet for the controls of a window and applies it. A walk over a container's
 * direct children resolves a class name for each control, offers the control to the OnSkinControl
 * hook and, if the hook declines, maps the name to a kind whose sheet is looked up in FSheets. The
 * walk recurses into containers, but an explicitly hidden one gets an event filter that resumes
 * the walk at its first Show event. Sheets, SkinControls, DisableTag and the hook are read during
 * the walk, so they must be set before SkinForm runs.
 */
#include "platform/Skin.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QPointer>
#include <QVariant>

namespace platform {

namespace {
// The dynamic property that carries SetSkinClass's name.
constexpr char kSkinClassProperty[] = "VclClass";
} // namespace

void SetSkinClass(QWidget* control, const char* className)
{
    control->setProperty(kSkinClassProperty, QString::fromLatin1(className));
}

QString SkinClassName(const QWidget* control)
{
    const QString own = QString::fromLatin1(control->metaObject()->className());
    if (own.startsWith(QLatin1Char('T')))
        return own; // the program's own controls carry their names
    // The property outranks the casts below, so a plain QFrame marked "TPanel" reports TPanel. No
    // cast yields TPanel, TTabSheet or TEditEx; those come from here or from the class's own name.
    if (const QVariant v = control->property(kSkinClassProperty); v.isValid())
        return v.toString();
    if (qobject_cast<const QGroupBox*>(control))
        return QStringLiteral("TGroupBox");
    if (qobject_cast<const QCheckBox*>(control))
        return QStringLiteral("TCheckBox");
    if (qobject_cast<const QRadioButton*>(control))
        return QStringLiteral("TRadioButton");
    if (qobject_cast<const QPushButton*>(control))
        return QStringLiteral("TButton");
    if (qobject_cast<const QComboBox*>(control))
        return QStringLiteral("TComboBox");
    if (qobject_cast<const QDateEdit*>(control))
        return QStringLiteral("TDateTimePicker");
    if (qobject_cast<const QLineEdit*>(control))
        return QStringLiteral("TEdit");
    if (qobject_cast<const QLabel*>(control))
        return QStringLiteral("TLabel");
    // A QTabWidget keeps its pages in an inner QStackedWidget, so both the widget and that stack
    // report TPageControl.
    if (qobject_cast<const QStackedWidget*>(control) || qobject_cast<const QTabWidget*>(control))
        return QStringLiteral("TPageControl");
    if (qobject_cast<const QScrollBar*>(control))
        return QStringLiteral("TScrollBar");
    if (qobject_cast<const QProgressBar*>(control))
        return QStringLiteral("TProgressBar");
    // An unmatched widget reports its Qt class name, such as "QFrame", which SkinKindOf turns into
    // xcCount.
    return own;
}

// Compares case-sensitively with the mixed-case name, not the upper-case form the hook receives.
// "TLabel" has no branch, so labels end as xcCount.
TSkinControl SkinKindOf(const QWidget* control)
{
    const QString name = SkinClassName(control);
    if (name == QLatin1String("TGroupBox"))
        return xcGroupBox;
    if (name == QLatin1String("TCheckBox"))
        return xcCheckBox;
    if (name == QLatin1String("TRadioButton"))
        return xcRadioButton;
    if (name == QLatin1String("TButton"))
        return xcButton;
    if (name == QLatin1String("TComboBox"))
        return xcCombo;
    if (name == QLatin1String("TDateTimePicker"))
        return xcSpin;
    if (name == QLatin1String("TPageControl") || name == QLatin1String("TTabSheet"))
        return xcTab;
    if (name == QLatin1String("TPanel"))
        return xcPanel;
    if (name == QLatin1String("TScrollBar"))
        return xcScrollbar;
    if (name == QLatin1String("TProgressBar"))
        return xcProgress;
    if (name == QLatin1String("TEdit") || name == QLatin1String("TEditEx") ||
        name == QLatin1String("TButtonEdit") || name == QLatin1String("TCustomEditEx"))
        return xcEdit;
    return xcCount;
}

int ControlTag(const QWidget* control) { return control->property("Tag").toInt(); }
void SetControlTag(QWidget* control, int tag) { control->setProperty("Tag", tag); }

// Skins a container's children the first time it is shown.
class TSkinData::DeferredSkin : public QObject {
public:
    // Being a child of the container, the filter is destroyed with it. The form is held as a plain
    // pointer and must still exist when the container is shown.
    DeferredSkin(TSkinData* skin, QWidget* form, QWidget* container)
        : QObject(container), FSkin(skin), FForm(form), FContainer(container)
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // FSkin turns null if the engine is destroyed first, and the container then stays
        // unskinned. The filter is removed before the walk so a later Show does not repeat it, and
        // deletion is deferred because this object is still handling the event.
        if (watched == FContainer && event->type() == QEvent::Show && FSkin) {
            FContainer->removeEventFilter(this);
            FSkin->SkinChildren(FForm, FContainer);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<TSkinData> FSkin;
    QWidget* FForm;
    QWidget* FContainer;
};

TSkinData::TSkinData(QObject* owner) : QObject(owner) {}

void TSkinData::SkinForm(QWidget* form)
{
    if (!Active || !form)
        return;
    SkinChildren(form, form);
}

void TSkinData::SkinWhenShown(QWidget* form, QWidget* container)
{
    if (Active && form && container)
        container->installEventFilter(new DeferredSkin(this, form, container));
}

void TSkinData::SkinChildren(QWidget* form, QWidget* container)
{
    // Every control the window owns is visited with the window as `form`, as the engine walks a
    // form's components; composite controls are skinned as one.
    const auto children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : children) {
        // Dialogs and popups parented to the container are windows of their own and need their own
        // SkinForm call.
        if (control->isWindow())
            continue;
        // The tag exempts only the control itself; its children are still visited below.
        if (ControlTag(control) != DisableTag) {
            QObject* skinned = nullptr;
            const QString cls = SkinClassName(control).toUpper();
            if (OnSkinControl)
                OnSkinControl(this, this, form, control, cls, skinned);
            // A hook that sets `skinned` has dealt with the control, so no sheet is applied.
            if (!skinned) {
                const TSkinControl kind = SkinKindOf(control);
                // xcCount must be ruled out first: it equals the bitset's size, and testing that
                // position throws std::out_of_range.
                if (kind != xcCount && SkinControls.Contains(kind)) {
                    QString sheet = FSheets.value(kind);
                    // A skinned edit keeps the background colour its form gave it.
                    const QColor base = control->palette().color(QPalette::Base);
                    // The rule goes last so that it overrides an equally specific one in the
                    // sheet. A base of #ffffe1 appends " QLineEdit { background-color: #ffffe1;
                    // }".
                    if (kind == xcEdit && base != QColor(Qt::white) && !sheet.isEmpty())
                        sheet += QStringLiteral(" QLineEdit { background-color: %1; }").arg(base.name());
                    // Setting a style sheet repolishes the widget even when the text is the same,
                    // so a repeated walk skips it.
                    if (!sheet.isEmpty() && control->styleSheet() != sheet)
                        control->setStyleSheet(sheet);
                }
            }
        }
        // Without this stop the inner editor of a combo box or date picker would be visited as a
        // TEdit and get a sheet of its own.
        const bool composite = qobject_cast<QAbstractSpinBox*>(control) ||
            qobject_cast<QComboBox*>(control) || qobject_cast<QLineEdit*>(control) ||
            qobject_cast<QAbstractButton*>(control) || control->property("SkinOpaque").toBool();
        if (composite)
            continue;
        // Children of a window not yet shown also count as hidden. The explicit flag singles out
        // those on which show or hide was called; without it nearly the whole window would be
        // deferred.
        if (control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            // A hidden container (a page not yet shown) is skinned when it first shows: a style
            // sheet per control costs memory, and most pages are never opened in a session.
            control->installEventFilter(new DeferredSkin(this, form, control));
            continue;
        }
        SkinChildren(form, control);
    }
}

} // namespace platform
