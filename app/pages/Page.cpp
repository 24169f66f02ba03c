#include "app/pages/Page.h"

#include "platform/Skin.h"

Page::Page(QWidget* parent, const PageContext& context, const char* name, const QString& title)
    : QWidget(parent)
{
    setObjectName(QString::fromLatin1(name));
    platform::SetSkinClass(this, "TTabSheet");
    setWindowTitle(title); // never shown
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Children are placed and anchored at the design size; the page area gives the page its
    // real size when it takes the page.
    resize(context.designSize);
    setVisible(false);
}
