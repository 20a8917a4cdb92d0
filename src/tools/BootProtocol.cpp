#include "tools/BootProtocol.h"

#include "platform/Language.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {

[[noreturn]] void refuse(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

bool contains(const std::vector<std::uint16_t>& list, unsigned value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

TBootSession::TBootSession(TBootHost& host)
    : m_host(host)
{
}

void TBootSession::SetHardwareCheckOff(bool off)
{
    FHardwareCheckOff = off;
    m_host.ShowCheckOff(true, off);
}

void TBootSession::SetSoftwareCheckOff(bool off)
{
    FSoftwareCheckOff = off;
    m_host.ShowCheckOff(false, off);
}

void TBootSession::BeginRun()
{
    m_running = true;
    m_stopped = false;
    m_sent.clear();
    m_acked.clear();
}

bool TBootSession::EndRun()
{
    if (!m_running)
        return false;
    m_running = false;
    return true;
}

TBootSession::Outcome TBootSession::RunOutcome() const
{
    const int pages = FImage.PageCount();
    if (m_stopped || pages == 0 || int(m_acked.size()) != pages)
        return Outcome::Incomplete;
    return FSoftwareCheckOff ? Outcome::CompleteCheckOff : Outcome::Complete;
}

void TBootSession::ReceiveData(const void* sender, std::vector<std::uint8_t>* rx)
{
    if (!sender || !rx || !m_running || m_inReceive)
        return;
    m_inReceive = true;
    try {
        while (m_running && rx->size() >= TBootFrame::kSize) {
            const auto start = std::find(rx->begin(), rx->end(), kBootStart);
            rx->erase(rx->begin(), start);
            if (rx->size() < TBootFrame::kSize)
                break;
            const TBootFrame frame = TBootFrame::readFrom(rx->data());
            if (!frame.CrcMatches()) {
                rx->erase(rx->begin());
                continue;
            }
            // Bytes that come while a question is open are appended behind
            // this frame, so it is taken off only after it was handled.
            HandleBootFrame(frame);
            rx->erase(rx->begin(), rx->begin() + TBootFrame::kSize);
        }
    } catch (const std::exception& e) {
        // The bytes still in the vector stay there; the run's I/O unit is
        // discarded with them.
        m_host.ShowMessage(QString::fromStdString(e.what()));
        m_host.StopUpdate();
    }
    m_inReceive = false;
}

void TBootSession::HandleBootFrame(const TBootFrame& frame)
{
    m_host.CloseUpdatePrompt();
    switch (frame.Type) {
    case bftPageAcknowledged:
        handleAcknowledgement(frame);
        break;
    case bftPageRequest:
        handleRequest(frame);
        break;
    case bftDefective:
        m_host.StopUpdate();
        refuse(TranslateText("It is not possible to make programming!") + u' '
               + TranslateText("The device is defective."));
    default:
        break; // other frame types are not for the PC
    }
}

void TBootSession::handleAcknowledgement(const TBootFrame& frame)
{
    const int page = frame.PageNumber();
    const int pages = FImage.PageCount();
    // Only a page sent in this run counts as delivered.
    if (page < pages && m_sent.count(page))
        m_acked.insert(page);
    // Acknowledging page k means k + 1 pages are in, so the bar reaches its
    // end with the last page.
    m_host.ShowProgress(std::min(page + 1, pages));
    // The meter's last page ends the run; whether it succeeded depends on
    // every page having come in.
    if (pages > 0 && page == pages - 1)
        m_host.FinishLoading();
}

void TBootSession::handleRequest(const TBootFrame& frame)
{
    m_host.ToggleLamp();
    if (!FImage.Loaded())
        return;
    const int page = frame.PageNumber();
    const bool firstLoading = frame.HardwareVariant == TBootFrame::kFirstLoading;
    if (page == 0)
        m_host.ShowProgressCaption(TranslateText(firstLoading ? "Loading progress:" : "Updating progress:"));
    bool switchedOff = false;
    const bool checks = !FTechMode && !firstLoading;
    if (checks && !FHardwareCheckOff) {
        const bool compatible = contains(FImage.FHardwareVersions, frame.HardwareVersion)
                                && frame.HardwareVariant == FImage.FHardwareVariant
                                && frame.HardwareId == FImage.FHardwareId;
        if (!compatible) {
            if (!m_host.AskYesNo(TranslateText("The hardware version of the instrument is incompatible with updating!")
                                 + u' ' + TranslateText("To disable check of the hardware version?")))
                refuse(TranslateText("Device's hardware version is incompatible with the loading file!"));
            SetHardwareCheckOff(true);
            switchedOff = true;
        }
    }
    if (!m_running)
        return; // the run ended while the question was open
    if (checks && !FSoftwareCheckOff && !contains(FImage.FSoftwareVersions, frame.ProgramVersion)) {
        if (!m_host.AskYesNo(TranslateText("The current program version of the device is not completely") + u' '
                             + TranslateText("compatible with updating! To disable warning about incompatibility?")))
            refuse(TranslateText("Device's program version is incompatible with the loading file!"));
        SetSoftwareCheckOff(true);
        switchedOff = true;
    }
    if (switchedOff) {
        // The user starts again with the check off.
        m_host.StopUpdate();
        return;
    }
    if (!m_running)
        return;
    if (page >= FImage.PageCount())
        refuse(TranslateText("Incorrect page number:") + u' ' + QString::number(page));
    if (m_host.SendToDevice(BuildPageFrame(FImage, frame.Page)))
        m_sent.insert(page);
}
