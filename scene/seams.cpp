#include "scene/seams.h"

void ResetSpritesForTitle() {}
void ResetScriptButtonsForTitle() {}
void HideGauges() {}

void CreatePixLayers() {}
void ReleasePixLayers() {}
