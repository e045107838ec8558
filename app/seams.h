// Calls of the shell into parts of it that are not built yet. Each does nothing here until its
// code lands and takes it over; then its line leaves this file, and the file goes with the last
// one. The other layers keep their own (sound/seams.h, scene/seams.h,
// screens/seams.h).
#pragma once

// The save screen's two edit boxes of the main object (the comment and its IME).
void CreateSaveEditBoxes();
