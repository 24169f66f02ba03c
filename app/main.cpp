#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talvex"));
    QWidget w;
    w.setWindowTitle(QStringLiteral("Talvex"));
    w.resize(798, 543);
    w.show();
    return app.exec();
}
