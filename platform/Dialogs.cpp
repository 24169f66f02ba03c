#include "platform/Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {
namespace {

MessageBoxHandler& boxHandler()
{
    static MessageBoxHandler handler;
    return handler;
}

BeepHandler& beepHandler()
{
    static BeepHandler handler;
    return handler;
}

QMessageBox::Icon toQt(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

MsgResult MessageBox(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon,
                     MsgButtons buttons)
{
    if (const auto& handler = boxHandler())
        return handler(MessageBoxRequest{owner, text, caption, icon, buttons});

    QMessageBox box(toQt(icon), caption, text,
                    buttons == MsgButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok,
                    owner);
    if (buttons == MsgButtons::YesNo) {
        box.setDefaultButton(QMessageBox::Yes);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    } else {
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    }
    const int answer = box.exec();
    if (buttons == MsgButtons::YesNo)
        return answer == QMessageBox::Yes ? MsgResult::Yes : MsgResult::No;
    return MsgResult::Ok;
}

void SetMessageBoxHandler(MessageBoxHandler handler) { boxHandler() = std::move(handler); }

void ShowErrorBox(QWidget* owner, const QString& message)
{
    MessageBox(owner, message, QStringLiteral("Talvex"), MsgIcon::Error, MsgButtons::Ok);
}

void Beep()
{
    if (const auto& handler = beepHandler()) {
        handler();
        return;
    }
    QApplication::beep();
}

void SetBeepHandler(BeepHandler handler) { beepHandler() = std::move(handler); }

} // namespace platform
