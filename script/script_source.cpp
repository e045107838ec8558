#include "script/script_source.h"

// The packed container and the archive reader are not part of this build yet: until they are,
// neither source has the script.
bool ReadPackedScript(const std::string&, std::string&) { return false; }
bool ReadArchiveScript(const std::string&, std::string&) { return false; }
