#include "platform/Align.h"

#include <QEvent>
#include <QWidget>

namespace platform {

ChildAligner::ChildAligner(QWidget* parent, QMargins border)
    : QObject(parent), FParent(parent), FBorder(border)
{
    parent->installEventFilter(this);
}

void ChildAligner::SetAlign(QWidget* child, TAlign align)
{
    FAligned.push_back({child, align});
    Realign();
}

void ChildAligner::SetAnchors(QWidget* child, unsigned anchors)
{
    FAnchored.push_back({child, anchors, child->geometry(), FParent->size()});
}

void ChildAligner::SetBorder(QMargins border)
{
    FBorder = border;
    Realign();
}

QRect ChildAligner::ClientRect() const { return FClient; }

void ChildAligner::Realign()
{
    QRect r = FParent->rect().marginsRemoved(FBorder);
    const TAlign order[] = {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight,
                            TAlign::alClient};
    for (TAlign pass : order) {
        for (const Aligned& a : FAligned) {
            if (a.align != pass || !a.child->isVisibleTo(FParent))
                continue;
            QWidget* c = a.child;
            switch (pass) {
            case TAlign::alTop:
                c->setGeometry(r.left(), r.top(), r.width(), c->height());
                r.setTop(r.top() + c->height());
                break;
            case TAlign::alBottom:
                c->setGeometry(r.left(), r.bottom() + 1 - c->height(), r.width(), c->height());
                r.setBottom(r.bottom() - c->height());
                break;
            case TAlign::alLeft:
                c->setGeometry(r.left(), r.top(), c->width(), r.height());
                r.setLeft(r.left() + c->width());
                break;
            case TAlign::alRight:
                c->setGeometry(r.right() + 1 - c->width(), r.top(), c->width(), r.height());
                r.setRight(r.right() - c->width());
                break;
            case TAlign::alClient:
                c->setGeometry(r);
                break;
            case TAlign::alNone:
                break;
            }
        }
    }
    FClient = r;

    const QSize now = FParent->size();
    for (const Anchored& a : FAnchored) {
        const int dw = now.width() - a.parentDesign.width();
        const int dh = now.height() - a.parentDesign.height();
        QRect g = a.design;
        if (a.anchors & akRight) {
            if (a.anchors & akLeft)
                g.setWidth(std::max(0, g.width() + dw));
            else
                g.moveLeft(g.left() + dw);
        }
        if (a.anchors & akBottom) {
            if (a.anchors & akTop)
                g.setHeight(std::max(0, g.height() + dh));
            else
                g.moveTop(g.top() + dh);
        }
        a.child->setGeometry(g);
    }
}

bool ChildAligner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FParent && event->type() == QEvent::Resize)
        Realign();
    return QObject::eventFilter(watched, event);
}

} // namespace platform
