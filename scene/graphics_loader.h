// Finds a graphic by name among the loose files of the GRP folder and the GRP archive, decodes
// it into a sprite, and copies graphic files out to the export folder.
#pragma once
#include <cstdint>
#include <string>

class CArc;
struct CSprite;

// Mode 6: a full-screen 8-bit plane (rule masks), scaled to 1280 x 720. Any other mode: the
// image at its own size. tone: apply g_nToneType afterwards when it is not 0. expand: an 8-bit
// bitmap becomes kind 24. True when the sprite took the image; false after the box, with the
// sprite as it was.
bool LoadGraphic(CSprite* spr, const std::string& name, int mode, CArc* arc, int tone, int expand);
// The named graphic's file, written unchanged under save/bmp by its base name unless a file of
// that name is there. True when written or already there.
bool ExportGraphic(const std::string& name, CArc* arc);
