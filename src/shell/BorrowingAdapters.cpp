// The Data Logger window and the device tools' windows behind the main
// window's borrowing commands.
// Each adapter makes its window with the main window as owner and forwards
// the command's calls to it; the window is held by a guarded pointer, so a
// handler the device thread calls after the window has gone (freed with its
// owner) does nothing.
#include "shell/BorrowingAdapters.h"

#include "platform/Language.h"
#include "platform/MemIniFile.h"
#include "platform/TextFormat.h"
#include "shell/BorrowingWindows.h"
#include "shell/CalibrWindowLink.h"
#include "shell/MainFrm.h"
#include "shell/NBListWindowLink.h"
#include "shell/Options.h"
#include "shell/Painting.h"
#include "shell/Transl.h"
#include "datalogger/NBListForm.h"
#include "device/RQDeviceInterface.h"
#include "tools/CalibrForm.h"
#include "tools/DigHolder.h"
#include "tools/DigHolder2.h"
#include "tools/ProgForm.h"
#include "tools/TempTest.h"
#include "tools/TempTestModel.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace {

// Frees a window that still exists (its owner may have freed it first).
template <class W>
void freeWindow(QPointer<W>& window)
{
    delete window.data();
    window.clear();
}

// ---------------------------------------------------------------- Data Logger

class DataLoggerAdapter final : public TDataLoggerWindow {
public:
    // The window works on the device thread's plans and page maps; while it
    // lives it is the program's Data Logger window (NBList), which the
    // report window reads.
    explicit DataLoggerAdapter(const TBorrowContext& c)
    {
        TRQDeviceInterface* d = c.device;
        auto* f = new TNBList(c.owner, NBListWindowOptions(dynamic_cast<TForm1*>(c.owner)), d, &d->FPlans,
                              &d->FSpecPages, &d->FChanPages);
        m_form = f;
        NBList = f;
    }
    ~DataLoggerAdapter() override
    {
        if (NBList && NBList == m_form.data())
            NBList = nullptr;
        freeWindow(m_form);
    }

    int Exec() override
    {
        auto* f = m_form.data();
        return f ? f->exec() : 0;
    }
    void OnListRequest(TDeviceRequestBlock* block) override
    {
        if (auto* f = m_form.data())
            f->OnListRequest(block);
    }
    void OnListsRead(int item) override
    {
        if (auto* f = m_form.data())
            f->OnListsRead(item);
    }
    void OnLinkLost(int zero) override
    {
        if (auto* f = m_form.data())
            f->OnLinkLost(zero);
    }
    QString LastDir() const override
    {
        auto* f = m_form.data();
        return f ? f->FLastDir : QString();
    }
    void SetLastDir(const QString& dir) override
    {
        if (auto* f = m_form.data())
            f->FLastDir = dir;
    }

private:
    QPointer<TNBList> m_form;
};

// ---------------------------------------------------------------- calibration table

class CalibrationAdapter final : public TCalibrationWindow {
public:
    explicit CalibrationAdapter(const TBorrowContext& c)
        : m_form(new TCalibrFrm(c.owner, CalibrWindowOptions(c.options), c.device))
    {
    }
    ~CalibrationAdapter() override { freeWindow(m_form); }

    int Exec() override
    {
        auto* f = m_form.data();
        return f ? f->exec() : 0;
    }
    // The window's own handlers, which it tells apart from the main
    // window's when it empties a slot (at the end of a reading, when freed).
    void InstallHandlers(TRQDeviceInterface&) override
    {
        if (auto* f = m_form.data())
            f->InstallDeviceHandlers();
    }
    void OnNextRequest(TDeviceRequestBlock* block) override
    {
        if (auto* f = m_form.data())
            f->OnNextRequest(block);
    }
    void OnDataBlock(int start, const uint8_t* data, int count, int tag) override
    {
        if (auto* f = m_form.data())
            f->OnDataBlock(start, data, count, tag);
    }
    void EndScan(int item) override
    {
        if (auto* f = m_form.data())
            f->EndScan(item);
    }
    QString LastDir() const override
    {
        auto* f = m_form.data();
        return f ? f->FLastCalibrDir : QString();
    }
    void SetLastDir(const QString& dir) override
    {
        if (auto* f = m_form.data())
            f->FLastCalibrDir = dir;
    }

private:
    QPointer<TCalibrFrm> m_form;
};

// ---------------------------------------------------------------- digital measuring

class DigitalAdapter final : public TDigitalWindow {
public:
    DigitalAdapter(const TBorrowContext& c, bool cofdm)
    {
        if (cofdm)
            m_form = new TDigMeasureForm2(c.owner, c.device);
        else
            m_form = new TDigMeasureForm(c.owner, c.device);
    }
    ~DigitalAdapter() override { freeWindow(m_form); }

    int Exec() override
    {
        auto* f = m_form.data();
        return f ? f->exec() : 0;
    }
    void OnRequestDone(int item) override
    {
        if (auto* f = m_form.data())
            f->OnRequestDone(item);
    }
    // "Connect loss", then the window closes itself. Told once: the link
    // may report the loss again (a port that cannot be opened) before the
    // closed window has given the instrument back.
    void OnLinkLost(int zero) override
    {
        if (m_lossTold)
            return;
        m_lossTold = true;
        if (auto* f = m_form.data())
            f->OnLinkLost(zero);
    }

private:
    QPointer<TDigWindowBase> m_form;
    bool m_lossTold = false;
};

// ---------------------------------------------------------------- temperature and dynamic tests

class TestAdapter final : public TTestWindow {
public:
    TestAdapter(const TBorrowContext& c, bool temperature)
    {
        auto* f = new TTemptForm(c.owner, temperature);
        // The command stops the temperature timer before the window shows and
        // starts it once the main window's handlers are back, on every way out.
        f->FTimerByCaller = true;
        m_form = f;
    }
    ~TestAdapter() override { freeWindow(m_form); }

    int Exec() override
    {
        auto* f = m_form.data();
        return f ? f->exec() : 0;
    }
    void OnNextRequest(TDeviceRequestBlock* block) override
    {
        if (auto* f = m_form.data())
            f->OnNextRequest(block);
    }
    void OnTemperatureRow(const uint8_t* temperature, const uint8_t* level) override
    {
        if (auto* f = m_form.data())
            f->OnTemperatureRow(temperature, level);
    }
    void SetResetMaximum(std::function<void()> reset) override
    {
        if (auto* f = m_form.data())
            f->FOnReset = std::move(reset);
    }
    void SetTestFrequency(double mhz) override
    {
        TTemptForm* f = m_form.data();
        if (!f)
            return;
        f->FFrequency = mhz;
        f->Edit1->setText(TempTest::FrequencyText(mhz, TextFormat::SystemDecimalSeparator()));
    }
    QString FrequencyText() const override
    {
        auto* f = m_form.data();
        return f ? f->Edit1->text() : QString();
    }
    int AttenuatorIndex() const override { auto* f = m_form.data();
        return f ? f->ComboBox1->currentIndex() : 0; }
    void SetAttenuatorIndex(int index) override
    {
        if (auto* f = m_form.data())
            f->ComboBox1->setCurrentIndex(std::clamp(index, 0, f->ComboBox1->count() - 1));
    }
    void OnTempTableRequest(TDeviceRequestBlock* block) override
    {
        if (auto* f = m_form.data())
            f->OnTempTableRequest(block);
    }
    void OnDynamicTableRequest(TDeviceRequestBlock* block) override
    {
        if (auto* f = m_form.data())
            f->OnDynamicTableRequest(block);
    }
    void OnTempTable(const uint8_t* table, int length) override
    {
        if (auto* f = m_form.data())
            f->OnTempTable(table, length);
    }
    void OnDynamicTable(const uint8_t* table, int length) override
    {
        if (auto* f = m_form.data())
            f->OnDynamicTable(table, length);
    }
    void HideTopPanel() override
    {
        if (auto* f = m_form.data())
            f->Panel2->hide();
    }

private:
    QPointer<TTemptForm> m_form;
};

// ---------------------------------------------------------------- firmware loader

class LoaderAdapter final : public TLoaderWindow {
public:
    explicit LoaderAdapter(const TBorrowContext& c) : m_owner(c.owner), m_services(FirmwareLoaderServices(c.options)) {}

    // The command has parked the device thread with its port closed and
    // releases it only after this returns, when the loader's window, its
    // threads and its port are gone: the loader takes no pause of its own.
    int Exec() override { return RunFirmwareLoader(m_owner, nullptr, m_services); }

private:
    QPointer<QWidget> m_owner;
    TFirmwareLoaderServices m_services;
};

} // namespace

TFirmwareLoaderServices FirmwareLoaderServices(TOptionsData* options)
{
    TFirmwareLoaderServices s;
    MemIniFile* ini = options ? options->FIni.get() : nullptr;
    if (options) {
        s.settings = ini;
        s.mainPortName = options->FPortName;
    }
    if (ini) {
        s.saveSettings = [ini](QString& error) {
            if (ini->updateFile())
                return true;
            error = TranslateText("Cannot save the settings:") + u' ' + ini->fileName() + QStringLiteral(": ") +
                    ini->lastError();
            return false;
        };
    }
    // The dialog opens where the image last used lies, then where the user
    // last chose one.
    auto folder = std::make_shared<QString>();
    if (ini) {
        const QString image = ini->readString(QStringLiteral("Common"), QStringLiteral("FileName"), QString());
        if (!image.isEmpty())
            *folder = QFileInfo(image).absolutePath() + u'/';
    }
    if (folder->isEmpty() && options)
        *folder = options->FLastFileDir;
    s.chooseImageFile = [folder](const QString& title, const QString& filter) -> std::optional<QString> {
        if (!TForm1::ChooseFile)
            return std::nullopt;
        TForm1::FileRequest r;
        r.title = title;
        r.filter = filter;
        r.directory = *folder;
        r.save = false;
        const std::optional<TForm1::FileChoice> c = TForm1::ChooseFile(QApplication::activeModalWidget(), r);
        if (!c || c->fileName.isEmpty())
            return std::nullopt;
        *folder = QFileInfo(c->fileName).absolutePath() + u'/';
        return c->fileName;
    };
    s.translateWindow = [](QWidget* w) { TranslateForm(w); };
    s.paintBackground = [](QWidget* w, QPainter& p) { PaintFormBackground(w, p); };
    return s;
}

void PlugToolWindows(TBorrowingWindowMakers& m)
{
    m.DataLogger = [](const TBorrowContext& c) { return std::make_unique<DataLoggerAdapter>(c); };
    m.Calibration = [](const TBorrowContext& c) { return std::make_unique<CalibrationAdapter>(c); };
    m.DigitalQam = [](const TBorrowContext& c) { return std::make_unique<DigitalAdapter>(c, false); };
    m.DigitalCofdm = [](const TBorrowContext& c) { return std::make_unique<DigitalAdapter>(c, true); };
    m.TestWindow = [](const TBorrowContext& c, bool temperature) {
        return std::make_unique<TestAdapter>(c, temperature);
    };
    m.Loader = [](const TBorrowContext& c) { return std::make_unique<LoaderAdapter>(c); };
}
