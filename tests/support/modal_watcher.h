#pragma once

#include <QApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// Hands each modal dialog that comes up to `on_modal`, once. It polls, because a dialog may open
// from inside another one's exec(), and remembers what it saw: a dialog shows again as the active
// modal one when a box it opened closes.
class ModalWatcher : public QObject
{
public:
    ModalWatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalWatcher::poll);
        m_timer.start(10);
    }

protected:
    virtual void on_modal(QWidget *modal) = 0;

private:
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || m_seen.contains(w))
            return;
        m_seen.append(w);
        on_modal(w);
    }

    QList<QPointer<QWidget>> m_seen;
    QTimer m_timer;
};
