#pragma once
// A page control without tabs: the pages are chosen from code, and choosing one raises no events.
#include "platform/Skin.h"

#include <QStackedWidget>

namespace platform {

class TPageControl : public QStackedWidget {
public:
    explicit TPageControl(QWidget* parent = nullptr) : QStackedWidget(parent)
    {
        platform::SetSkinClass(this, "TPageControl");
    }

    int ActivePageIndex() const { return currentIndex(); }
    void SetActivePageIndex(int index) { setCurrentIndex(index); }
};

} // namespace platform
