// Whole graphics files: loose under the program folder's GRP folder, else the GRP archive's
// member, else its packed ".cmp" member.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CArc;

// The whole file, or nullopt when absent, unreadable, malformed or larger than the engine accepts.
// Reports nothing: each caller shows its own message.
std::optional<std::vector<uint8_t>> LoadGrpFile(const std::string& name);
// The same over a given archive (null: loose files only).
std::optional<std::vector<uint8_t>> LoadGrpFileFrom(CArc* arc, const std::string& name);

// Reads a member whole, refusing sizes above the engine's limit.
std::optional<std::vector<uint8_t>> ReadWholeMember(CArc* arc, const std::string& name);
// Decodes a whole packed container, refusing a stated length above the engine's limit.
std::optional<std::vector<uint8_t>> UnpackContainer(const std::vector<uint8_t>& packed);
// A loose file of the game folder read whole (the name is refused when it would leave it).
std::optional<std::vector<uint8_t>> ReadLooseFile(const std::string& engine_path);
// "ev01.abm" -> "ev01.cmp"; a name without an extension gets ".cmp" appended.
std::string PackedName(const std::string& name);
