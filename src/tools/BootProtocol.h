#pragma once
// The PC's side of the boot protocol, without a window: the loaded image, the
// version checks the user may switch off, and one update run at a time. The
// meter drives the protocol: it asks for pages (in any order), the PC answers
// each request with the page frame, the meter acknowledges each page. The
// stream of received bytes is cut into 12-byte frames here; a frame whose
// check sum does not match costs one byte and the search goes on.
//
// A run succeeds only when every page of the image was sent and acknowledged
// in it and the user did not stop it; it ends once, however many ways lead
// there (the last acknowledgement, Stop, a refused version, a defective
// meter).
#include "tools/BootImage.h"

#include <QString>

#include <cstdint>
#include <set>
#include <vector>

// What the protocol needs of its window. Every call comes on the
// user-interface thread, from inside ReceiveData.
class TBootHost {
public:
    virtual ~TBootHost() = default;
    // The Yes/No box (application title as caption); true for Yes. Modal:
    // bytes that arrive meanwhile wait in the receive vector.
    virtual bool AskYesNo(const QString& text) = 0;
    // A message box.
    virtual void ShowMessage(const QString& text) = 0;
    // Hands bytes to the I/O unit; false when no I/O unit runs.
    virtual bool SendToDevice(const QByteArray& bytes) = 0;
    // Closes the prompt to switch the meter on, if it is shown.
    virtual void CloseUpdatePrompt() = 0;
    virtual void ShowProgress(int position) = 0;
    virtual void ToggleLamp() = 0;
    // The caption over the progress bar.
    virtual void ShowProgressCaption(const QString& text) = 0;
    // A version check was switched off (or on again): its red label.
    virtual void ShowCheckOff(bool hardware, bool off) = 0;
    // The last page was acknowledged: the end of the run.
    virtual void FinishLoading() = 0;
    // The user's Stop: the run ends with its "not completely" message.
    virtual void StopUpdate() = 0;
};

class TBootSession {
public:
    explicit TBootSession(TBootHost& host);

    // ---- the loaded image and the checks
    TBootImage FImage;
    bool FHardwareCheckOff = false;
    bool FSoftwareCheckOff = false;
    // The technician mode: no version checks at all.
    bool FTechMode = false;

    void SetImage(TBootImage image) { FImage = std::move(image); }
    void SetHardwareCheckOff(bool off);
    void SetSoftwareCheckOff(bool off);

    // ---- one run
    // A run begins: nothing sent or acknowledged yet.
    void BeginRun();
    bool RunActive() const { return m_running; }
    // The user stopped the run (Stop, closing the window): it cannot succeed.
    void MarkStopped() { m_stopped = true; }
    // Ends the run; true only the first time, so a run ends once.
    bool EndRun();
    enum class Outcome {
        Incomplete,        // stopped, or a page never acknowledged
        CompleteCheckOff,  // every page acknowledged, the program version check was off
        Complete,          // every page acknowledged
    };
    Outcome RunOutcome() const;
    int PagesAcknowledged() const { return int(m_acked.size()); }
    int PagesSent() const { return int(m_sent.size()); }

    // ---- the receive path
    // Takes whole frames from the front of rx and handles them; an incomplete
    // rest stays. Nothing happens with a null sender or outside a run. Called
    // again while a question of a frame is open, it leaves the new bytes for
    // the call that is still handling.
    void ReceiveData(const void* sender, std::vector<std::uint8_t>* rx);
    // One frame whose check sum matched. Raises std::runtime_error with the
    // translated text of a refusal.
    void HandleBootFrame(const TBootFrame& frame);

private:
    void handleAcknowledgement(const TBootFrame& frame);
    void handleRequest(const TBootFrame& frame);

    TBootHost& m_host;
    bool m_running = false;
    bool m_stopped = false;
    bool m_inReceive = false;
    std::set<int> m_sent;
    std::set<int> m_acked;
};
