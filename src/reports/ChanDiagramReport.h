#pragma once
// The channel-level diagram report (kind 0): the channel display's columns
// drawn as a bar diagram on a 1040 x 500 picture, with the legend of the
// analogue and digital bars, the title, the TV system and plan line and the
// user's sub-heading. The drawing is made anew at every preparation from
// what the source gives at that moment.
#include "platform/ColorText.h"
#include "reports/ChanDiagramPicture.h"
#include "reports/ReportFamily.h"

#include <QColor>
#include <QPicture>

#include <functional>
#include <memory>

// The pen colours of the diagram, chosen when the report is prepared.
extern QColor ReportAnalogColor;
extern QColor ReportDigitalColor;

// What the report reads when it is prepared.
struct TChanDiagramSource {
    std::vector<ChanDiagram::Column> columns;
    // The channel display's left margin and axis top.
    int marginLeft = 48;
    int marginRight = 29;
    int marginTop = 18;
    int marginBottom = 30;
    int axisMax = 1200;
    // The report names the instrument's current plan ("Level diagram", the
    // plan points' names after the channels').
    bool planSet = false;
    bool blackWhite = false;
    bool allChannels = false;
    // Colours 1 and 2 of the options' colour table ("Line a graphics 1", "... 2").
    TColor color1 = 0x0042F0;
    TColor color2 = 0x715200;
};

// The two pen colours: black and 0x555555 in black and white; else colours 1
// and 2 of the table, 0x555555 for a black colour 2.
struct TChanDiagramPens {
    QColor analog;
    QColor digital;
};
TChanDiagramPens ChanDiagramPens(bool blackWhite, TColor color1, TColor color2);

class TChanDiagramReport : public TReportFamily {
public:
    TChanDiagramReport();
    TChanDiagramReport(const TChanDiagramReport&) = delete;
    TChanDiagramReport& operator=(const TChanDiagramReport&) = delete;

    std::vector<rpt::Report*> Templates() override { return {&ChanalsDiagrammReport}; }

    // Read at the beginning of every preparation; unset: no columns.
    std::function<TChanDiagramSource()> FSource;

    void ChanDiagrammReportBeginDoc();
    void ChanalsDiagrammReportBeforePrint(rpt::Object& o);

    // The drawing of the last preparation.
    const ChanDiagram::Layout& LastLayout() const { return m_layout; }
    const ChanDiagram::Input& LastInput() const { return m_input; }

    rpt::Report ChanalsDiagrammReport;
    rpt::DataSet frxUserDataSet2;

private:
    TChanDiagramSource m_source;
    ChanDiagram::Input m_input;
    ChanDiagram::Layout m_layout;
    std::shared_ptr<const QPicture> m_picture;
};
