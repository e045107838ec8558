// SIGINT, SIGTERM and SIGHUP end the interactive program as a confirmed quit does: the first one
// is noted here and the message pump ends the program; a second one ends it at once, as without
// a handler.
#pragma once

namespace plat {

void install_quit_signals();
// True once one of the three signals arrived.
bool quit_signal_received();

}  // namespace plat
