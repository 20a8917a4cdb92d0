#include "displays/ChanlsScreen.h"

#include "platform/Language.h"

#include <QComboBox>

TChanalsDisplay* ChanalsDisplay = nullptr;

TChanalsDisplay::TChanalsDisplay(QWidget* parent, DisplayDeviceLink device,
                                 const QString& tvSystemsFolder)
    : QWidget(parent), m_device(std::move(device)), m_tvSystemsFolder(tvSystemsFolder)
{
    setObjectName(QStringLiteral("ChanalsDisplay"));
    ChanCombo = new QComboBox(this);
    ChanCombo->setObjectName(QStringLiteral("ChanCombo"));
    ChanCombo->hide();
    LoadTVSystem(0);
}

TChanalsDisplay::~TChanalsDisplay()
{
    if (ChanalsDisplay == this)
        ChanalsDisplay = nullptr;
}

void TChanalsDisplay::LoadTVSystem(int number)
{
    if (number < 0) {
        BuildFromDeviceTVSystem();
        return;
    }
    FreqAndChannTable().LoadFile(TvSystemFileName(m_tvSystemsFolder, number));
    FTVSystemNo = number;
    tableChanged();
}

void TChanalsDisplay::BuildFromDeviceTVSystem()
{
    BuildFromDeviceTVSystem(m_device.tvSystem ? m_device.tvSystem() : TTvSysInfo{});
}

void TChanalsDisplay::BuildFromDeviceTVSystem(const TTvSysInfo& sys)
{
    FreqAndChannTable().LoadTvSystem(sys);
    FTVSystemNo = -1;
    tableChanged();
    if (FOnApplyTVSystem)
        FOnApplyTVSystem(this);
}

void TChanalsDisplay::tableChanged()
{
    const ChannelTable& table = FreqAndChannTable();
    ChanCombo->clear();
    ChanCombo->addItems(table.DisplayNames());
    if (Panel1)
        Panel1(table.SystemName().trimmed());
}

int TChanalsDisplay::ChannelAtFreq(int freqIndex)
{
    return FreqAndChannTable().ChannelAtFreq(freqIndex);
}

int TChanalsDisplay::ChannelByFrequency(int freqIndex)
{
    return FreqAndChannTable().ChannelByFrequency(freqIndex);
}

QString TChanalsDisplay::ChannelShortName(int index)
{
    return FreqAndChannTable().ChannelShortName(index);
}

int TChanalsDisplay::FChanCount() const
{
    return FreqAndChannTable().FChanCount();
}

// ---- diagram operations the main window calls (bodies come with the diagram)

void TChanalsDisplay::LoadSettings(const MemIniFile&) {}
bool TChanalsDisplay::SaveSettings(MemIniFile* ini) { return ini != nullptr; }
void TChanalsDisplay::SetFreqWindow(int from, int to, bool)
{
    FFreqMin = from;
    FFreqMax = to;
    update();
}
void TChanalsDisplay::SetLevelWindow(int min, int max)
{
    FLevelMin = min;
    FLevelMax = max;
    update();
}
void TChanalsDisplay::SetBackgroundColor(const QColor&) {}
void TChanalsDisplay::SetLineColor1(const QColor&) {}
void TChanalsDisplay::SetLineColor2(const QColor&) {}
void TChanalsDisplay::SetLineColor3(const QColor&) {}
void TChanalsDisplay::SetScaleFontColor(const QColor&) {}
