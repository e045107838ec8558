// The input file of a headless run: one event a line, "MS ACTION ARGS".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat::headless {

struct InputEvent {
  enum Kind { KeyDown, KeyUp, Mouse, ButtonDown, ButtonUp, Wheel, Menu, Close, Answer, Text, Compose, Dump, Hash, SaveSlot, LoadSlot };
  uint32_t ms = 0;
  Kind kind = KeyDown;
  int dik = 0;       // keys
  uint32_t vk = 0;   // keys
  int x = 0, y = 0;  // mouse
  int button = 0;    // 0 left, 1 right
  int value = 0;     // wheel steps, menu id, answer code, slot
  std::string text;  // text (UTF-8), dump name
  std::string screen;  // dump: display, scene, compose, previous or window (the window's picture)
};

struct KeyName {
  const char* name;
  int dik;
  uint32_t vk;
};
// Every key the input file can name.
const std::vector<KeyName>& key_names();

// Parses one line; false with a reason when it is malformed. Blank lines and '#' comments
// give true with no event (out.kind untouched, returns via has_event).
bool parse_input_line(const std::string& line, InputEvent& out, bool& has_event, std::string& error);
bool parse_input_file(const std::string& path, std::vector<InputEvent>& out, std::string& error);

}  // namespace plat::headless
