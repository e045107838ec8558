// A save slot in memory: everything the slot file holds, field by field, between the running game
// and the file's words. The writer gathers the game into it and lays it out word by word; the
// reader parses a file into it, checking every bound and tag, before anything of the running game
// changes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Section tags: the ASCII letters and zero bytes in one little-endian word.
constexpr uint32_t SlotTag(const char* s) {
  uint32_t v = 0;
  for (int i = 0; i < 4 && s[i]; ++i) v |= uint32_t(uint8_t(s[i])) << (8 * i);
  return v;
}
constexpr uint32_t kTagSTK = SlotTag("STK"), kTagVAR = SlotTag("VAR"), kTagDEF = SlotTag("DEF"),
                   kTagSEL = SlotTag("SEL"), kTagWND = SlotTag("WND"), kTagFRM = SlotTag("FRM"),
                   kTagFP = SlotTag("FP"), kTagPP = SlotTag("PP"), kTagBTN = SlotTag("BTN"),
                   kTagSPR = SlotTag("SPR"), kTagBUF = SlotTag("BUF"), kTagANM = SlotTag("ANM"),
                   kTagGG = SlotTag("GG");

// Fixed name fields of the file: 32 bytes (31 and the NUL), the title 64.
constexpr size_t kSlotNameField = 32;
constexpr size_t kSlotTitleField = 64;
// Words of the header before the page text.
constexpr size_t kSlotHeaderWords = 62;

// One call-stack frame: "top", "jsb", "gsb" or "wh", with what its kind keeps.
struct SavedFrame {
  std::string name;
  std::string file, label, local;  // gsb: all three; jsb: the label
  int32_t line = 0;                // jsb, gsb: the calling line; wh: the loop's line
};

// One variable or constant: '%' and '!' (its 32 bits) in word, '$' in text, '*' its elements.
struct SavedVar {
  std::string name;
  char type = 0;
  uint32_t word = 0;
  std::string text;
  std::vector<SavedVar> elements;
};

struct SavedChoice {
  int32_t x = 0, y = 0, width = 0, height = 0;
  std::string label;
};

struct SavedWindowButton {
  std::string image, command, indicator;
  int32_t x = 0, y = 0, ix = 0, iy = 0;
};

// One message window: its 18 words and the records that follow them when present.
struct SavedWindow {
  int32_t x = 0, y = 0, width = 0, height = 0, tint = 0;
  int32_t area_x = 0, area_y = 0, area_w = 0, area_h = 0;
  uint32_t tint_word = 0;  // red << 24 | green << 16 | blue << 8 | the unused byte
  int32_t opacity = 0;
  int32_t home_x = 0, home_y = 0, line_spacing = 0, char_spacing = 0, lines_per_page = 0, chars_per_line = 0;
  bool has_frame = false;
  std::string frame;
  int32_t frame_x = 0, frame_y = 0;
  bool has_page_icon = false;
  std::string page_icon;
  int32_t page_x = 0, page_y = 0, page_cells_m1 = 0, page_mode = 0;
  bool has_line_icon = false;
  std::string line_icon;
  int32_t line_x = 0, line_y = 0, line_cells_m1 = 0;
  bool has_buttons = false;
  std::vector<SavedWindowButton> buttons;
};

struct SavedSprite {
  std::string name;  // empty: no image (and position, cells and cell 0)
  int32_t x = 0, y = 0, cells_m1 = 0, cell = 0;
  int32_t system = 0, blend = 0, anchor = 0, sequence = 0;
};

struct SavedScriptButton {
  std::string image;
  int32_t x = 0, y = 0;
  std::string caption;
  int32_t cap_x = 0, cap_y = 0;
};

struct SavedGauge {
  uint32_t colour = 0;  // red << 24 | green << 16 | blue << 8
  int32_t x = 0, y = 0, width = 0, height = 0, trans = 0, shown = 0, dir = 0, max = 0, value = 0;
};

struct SavedGame {
  std::string title, comment, voice, file, label, local;
  int32_t line = 0;
  int32_t cursor = 0;  // the parse cursor's offset into the line buffer
  std::string page_text, shown_text;
  int32_t bgm_mode = 0, bgm_hold = 0;
  std::string bgm_name;
  int32_t se_mode = 0;
  std::string se_name;
  int32_t env_mode = 0;
  std::string env_name;
  int32_t tone = 0, cur_window = 0, script_mode = 0;
  uint32_t pend_state = 0;
  int32_t one = 1;  // written as 1, not read
  int32_t text_inline = 0;

  std::vector<SavedFrame> stack;
  std::vector<SavedVar> vars, consts;
  int32_t choice_count = 0;
  std::vector<SavedChoice> choices;
  std::vector<SavedWindow> windows;
  std::vector<SavedSprite> sprites;
  // The effects' words: raster state and kind, fill colour, read-mark flag, right button, the
  // weather particles' state and kind, the overlay's state, name and scroll steps.
  int32_t raster_state = 0, raster_kind = 0;
  uint32_t fill = 0;
  int32_t readal = 0, rbtn = 0, pix_state = 0, pix_kind = 0, overlay_state = 0;
  std::string overlay_name;
  int32_t overlay_dx = 0, overlay_dy = 0;
  std::vector<SavedScriptButton> buttons;
  std::vector<SavedGauge> gauges;
};

// The running game as a slot keeps it.
SavedGame GatherSavedGame();
// The slot file's bytes, word by word. False (and nothing built) when a name of the script
// position does not fit its 32-byte field: such a slot could not be loaded back.
bool BuildSlotData(const SavedGame& game, std::vector<uint8_t>& out);
// Reads a whole slot file, never past its end. False with the reason when any section is cut
// short, out of order, out of bounds or not where its tag says.
bool ParseSlotData(const uint8_t* data, size_t size, SavedGame& out, std::string* why);

// What the running game makes of a parsed slot: sound; damaged (its current window, wait state
// or cursor does not fit); or its script, label or line is not there to go on from.
enum class SlotCheck { kSound, kDamaged, kMissingScript };
SlotCheck CheckSavedGame(const SavedGame& game, std::string* why);
// Puts a checked slot in place of the running game (slot 100 also keeps the display as the old
// picture of the cross-fade that follows).
void ApplySavedGame(const SavedGame& game, int slot);
