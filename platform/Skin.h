#pragma once
// A small skin engine: one style sheet per kind of control, the set of kinds to skin, the tag that
// exempts a control, and a hook asked about every control before it is skinned.
#include <QHash>
#include <QObject>
#include <QString>
#include <bitset>
#include <functional>

class QWidget;

namespace platform {

enum TSkinControl {
    xcMainMenu,
    xcPopupMenu,
    xcToolbar,
    xcControlbar,
    xcMenuItem,
    xcCombo,
    xcCheckBox,
    xcRadioButton,
    xcProgress,
    xcScrollbar,
    xcEdit,
    xcButton,
    xcBitBtn,
    xcSpeedButton,
    xcPanel,
    xcGroupBox,
    xcStatusBar,
    xcTab,
    xcTrackBar,
    xcSystemMenu,
    xcSpin,
    xcFastReport,
    xcCount
};

class TSkinControls {
public:
    TSkinControls() = default;
    TSkinControls(std::initializer_list<TSkinControl> kinds)
    {
        for (auto k : kinds)
            FSet.set(k);
    }
    bool Contains(TSkinControl k) const { return FSet.test(k); }
    void Include(TSkinControl k) { FSet.set(k); }
    void Exclude(TSkinControl k) { FSet.reset(k); }
    bool operator==(const TSkinControls&) const = default;

private:
    std::bitset<xcCount> FSet;
};

// The class name the skin engine reports for a control ("TGroupBox", "TEditEx", ...). A Qt widget
// standing in for a platform control says which one with SetSkinClass.
QString SkinClassName(const QWidget* control);
void SetSkinClass(QWidget* control, const char* className);
// The kind a control is skinned as, or xcCount for kinds the engine does not skin.
TSkinControl SkinKindOf(const QWidget* control);
// A control's Tag, kept as the dynamic property "Tag" (0 when unset).
int ControlTag(const QWidget* control);
void SetControlTag(QWidget* control, int tag);

class TSkinData : public QObject {
public:
    // Sender, SkinData, Form (the container being walked), Control, ControlClass (upper case),
    // SkinnedControl (in/out, empty on entry).
    using TOnSkinControl =
        std::function<void(QObject* Sender, TSkinData* SkinData, QWidget* Form, QWidget* Control,
                           const QString& ControlClass, QObject*& SkinnedControl)>;

    explicit TSkinData(QObject* owner = nullptr);

    bool Active = true;
    TSkinControls SkinControls;
    int DisableTag = 99;
    TOnSkinControl OnSkinControl;

    // The style sheet applied to each kind (the embedded skin).
    void SetSkinSheet(TSkinControl kind, const QString& sheet) { FSheets.insert(kind, sheet); }
    QString SkinSheet(TSkinControl kind) const { return FSheets.value(kind); }

    // Skins a window: its own background, then every control below it, walking each container's
    // children with that container as `Form` (the window itself at the top).
    void SkinForm(QWidget* form);
    // Skins a container added to a window after SkinForm, when it is first shown.
    void SkinWhenShown(QWidget* form, QWidget* container);

private:
    class DeferredSkin;
    void SkinChildren(QWidget* form, QWidget* container);
    QHash<int, QString> FSheets;
};

} // namespace platform
