#pragma once
// Message boxes and the default beep, behind seams that tests answer and count.
#include <QString>
#include <functional>

class QWidget;

namespace platform {

enum class MsgIcon { None, Information, Question, Warning, Error };
enum class MsgButtons { Ok, YesNo };
enum class MsgResult { Ok, Yes, No };

struct MessageBoxRequest {
    QWidget* owner = nullptr;
    QString text;
    QString caption;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
};

// Shows a modal box owned by `owner` (a QMessageBox), or hands it to the installed handler.
MsgResult MessageBox(QWidget* owner, const QString& text, const QString& caption, MsgIcon icon,
                     MsgButtons buttons = MsgButtons::Ok);

using MessageBoxHandler = std::function<MsgResult(const MessageBoxRequest&)>;
// Tests install a handler so that no modal box ever waits; an empty handler restores the real box.
void SetMessageBoxHandler(MessageBoxHandler handler);

// The standard error box: the message, caption "Talvex", error icon, OK.
void ShowErrorBox(QWidget* owner, const QString& message);

// The system's default beep.
void Beep();
using BeepHandler = std::function<void()>;
void SetBeepHandler(BeepHandler handler);

} // namespace platform
