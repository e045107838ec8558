/*
 * Answers 0 for both modes, touching nothing.
 */
#include "screens/seams.h"

int RunSaveScreen(int) { return 0; }
