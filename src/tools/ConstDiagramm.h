#pragma once
// The constellation diagram inside the digital measurement windows: a
// borderless child that fills its panel and shows the constellation picture
// (ConstellPaint.h) of its model. The window feeds it as a TConstellTarget.
// All painting goes into the off-screen picture; a paint only copies it, and
// a new set of samples repaints just the plot square.
#include "tools/ConstellModel.h"

#include <QImage>
#include <QString>
#include <QWidget>

class TConstellDGR : public QWidget, public TConstellTarget {
    Q_OBJECT
public:
    // The COFDM window (owner named "DigMeasureForm2") gets the range 256,
    // every other owner 128.
    explicit TConstellDGR(QWidget* owner);
    ~TConstellDGR() override;

    // ---- TConstellTarget
    void SetModulation(int code, int hierarchy) override;
    void AddSamples(int count1, int count2, const uint8_t* samples) override;
    void DecayHits(unsigned amount) override;
    void ClearSamples() override;
    // Draws the picture anew and repaints the plot square.
    void Redraw() override;

    // A text in place of the picture (the samples do not come); empty
    // shows the picture again.
    void SetNotice(const QString& text);
    const QString& Notice() const { return m_notice; }

    const ConstellModel& Model() const { return m_model; }
    const QImage& Picture() const { return FBitmap; }
    // The plot square inside the picture.
    static QRect PlotRect();
    QSize sizeHint() const override;

    QImage FBitmap;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void DrawBackground();
    QColor Face() const;

    ConstellModel m_model;
    QString m_notice;
};
