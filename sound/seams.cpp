/*
 * Calling this starts no thread; the function returns at once.
 */
#include "sound/seams.h"

void StartParkedMovieThread() {}
