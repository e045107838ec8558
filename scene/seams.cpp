/*
 * Empty bodies: calling these, in any order, changes no state.
 */
#include "scene/seams.h"

void ResetSpritesForTitle() {}
void ResetScriptButtonsForTitle() {}
void HideGauges() {}
