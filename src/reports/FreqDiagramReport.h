#pragma once
// The spectrum diagram report (kind 2 for the main window's spectrum, kind 8
// for a spectrum page of the Data Logger): the curve of the display's
// frequency window with its markers, the strip of the TV channels under it
// and, when markers lie in the window, the marker list beside the chart
// (template FreqDiagrammReport, continued on a second page after 36
// markers); without markers the chart takes the whole width (template
// FreqDiagrammReportNL). What it prints is copied from the display when the
// report is shown, so rebuilding the report prints the same diagram.
#include "platform/ColorText.h"
#include "platform/plot/Plot.h"
#include "reports/FreqDiagram.h"
#include "reports/ReportFamily.h"

#include <QPicture>
#include <QVariant>

#include <memory>
#include <vector>

// What ShowFreqDiagramm hands the report.
struct TFreqDiagramInput {
    FreqDiagram::Source source;
    std::vector<FreqDiagram::StripChannel> channels; // the channel table, in table order
    bool blackWhite = false;
    TColor color3 = 0x00FFFF; // "Line a graphics 3"
    // A spectrum page of the Data Logger: its page caption heads the title.
    bool logger = false;
    QString loggerCaption;
};

class TFreqDiagramReport : public TReportFamily {
public:
    TFreqDiagramReport();
    TFreqDiagramReport(const TFreqDiagramReport&) = delete;
    TFreqDiagramReport& operator=(const TFreqDiagramReport&) = delete;

    std::vector<rpt::Report*> Templates() override { return {&FreqDiagrammReport, &FreqDiagrammReportNL}; }

    // Keeps the copy and places its markers.
    void SetInput(TFreqDiagramInput input);
    // At least one marker lies in the window: the template with the list.
    bool HasMarkers() const { return !FMarkers.empty(); }
    rpt::Report* Template() { return HasMarkers() ? &FreqDiagrammReport : &FreqDiagrammReportNL; }

    void FreqDiagrammReportBeginDoc();
    void FreqDiagrammReportBeforePrint(rpt::Object& o);
    QVariant FreqDiagrammReportGetValue(const QString& varName) const;

    // The title of the report.
    QString TitleText() const;

    rpt::Report FreqDiagrammReport;
    rpt::Report FreqDiagrammReportNL;
    rpt::DataSet frxUserDataSet2;
    // The lines of the list continued on the second page.
    rpt::DataSet MarkerRows;

    // The chart of the last preparation, its layout and the strip's blocks.
    plot::Plot Chart2;
    plot::PlotLayout ChartLayout;
    std::vector<FreqDiagram::StripBlock> StripBlocks;
    // The markers in the window, in list order: drawn and listed.
    std::vector<FreqDiagram::PlacedMarker> FMarkers;
    // How many of them the first page lists.
    int MarkersListed = 0;

    const TFreqDiagramInput& Input() const { return m_input; }

private:
    void buildPictures();
    QString listFontFamily() const;

    TFreqDiagramInput m_input;
    std::shared_ptr<const QPicture> m_chart;
    std::shared_ptr<const QPicture> m_strip;
    QStringList m_firstList;
    QStringList m_secondList;
};
