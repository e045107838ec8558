// The display gone for good (the connection to the X server lost): the program cannot go on, but
// what it keeps on disk is still written before it ends.
#pragma once

namespace plat {

// The program's last writes on a lost display; nullptr for none. They must not draw or show a
// box: the backend that lost its display calls them just before the program ends.
void set_display_lost_hook(void (*hook)());
// Runs the hook, once: a second loss (while the hook runs, say) writes nothing more.
void run_display_lost_hook();

}  // namespace plat
