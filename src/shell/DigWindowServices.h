#pragma once
// Hands the digital measurement windows the shell's window translation, the
// common background and the theme colour of the constellation diagram.

// Called once at start-up, before any such window is made.
void InstallDigitalWindowServices();
