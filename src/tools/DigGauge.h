#pragma once
// The bars of the digital measurement windows: a gauge that fills its
// progress from the left in its fore colour over its back colour, with no
// text (two of them side by side make the centre-zero bar of the tuning
// error), and the row of scale labels under a gauge.
#include <QColor>
#include <QProgressBar>
#include <QStringList>
#include <QWidget>

class TCGauge : public QProgressBar {
    Q_OBJECT
public:
    explicit TCGauge(QWidget* parent = nullptr);

    QColor ForeColor = QColor(0, 0, 128);
    QColor BackColor = Qt::white;
    void SetForeColor(const QColor& c);
    void SetBackColor(const QColor& c);
    // The pixels of the filled part for a width.
    static int FilledWidth(int value, int minimum, int maximum, int width);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Labels spread evenly from the left edge to the right edge.
class TGaugeScale : public QWidget {
    Q_OBJECT
public:
    explicit TGaugeScale(const QStringList& labels, QWidget* parent = nullptr);
    const QStringList& Labels() const { return m_labels; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_labels;
};
