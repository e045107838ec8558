// The movie players' calls that the engine makes before they are built. Each does nothing here
// until the movie player takes it over; then its line leaves this file, and the file goes with
// the last one.
#pragma once

// The movie thread, parked until a movie plays.
void StartParkedMovieThread();
