/*
 * Holds one empty definition, so callers link and run unchanged.
 */
#include "app/seams.h"

void CreateSaveEditBoxes() {}
