// The modal screens' calls that the shell makes before the screens are built. Each does nothing
// here (or refuses) until its screen takes it over; then its line leaves this file, and the file
// goes with the last one.
#pragma once

// The save and load screen (0 save, 1 load): 0 when it did not run.
int RunSaveScreen(int load);
