/*
 * Turns the text of an input script into a time-ordered list of events for the runner.
 * parse_input_file feeds lines one by one to parse_input_line, which splits off time and action,
 * checks the arguments for that action and fills an event, looking up keys in the table of
 * key_names. The first bad line ends the parse with a message naming file and line. Events come
 * out sorted by time, with those of the same millisecond in file order.
 */
#include "platform/headless/input_script.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/messages.h"

namespace plat::headless {

// The table is built on the first call and shared afterwards. Names match exactly, in upper case.
// Some keys share a vk and differ only in dik, such as RETURN and KP_ENTER or LCTRL and RCTRL, so
// both codes are needed to tell them apart.
const std::vector<KeyName>& key_names() {
  static const std::vector<KeyName> names = {
      {"RETURN", 0x1C, VK_RETURN}, {"SPACE", 0x39, VK_SPACE},   {"ESCAPE", 0x01, VK_ESCAPE},
      {"TAB", 0x0F, VK_TAB},       {"LCTRL", 0x1D, VK_CONTROL}, {"RCTRL", 0x9D, VK_CONTROL},
      {"LSHIFT", 0x2A, VK_SHIFT},  {"RSHIFT", 0x36, VK_SHIFT},  {"LALT", 0x38, VK_MENU},
      {"RALT", 0xB8, VK_MENU},     {"UP", 0xC8, VK_UP},         {"DOWN", 0xD0, VK_DOWN},
      {"LEFT", 0xCB, VK_LEFT},     {"RIGHT", 0xCD, VK_RIGHT},   {"PAGEUP", 0xC9, VK_PRIOR},
      {"PAGEDOWN", 0xD1, VK_NEXT}, {"HOME", 0xC7, VK_HOME},     {"END", 0xCF, VK_END},
      {"BACKSPACE", 0x0E, VK_BACK}, {"DELETE", 0xD3, VK_DELETE}, {"KP_ENTER", 0x9C, VK_RETURN},
      {"F1", 0x3B, VK_F1},         {"F2", 0x3C, VK_F1 + 1},     {"F3", 0x3D, VK_F1 + 2},
      {"F4", 0x3E, VK_F4},         {"F5", 0x3F, VK_F1 + 4},     {"F6", 0x40, VK_F1 + 5},
      {"F7", 0x41, VK_F1 + 6},     {"F8", 0x42, VK_F1 + 7},     {"F9", 0x43, VK_F1 + 8},
      {"F10", 0x44, VK_F10},       {"F11", 0x57, VK_F1 + 10},   {"F12", 0x58, VK_F1 + 11},
      {"Q", 0x10, 'Q'}, {"W", 0x11, 'W'}, {"E", 0x12, 'E'}, {"R", 0x13, 'R'}, {"T", 0x14, 'T'},
      {"Y", 0x15, 'Y'}, {"U", 0x16, 'U'}, {"I", 0x17, 'I'}, {"O", 0x18, 'O'}, {"P", 0x19, 'P'},
      {"A", 0x1E, 'A'}, {"S", 0x1F, 'S'}, {"D", 0x20, 'D'}, {"F", 0x21, 'F'}, {"G", 0x22, 'G'},
      {"H", 0x23, 'H'}, {"J", 0x24, 'J'}, {"K", 0x25, 'K'}, {"L", 0x26, 'L'}, {"Z", 0x2C, 'Z'},
      {"X", 0x2D, 'X'}, {"C", 0x2E, 'C'}, {"V", 0x2F, 'V'}, {"B", 0x30, 'B'}, {"N", 0x31, 'N'},
      {"M", 0x32, 'M'}, {"1", 0x02, '1'}, {"2", 0x03, '2'}, {"3", 0x04, '3'}, {"4", 0x05, '4'},
      {"5", 0x06, '5'}, {"6", 0x07, '6'}, {"7", 0x08, '7'}, {"8", 0x09, '8'}, {"9", 0x0A, '9'},
      {"0", 0x0B, '0'},
  };
  return names;
}

namespace {

bool to_int(const std::string& s, int& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  long r = std::strtol(s.c_str(), &end, 10);
  // The whole string has to be a number, so "12x" fails at the x. Values too large for a long come
  // back from strtol as its extreme values, which the range test also rejects, so errno need not
  // be read; what passes fits an int.
  if (*end != '\0' || r < -1000000000L || r > 1000000000L) return false;
  v = static_cast<int>(r);
  return true;
}

}  // namespace

// The event is built in a local and copied to out only at the end, so out is untouched on an
// error, a blank line or a comment. The caller passes error in empty, because some branches test
// it to see whether a message is already there.
bool parse_input_line(const std::string& raw, InputEvent& out, bool& has_event, std::string& error) {
  has_event = false;
  std::string line = raw;
  // getline leaves the CR of a CRLF line end in place where the stream does not translate it; left
  // there, it would end up in the text of a text or compose line.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  size_t first = line.find_first_not_of(" \t");
  // A '#' starts a comment only as the first character after the indent. Later in the line it is
  // an ordinary argument, so "100 close # end" fails on its argument count.
  if (first == std::string::npos || line[first] == '#') return true;
  std::istringstream in(line);
  std::string ms_s, action;
  in >> ms_s >> action;
  int ms;
  if (!to_int(ms_s, ms) || ms < 0) {
    error = "bad time '" + ms_s + "'";
    return false;
  }
  InputEvent e;
  e.ms = static_cast<uint32_t>(ms);
  std::vector<std::string> args;
  for (std::string a; in >> a;) args.push_back(a);
  auto need = [&](size_t n) {
    if (args.size() != n) {
      error = action + " takes " + std::to_string(n) + " argument(s)";
      return false;
    }
    return true;
  };
  if (action == "key") {
    if (!need(2)) return false;
    if (args[0] != "down" && args[0] != "up") {
      error = "key takes down or up";
      return false;
    }
    e.kind = args[0] == "down" ? InputEvent::KeyDown : InputEvent::KeyUp;
    auto& names = key_names();
    auto it = std::find_if(names.begin(), names.end(), [&](const KeyName& k) { return args[1] == k.name; });
    if (it == names.end()) {
      error = "unknown key '" + args[1] + "'";
      return false;
    }
    e.dik = it->dik;
    e.vk = it->vk;
  } else if (action == "mouse") {
    if (!need(2) || !to_int(args[0], e.x) || !to_int(args[1], e.y)) {
      // need runs first, which keeps args[0] and args[1] in range, and its message is kept: "50
      // mouse 10" reports the count, while "50 mouse 10 a" reports "mouse takes X Y".
      if (error.empty()) error = "mouse takes X Y";
      return false;
    }
    e.kind = InputEvent::Mouse;
  } else if (action == "button") {
    if (!need(2)) return false;
    if ((args[0] != "left" && args[0] != "right") || (args[1] != "down" && args[1] != "up")) {
      error = "button takes left|right down|up";
      return false;
    }
    // The number is also the index into the runner's button arrays.
    e.button = args[0] == "left" ? 0 : 1;
    e.kind = args[1] == "down" ? InputEvent::ButtonDown : InputEvent::ButtonUp;
  } else if (action == "wheel") {
    if (!need(1) || !to_int(args[0], e.value)) {
      if (error.empty()) error = "wheel takes N";
      return false;
    }
    e.kind = InputEvent::Wheel;
  } else if (action == "menu") {
    if (!need(1) || !to_int(args[0], e.value)) {
      if (error.empty()) error = "menu takes ID";
      return false;
    }
    e.kind = InputEvent::Menu;
  } else if (action == "close") {
    if (!need(0)) return false;
    e.kind = InputEvent::Close;
  } else if (action == "answer") {
    if (!need(1)) return false;
    static const std::pair<const char*, int> answers[] = {
        {"ok", IDOK}, {"cancel", IDCANCEL}, {"yes", IDYES}, {"no", IDNO}};
    e.value = 0;
    for (auto& a : answers)
      if (args[0] == a.first) e.value = a.second;
    // Zero can stand for "not found" because the four answer codes are all nonzero.
    if (!e.value) {
      error = "answer takes ok|cancel|yes|no";
      return false;
    }
    e.kind = InputEvent::Answer;
  } else if (action == "text" || action == "compose") {
    // The rest of the line as it stands: committed text, or the IME's composition (none ends it).
    size_t p = line.find(action);
    std::string rest = line.substr(p + action.size());
    size_t s = rest.find_first_not_of(" \t");
    e.text = s == std::string::npos ? "" : rest.substr(s);
    e.kind = action == "text" ? InputEvent::Text : InputEvent::Compose;
  } else if (action == "dump") {
    if (args.empty() || args.size() > 2) {
      error = "dump takes NAME [display|scene|compose|previous|window]";
      return false;
    }
    e.text = args[0];
    e.screen = args.size() == 2 ? args[1] : "display";
    if (e.screen != "display" && e.screen != "scene" && e.screen != "compose" && e.screen != "previous" &&
        e.screen != "window") {
      error = "unknown screen '" + e.screen + "'";
      return false;
    }
    // Runner::Dump puts the name between dump_dir and ".png", so it has to be a single path part:
    // "intro" passes, "a/b" does not.
    if (e.text.find('/') != std::string::npos || e.text == "..") {
      error = "dump name must be a plain name";
      return false;
    }
    e.kind = InputEvent::Dump;
  } else if (action == "hash") {
    if (!args.empty()) {
      error = "hash takes nothing";
      return false;
    }
    e.kind = InputEvent::Hash;
  } else if (action == "save" || action == "load") {
    // The tests run left to right, so the range is checked only once the number has been read. All
    // failures share one message, which replaces the one from need.
    if (!need(1) || !to_int(args[0], e.value) || e.value < 0 || e.value > 100) {
      error = action + " takes a slot from 0 to 100";
      return false;
    }
    e.kind = action == "save" ? InputEvent::SaveSlot : InputEvent::LoadSlot;
  } else {
    error = "unknown action '" + action + "'";
    return false;
  }
  out = e;
  has_event = true;
  return true;
}

// Events are added to what out already holds, and the final sort covers both, so several files can
// be merged. After a failure out keeps the events read before the bad line, not yet sorted.
bool parse_input_file(const std::string& path, std::vector<InputEvent>& out, std::string& error) {
  std::ifstream f(path);
  if (!f) {
    error = path + ": cannot open";
    return false;
  }
  std::string line;
  int n = 0;
  while (std::getline(f, line)) {
    // Blank and comment lines count too, so the number in the message matches the one an editor
    // shows.
    ++n;
    InputEvent e;
    bool has = false;
    std::string why;
    if (!parse_input_line(line, e, has, why)) {
      error = path + ":" + std::to_string(n) + ": " + why;
      return false;
    }
    if (has) out.push_back(e);
  }
  // Stability matters for a press and release given the same time: swapped, the key would stay
  // down.
  std::stable_sort(out.begin(), out.end(), [](const InputEvent& a, const InputEvent& b) { return a.ms < b.ms; });
  return true;
}

}  // namespace plat::headless
