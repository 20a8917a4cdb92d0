#pragma once
// The screen cursor as one value that windows assign: the hourglass or the
// default cursor. Setting the hourglass twice needs one default to end it, so
// a command that sets the hourglass and a window that sets the default cursor
// when it is shown never leave an hourglass behind. User-interface thread.
enum class TScreenCursor { Default, Hourglass };

void SetScreenCursor(TScreenCursor cursor);
TScreenCursor ScreenCursor();
