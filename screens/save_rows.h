// What the save and load screen reads of each slot: its label, the date line from the slot
// file's last-write time, the title and comment of its header, whether it exists, and its
// thumbnail. Nothing here writes a file.
#pragma once
#include <cstdint>
#include <string>

class CBuffer;

struct SaveRowText {
  std::string line;     // "No.04 2026/12/19 16:02", or the label and "----/--/-- --:--"
  std::string title;    // the scene title at byte 16 (at most 63 bytes)
  std::string comment;  // the comment at byte 80 (at most 31 bytes)
  int32_t exists = 0;
};

// "No.%02d" with the slot + 1 for slots 0 to 98, "No.00" for slot 99, "QSave:" for the quick-save
// slot.
std::string SlotLabel(int slot);
// The row of a slot. A file shorter than its header gives an empty title and comment; a text
// that ends in half a character loses that byte.
SaveRowText ReadSlotRow(int slot);
// The slot (0 to 99) whose file was written last, the lower slot on equal times; 255 for none.
int FindNewestSlot();
// The slot's thumbnail into the capture surface (560 x 315): false, with the capture as it was,
// when the file is missing or is not exactly a thumbnail's size.
bool ReadSlotThumbnail(int slot, CBuffer* capture);
// The longest prefix of the text within `max` bytes made of whole characters: never half of one,
// nor a lead byte whose trail byte is missing.
std::string CutOnCharacter(const std::string& sjis, size_t max);
