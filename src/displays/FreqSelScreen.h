#pragma once
// The frequency range selector: the instrument's whole band 5 .. 900 MHz as a
// scale, with two draggable pointers below it that choose a sub-range. The
// selector draws and places; its owner (the Data Logger, the calibration
// window) installs the drag and release handlers on both pointers, clamps a
// dragged pointer, shows the frequencies in LeftFL and RightFL and applies
// the range.
#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;
class QPainter;
class TFreqSelPanel;

// A pointer: an upward triangle whose tip (FHotX) shows a frequency.
class TDFPointer : public QWidget {
    Q_OBJECT
public:
    TDFPointer(TFreqSelPanel* panel, bool isLeft);

    bool IsLeft() const { return m_isLeft; }

    // Called during a drag with the pointer's left edge and the proposed new
    // left edge (its centre under the mouse); the owner moves the pointer.
    std::function<void(int oldLeft, int* newLeft, bool shift)> FOnTrack;
    // The end of a drag.
    std::function<void(TDFPointer* sender)> OnMouseUp;
    int FHotX = 8;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool m_isLeft;
};

class TFreqSelPanel : public QWidget {
    Q_OBJECT
public:
    explicit TFreqSelPanel(QWidget* owner = nullptr);
    ~TFreqSelPanel() override;

    void SetSelFrom(int f);
    void SetSelTo(int f);
    void SetMinLimit(int f);
    void SetMaxLimit(int f);
    // Records the range; the pointers move when force is set or an end had
    // to be clamped to the limits.
    void SetSelection(int from, int to, bool force);
    int XToFreqIndex(int x) const;
    void InvalidateScale();
    void SetBackgroundColor(const QColor& c);
    void SetLineColor(const QColor& c);
    void SetFontColor(const QColor& c);

    // Places the pointers again (and repaints when realResize).
    void FormResize(bool realResize);
    void DrawScale(QPainter& p);

    // Tints of the background below/above the selection and outside the limits.
    static QColor SelectionTint(const QColor& bg);
    static QColor LimitTint(const QColor& bg);

    QColor FBgColor = Qt::black;
    QColor FLineColor = QColor(255, 255, 0);
    QColor FFontColor = QColor(255, 255, 0);
    QColor FGridColor = QColor(192, 192, 192);
    QColor FGridColor2 = QColor(192, 192, 192);
    QColor FScaleColor = QColor(255, 255, 0);
    QColor FScaleColor2 = QColor(255, 255, 0);
    int FMinLimit = 40;
    int FMaxLimit = 7200;
    int FRightX = 0;
    int FLeftX = 0;
    int FMarginLeft = 20;
    int FMarginRight = 20;
    int FMarginTop = 2;
    int FMarginBottom = 1;
    int FScaleY = 22;
    TDFPointer* FLeftPointer = nullptr;
    TDFPointer* FRightPointer = nullptr;
    int FSelFrom = 40;
    int FSelTo = 7200;

    QLabel* Label1 = nullptr;
    QLabel* LeftFL = nullptr;
    QLabel* RightFL = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void placeLeft();
    void placeRight();
};
