#include "sound/seams.h"

void StopAvi() {}
void StartParkedMovieThread() {}
