// A bare Qt Widgets window of the main window's size showing Chinese text in the program's font: a
// label, a line edit and a button. What any Chinese Qt window pays at start-up (CJK font, glyphs),
// for comparison with the program.
#include "firstpaint_probe.h"
#include "platform/Theme.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <cstdlib>

int main(int argc, char** argv)
{
    const long long launch = argc > 1 ? std::atoll(argv[1]) : 0;
    int one = 1;
    QApplication app(one, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("bare Chinese"));
    w.setFont(platform::ProgramFont());
    w.resize(798, 543);
    auto* label = new QLabel(QStringLiteral("小写金额"), &w);
    label->setGeometry(200, 120, 80, 21);
    auto* edit = new QLineEdit(QStringLiteral("人民币壹万贰仟叁佰肆拾伍元陆角柒分"), &w);
    edit->setGeometry(290, 120, 300, 21);
    label->setBuddy(edit);
    auto* button = new QPushButton(QStringLiteral("复制大写"), &w);
    button->setGeometry(290, 155, 90, 25);
    ReportFirstPaint(&w, launch);
    w.show();
    return app.exec();
}
