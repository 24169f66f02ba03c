#pragma once
// A page control without tabs: the pages are chosen from code. Selecting a page from code raises no
// events; whoever navigates raises OnChanging and OnChange itself, as the main window does.
#include "platform/Skin.h"

#include <QStackedWidget>
#include <functional>

namespace platform {

class TPageControl : public QStackedWidget {
public:
    explicit TPageControl(QWidget* parent = nullptr) : QStackedWidget(parent)
    {
        platform::SetSkinClass(this, "TPageControl");
    }

    std::function<void(QObject* sender, bool& allowChange)> OnChanging;
    std::function<void(QObject* sender)> OnChange;

    int ActivePageIndex() const { return currentIndex(); }
    void SetActivePageIndex(int index) { setCurrentIndex(index); }
};

} // namespace platform
