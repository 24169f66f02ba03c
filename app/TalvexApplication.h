#pragma once
#include <QApplication>

// The application object: an error that escapes any event handler is shown in the standard error
// box (its message, caption "Talvex", error icon) and the program goes on. Asked to end (SIGTERM,
// as a desktop session does when it logs out), it closes its windows and leaves as 退出 does.
class TalvexApplication : public QApplication {
public:
    TalvexApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    void SpeakChinese();
    void QuitOnTerminate();
};
