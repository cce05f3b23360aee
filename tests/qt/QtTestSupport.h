#pragma once
#include <functional>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace qttest {

// The first visible top-level widget of type T, or null.
template <typename T>
T* FindShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// Waits (from inside whatever modal loop is running) until a T is shown, then acts on it once.
// A window that never shows fails the test after a few seconds, and any dialog left open is
// closed so the test cannot hang.
template <typename T>
void WhenShown(std::function<void(T*)> action, int timeoutMs = 5000)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action, timeoutMs] {
        if (T* t = FindShown<T>()) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            action(t);
            return;
        }
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            ADD_FAILURE() << T::staticMetaObject.className() << " never shown";
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                    d->done(0);
        }
    });
    timer->start(10);
}

// Runs the event loop until the condition holds or the time is up; returns the condition.
inline bool SpinUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < timeoutMs)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

}  // namespace qttest
