#pragma once
// What a status panel showed whenever it was painted, checked against the
// statuses a window was handed (the test fills `given` from the status
// handler it wraps, and sets `inCall` around the window's own handler): the
// panel paints them in their order (a text of a burst may give way to a
// later one), never inside the call that hands one over.
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QStringList>

namespace testsupport {

class StatusPaints : public QObject {
public:
    explicit StatusPaints(QLabel* panel) : m_panel(panel)
    {
        given << panel->text(); // what the panel shows when the job starts
        panel->installEventFilter(this);
    }
    QStringList given;
    QStringList painted;
    int paintsInCall = 0;
    int outOfOrder = 0;
    bool inCall = false;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != m_panel || e->type() != QEvent::Paint)
            return false;
        if (inCall)
            ++paintsInCall;
        const QString t = m_panel->text();
        const qsizetype found = given.indexOf(t, m_at);
        if (found < 0)
            ++outOfOrder;
        else
            m_at = found;
        if (painted.isEmpty() || painted.last() != t)
            painted << t;
        return false;
    }
    // The text painted last is the last status handed over.
    bool lastIsShown() const { return m_at == given.size() - 1 && !painted.isEmpty() && painted.last() == given.last(); }

private:
    QLabel* m_panel;
    qsizetype m_at = 0;
};

} // namespace testsupport
