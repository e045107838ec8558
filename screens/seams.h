// The modal screens' calls that the shell makes before the screens are built. Each does nothing
// here (or refuses) until its screen takes it over; then its line leaves this file, and the file
// goes with the last one.
#pragma once

// The save and load screen (0 save, 1 load): 0 when it did not run.
int RunSaveScreen(int load);
// The yes/no box: 1 yes, 2 no, -1 not shown (the caller then asks with a system box).
int RunYesNoBox(int kind);
// The brand logo before the main loop.
void RunBrandLogo();
