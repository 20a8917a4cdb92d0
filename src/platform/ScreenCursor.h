#pragma once
// The screen cursor: the hourglass or the default cursor, with one override
// cursor of the application behind it. User-interface thread.
//
// Two ways set the hourglass, and it shows while either holds:
// - SetScreenCursor assigns one value that windows set and clear from their
//   events. Setting the hourglass twice needs one default to end it, so a
//   command that sets the hourglass and a window that sets the default
//   cursor when it is shown never leave an hourglass behind.
// - BusyCursor is the guard of a long command: the hourglass for as long as
//   the guard lives, whatever way its scope is left (an exception too).
//   Guards nest and may end in any order: the hourglass goes with the last
//   of them. The default cursor set meanwhile does not end a guard.
enum class TScreenCursor { Default, Hourglass };

void SetScreenCursor(TScreenCursor cursor);
// What the screen shows.
TScreenCursor ScreenCursor();

class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    // Ends the guard before its scope does (for instance before a window
    // that shows the usual cursor opens); later calls do nothing.
    void end();

    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_on = true;
};
