// The real program with an observer for the end-to-end tests: it answers "state" on a local socket
// (path in TALVEX_PROBE_SOCKET) with the visible state a user would read off the screen.
#include "app/Program.h"
#include "app/uFrmMain.h"
#include "controls/EditEx.h"
#include "controls/ImgButton.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSet>

namespace {

// The named widgets painted since the start: a widget shown only for a moment (a progress bar
// under a quick import) still counts as seen, however late the test asks.
class PaintLog : public QObject {
public:
    using QObject::QObject;
    QJsonArray Names() const
    {
        QJsonArray names;
        for (const QString& name : FNames)
            names.append(name);
        return names;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && !watched->objectName().isEmpty())
            FNames.insert(watched->objectName());
        return false;
    }

private:
    QSet<QString> FNames;
};

QByteArray State(TfrmMain& w, const PaintLog& painted)
{
    QJsonObject state;
    state["caption"] = w.findChild<QLabel*>(QStringLiteral("lblCaption"))->text();
    state["page"] = w.currentPageIndex();
    QJsonArray checked;
    for (auto* b : w.findChildren<TImgCheckButton*>())
        if (b->Checked())
            checked.append(b->objectName());
    state["checked"] = checked;
    QJsonObject texts;
    for (auto* e : w.findChildren<TCustomEditEx*>())
        texts[e->objectName()] = e->Text();
    for (auto* l : w.findChildren<QLabel*>())
        if (!l->objectName().isEmpty())
            texts[l->objectName()] = l->text();
    state["texts"] = texts;
    QJsonArray windows;
    // The program's other windows by title: where their named buttons and fields are on the
    // screen, to click them, and what their named captions read.
    QJsonObject controls;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        windows.append(top->windowTitle());
        if (top == &w)
            continue;
        QJsonObject places;
        QJsonObject captions;
        for (QWidget* c : top->findChildren<QWidget*>()) {
            if (c->objectName().isEmpty() || !c->isVisible())
                continue;
            if (auto* label = qobject_cast<QLabel*>(c))
                captions[c->objectName()] = label->text();
            const QPoint at = c->mapToGlobal(QPoint(0, 0));
            places[c->objectName()] = QJsonArray{at.x(), at.y(), c->width(), c->height()};
        }
        controls[top->windowTitle()] = QJsonObject{{"places", places}, {"texts", captions}};
    }
    state["windows"] = windows;
    state["controls"] = controls;
    state["painted"] = painted.Names();
    return QJsonDocument(state).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

int main(int argc, char** argv)
{
    return RunTalvex(argc, argv, [](TfrmMain& w) {
        auto* painted = new PaintLog(&w);
        qApp->installEventFilter(painted);
        auto* server = new QLocalServer(&w);
        const QString path = qEnvironmentVariable("TALVEX_PROBE_SOCKET");
        QLocalServer::removeServer(path);
        server->listen(path);
        QObject::connect(server, &QLocalServer::newConnection, server, [server, painted, &w] {
            while (QLocalSocket* s = server->nextPendingConnection()) {
                QObject::connect(s, &QLocalSocket::readyRead, s, [s, painted, &w] {
                    while (s->canReadLine()) {
                        s->readLine();
                        s->write(State(w, *painted));
                        s->flush();
                    }
                });
                QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    });
}
