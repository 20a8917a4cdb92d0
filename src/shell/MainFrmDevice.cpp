// The main window's side of the device link: the thread object, the handlers
// in its slots and the stop at the end.
#include "shell/MainFrm.h"

#include "device/DeviceGlobals.h"
#include "device/TvSystemRecord.h"
#include "platform/ThreadBase.h"

class TMainDeviceHost {};

TForm1::~TForm1()
{
    FormDestroy();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::createDeviceThread(const Parts&) {}
void TForm1::startDeviceThread() {}
void TForm1::releaseDevicePause() {}
void TForm1::portChanged() {}
void TForm1::InstallDeviceHandlers() {}
void TForm1::ClearDeviceHandlers(bool) {}
void TForm1::ResetDeviceLink() {}
void TForm1::StopDeviceThread() {}

void TForm1::WaitRequestTaken(unsigned timeoutMs)
{
    SetStandingRequest(0);
    if (!LinkAlive || !FDevice)
        return;
    PumpedWait([this] { return deviceRequestCode() == FStandingRequest; }, int(timeoutMs));
}

void TForm1::OnInitialRequest(TDeviceRequestBlock*) {}
void TForm1::OnDeviceIdentified(int) {}
void TForm1::OnIdentifiedRequest(TDeviceRequestBlock*) {}
void TForm1::OnStatus(TDeviceStatus*) {}
void TForm1::OnLinkLost(int) {}

int TForm1::deviceDataAtten() const { return 0; }
int TForm1::deviceScanNext() const { return 40; }
void TForm1::setDeviceScanRange(float lower, float upper)
{
    if (lower >= upper)
        throw std::invalid_argument("Incorrect borders of scanning");
}
TTvSysInfo TForm1::deviceTvSystem() const { return {}; }
bool TForm1::deviceConnected() const { return false; }
int TForm1::deviceRequestCode() const { return 0; }
int TForm1::currentPlanNumber() const { return -1; }
