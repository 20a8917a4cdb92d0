// The main window's "TV systems" command: the TV system editor opens on the
// TV system the device thread holds and owns the instrument while it is open
// (it reads the meter's system at once when the link is alive, and writes an
// edited one); afterwards the main window's handlers, frequency window and
// standing request are back.
#include "shell/MainFrm.h"

#include "device/RQDeviceInterface.h"
#include "platform/ScreenCursor.h"
#include "plans/TVSytemForm.h"
#include "shell/InstrumentLoan.h"
#include "shell/Options.h"
#include "shell/TvSystemsWindowLink.h"

#include <memory>
#include <optional>

void TForm1::ActionTVSystemsExecute()
{
    // The hourglass while the editor is made; the editor shows with the
    // usual cursor (and ends an hourglass of its own when it goes).
    std::optional<BusyCursor> busy;
    std::unique_ptr<TTVSySEd> editor;
    const auto make = [this, &editor, &busy](TRQDeviceInterface* device) {
        busy.emplace();
        editor = std::make_unique<TTVSySEd>(this, device, TvSystemWindowServices(this, FOptions));
        // An editor that loses the link gives the instrument back itself.
        editor->FGiveBackInstrument = [this] { ReinstallHandlers(slotNeedRequest | slotJobDone); };
    };
    // The standing request is remembered, the thread made idle, the editor
    // made and its handlers installed, then the device thread's system is
    // copied in: its first request (the read) comes only from the modal loop.
    LendInstrument(
        InstrumentOwner(), LoanTerms::TvSystems(),
        [&](TRQDeviceInterface& device) {
            make(&device);
            editor->InstallDeviceHandlers();
            editor->ShowTvSystem(device.TvSystemCopy());
        },
        [&](TInstrumentLoan&) {
            if (!editor)
                make(nullptr);
            busy.reset();
            editor->ShowModal();
            // Freed before the main window's handlers go back in.
            editor.reset();
        });
}
