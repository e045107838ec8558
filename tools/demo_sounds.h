// The demo game's sounds, synthesised from the recipes of snd/sounds.txt and written by our own
// writers: loose under the kind's folder or as members of the kind's archive.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/writers/vkp_writer.h"

// Writes the loose sounds under `out` and adds the members to `archives` (keyed by archive file
// name); false with a reason on a bad recipe or a file that cannot be written.
bool BuildDemoSounds(const std::filesystem::path& recipes, const std::filesystem::path& out,
                     std::map<std::string, std::vector<VkpMember>>* archives, std::string* why);
