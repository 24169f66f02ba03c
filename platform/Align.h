#pragma once
// Places the children of one parent the way the VCL's Align and Anchors do, so the main window's
// tables of places and sizes hold as written and the panels follow the window when it is resized.
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace platform {

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TAnchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
constexpr unsigned DefaultAnchors = akLeft | akTop;

class ChildAligner : public QObject {
public:
    // `border` is the parent's inner border (a panel's BorderWidth, a frame's inset).
    explicit ChildAligner(QWidget* parent, QMargins border = {});

    // Aligned children take their strips in the order they were given, by kind: top, bottom,
    // left, right, then client, like the VCL.
    void SetAlign(QWidget* child, TAlign align);
    // Anchors relative to the parent's current size: an anchored right edge keeps its distance to
    // the parent's right edge, and so on. Takes the child's current geometry as its design place.
    void SetAnchors(QWidget* child, unsigned anchors);
    void SetBorder(QMargins border);
    QRect ClientRect() const; // the rectangle left to an alClient child
    void Realign();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Aligned {
        QWidget* child;
        TAlign align;
    };
    struct Anchored {
        QWidget* child;
        unsigned anchors;
        QRect design;
        QSize parentDesign;
    };

    QWidget* FParent;
    QMargins FBorder;
    std::vector<Aligned> FAligned;
    std::vector<Anchored> FAnchored;
    QRect FClient;
};

} // namespace platform
