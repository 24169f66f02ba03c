/*
 * Makes the self-painted buttons usable through Qt's accessibility layer. Once
 * InstallControlsAccessibility has registered Factory, Qt passes it a class name and an object and
 * gets back an interface object or null. The template supplies the button role and a press action
 * that ends in the widget's own Press(); the image buttons add their caption and check state on
 * top.
 */
#include "controls/ControlsAccessible.h"

#include "controls/ButtonEdit.h"
#include "controls/ImgButton.h"

#include <QAccessibleWidget>

namespace {

// Shared by both kinds: a push button that presses through `press`.
template <class Widget> class PaintedButtonAccessible : public QAccessibleWidget {
public:
    explicit PaintedButtonAccessible(Widget* w) : QAccessibleWidget(w, QAccessible::Button) {}

    QStringList actionNames() const override
    {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction())
            static_cast<Widget*>(widget())->Press();
        else
            QAccessibleWidget::doAction(action);
    }
};

// The caption is painted, so it is the name unless the program sets another; a check button is
// a toggle that shows whether it is down.
class ImgButtonAccessible : public PaintedButtonAccessible<TImgControl> {
public:
    using PaintedButtonAccessible::PaintedButtonAccessible;

    QString text(QAccessible::Text t) const override
    {
        const auto* button = static_cast<const TImgControl*>(widget());
        if (t == QAccessible::Name && button->accessibleName().isEmpty())
            return button->Caption();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // The cast gives null for an image button that is not a check button, which then reports
        // no checkable state.
        if (const auto* check = qobject_cast<const TImgCheckButton*>(widget())) {
            s.checkable = true;
            s.checked = check->Checked();
        }
        return s;
    }
};

using GlyphAccessible = PaintedButtonAccessible<TGlyph>;

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    // Qt tries the class names up the inheritance chain, so the base name also catches derived
    // buttons such as TImgCheckButton.
    if (className == QLatin1String("TImgControl"))
        if (auto* button = qobject_cast<TImgControl*>(object))
            return new ImgButtonAccessible(button);
    if (className == QLatin1String("TGlyph"))
        if (auto* glyph = qobject_cast<TGlyph*>(object))
            return new GlyphAccessible(glyph);
    return nullptr;
}

} // namespace

void InstallControlsAccessibility()
{
    // The initialiser of a local static runs once, so widget constructors can call this
    // repeatedly.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(installed);
}
