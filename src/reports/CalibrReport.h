#pragma once
// The calibration characteristic report (kind 7): the three curves of the
// calibration window (attenuator at 0, 20 and 40 dB) copied into a chart of
// the report's own, printed as a picture with a legend of three short lines
// and a title with the date.
#include "platform/plot/Plot.h"
#include "reports/ReportFamily.h"

#include <QPicture>

#include <functional>
#include <memory>

// Colour and pen of a curve (0, 1, 2: the 0, 20 and 40 dB tables) in colour
// or in black and white.
QPen CalibrCurvePen(int table, bool blackWhite);

class TCalibrReport : public TReportFamily {
public:
    TCalibrReport();
    TCalibrReport(const TCalibrReport&) = delete;
    TCalibrReport& operator=(const TCalibrReport&) = delete;

    std::vector<rpt::Report*> Templates() override { return {&CalibrFreqDiagrammReport}; }

    // A fresh chart: the points of the calibration chart's three series and
    // its level range; the frequency axis spans the points (5 .. 900 MHz
    // without any).
    void SetChart(const plot::Plot& calibration);

    // The black-and-white choice, read at every preparation.
    std::function<bool()> FBlackWhite;
    void CalibrFreqDiagrammReportBeforePrint(rpt::Object& o);
    // "Calibration characteristic from" and the date and time in the
    // system's short date and long time format.
    QString TitleText() const;

    rpt::Report CalibrFreqDiagrammReport;
    rpt::DataSet frxUserDataSet2;
    // The report's chart: Series2 (0 dB), Series6 (20 dB), Series5 (40 dB).
    plot::Plot Chart2;

private:
    bool blackWhite() const { return FBlackWhite && FBlackWhite(); }
    void applyPens(bool blackWhite);
};
