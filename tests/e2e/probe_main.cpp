// The real program with an observer for the end-to-end tests: it answers "state" on a local socket
// (path in TALVEX_PROBE_SOCKET) with the visible state a user would read off the screen, from the
// main window or, with --ledger-window, the ledger window alone.
#include "app/Program.h"
#include "app/uFrmMain.h"
#include "controls/EditEx.h"
#include "controls/ImgButton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSet>

#include <algorithm>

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

// A named table's headings, its first rows' cells as shown, and which of them are marked by a
// colour of their own (a background the model gives).
QJsonObject TableState(const QAbstractItemView* view)
{
    const QAbstractItemModel* model = view->model();
    QJsonObject table;
    if (!model)
        return table;
    QJsonArray headings;
    for (int c = 0; c < model->columnCount(); ++c)
        headings.append(model->headerData(c, Qt::Horizontal).toString().remove(QLatin1Char('\n')));
    QJsonArray rows;
    QJsonArray marked;
    const int shown = std::min(model->rowCount(), 100);
    for (int r = 0; r < shown; ++r) {
        QJsonArray cells;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex cell = model->index(r, c);
            cells.append(cell.data().toString());
            if (cell.data(Qt::BackgroundRole).isValid())
                marked.append(QJsonArray{r, c});
        }
        rows.append(cells);
    }
    table["headings"] = headings;
    table["rows"] = rows;
    table["row_count"] = model->rowCount();
    table["marked"] = marked;
    return table;
}

// `w` is the main window, or null when the program runs the ledger window alone.
QByteArray State(const TfrmMain* w, const PaintLog& painted)
{
    QJsonObject state;
    if (w) {
        state["caption"] = w->findChild<QLabel*>(QStringLiteral("lblCaption"))->text();
        state["page"] = w->currentPageIndex();
        QJsonArray checked;
        for (auto* b : w->findChildren<TImgCheckButton*>())
            if (b->Checked())
                checked.append(b->objectName());
        state["checked"] = checked;
        QJsonObject texts;
        for (auto* e : w->findChildren<TCustomEditEx*>())
            texts[e->objectName()] = e->Text();
        for (auto* l : w->findChildren<QLabel*>())
            if (!l->objectName().isEmpty())
                texts[l->objectName()] = l->text();
        state["texts"] = texts;
    }
    QJsonArray windows;
    // The program's other windows by title: where their named buttons and fields are on the
    // screen, to click them, and what their named captions read.
    QJsonObject controls;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        windows.append(top->windowTitle());
        if (top == w)
            continue;
        QJsonObject places;
        QJsonObject captions;
        QJsonObject tables;
        for (QWidget* c : top->findChildren<QWidget*>()) {
            if (c->objectName().isEmpty() || !c->isVisible())
                continue;
            if (auto* label = qobject_cast<QLabel*>(c))
                captions[c->objectName()] = label->text();
            if (auto* view = qobject_cast<QAbstractItemView*>(c))
                tables[c->objectName()] = TableState(view);
            const QPoint at = c->mapToGlobal(QPoint(0, 0));
            places[c->objectName()] = QJsonArray{at.x(), at.y(), c->width(), c->height()};
        }
        controls[top->windowTitle()] =
            QJsonObject{{"places", places}, {"texts", captions}, {"tables", tables}};
    }
    state["windows"] = windows;
    state["controls"] = controls;
    state["painted"] = painted.Names();
    return QJsonDocument(state).toJson(QJsonDocument::Compact) + '\n';
}

// Answers "state" on the socket, for as long as `owner` (the first window) lives.
void Serve(QWidget& owner, const TfrmMain* w)
{
    auto* painted = new PaintLog(&owner);
    qApp->installEventFilter(painted);
    auto* server = new QLocalServer(&owner);
    const QString path = qEnvironmentVariable("TALVEX_PROBE_SOCKET");
    QLocalServer::removeServer(path);
    server->listen(path);
    QObject::connect(server, &QLocalServer::newConnection, server, [server, painted, w, &owner] {
        while (QLocalSocket* s = server->nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::readyRead, s, [s, painted, w, &owner] {
                while (s->canReadLine()) {
                    // "close" closes the first window as its title bar's button would; anything
                    // else asks for the state.
                    if (s->readLine().trimmed() == "close") {
                        s->write("closing\n");
                        s->flush();
                        QMetaObject::invokeMethod(&owner, &QWidget::close, Qt::QueuedConnection);
                        continue;
                    }
                    s->write(State(w, *painted));
                    s->flush();
                }
            });
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

} // namespace

int main(int argc, char** argv)
{
    return RunTalvex(
        argc, argv, [](TfrmMain& w) { Serve(w, &w); },
        [](QWidget& ledgerWindow) { Serve(ledgerWindow, nullptr); });
}
