#pragma once
// The small controls of the channel diagram: the two frequency pointers under
// the plot, the two level pointers beside the level scale and the flag over
// the current column. The pointers do not move themselves: every drag step is
// reported to FOnTrack, whose owner moves and limits them; the end of a drag
// is reported to OnMouseUp.
#include <QWidget>

#include <functional>

class QMouseEvent;
class QPaintEvent;

// What both pointers share: a drag starts with a press on the pointer and
// ends with the release, which is reported to OnMouseUp.
class TDragPointer : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    std::function<void(QObject* sender)> OnMouseUp;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // The mouse was pressed on the pointer and not released yet.
    bool dragging() const { return m_dragging; }

private:
    bool m_dragging = false;
};

// A frequency pointer: an upward arrowhead whose tip (FHotX, 0) marks the frequency.
class TFPointer : public TDragPointer {
    Q_OBJECT
public:
    explicit TFPointer(QWidget* parent);

    // (current left, proposed left; the handler may change it, shift held).
    std::function<void(int oldLeft, int& newLeft, bool shift)> FOnTrack;
    int FHotX = 8;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
};

// A level pointer: an arrowhead pointing right whose tip (16, FHotY) marks the level.
class TDBPointer : public TDragPointer {
    Q_OBJECT
public:
    explicit TDBPointer(QWidget* parent);

    // (current tip row + 1, proposed row + 1; the handler may change it, pixels per 10 dB).
    std::function<void(int oldY, int& newY, int snap)> FOnTrack;
    int FHotY = 8;
    int FSnap = 10;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
};

// The flag over the bar of the current column; a click gives the focus to
// the main window's channel list.
class TFLabelCh : public QWidget {
    Q_OBJECT
public:
    explicit TFLabelCh(QWidget* parent);

    void SetActive(bool active);
    bool FActive = true;
    // The diagram's current column (-1: none).
    int FColumn = 0;
    std::function<void()> OnPress;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
};
