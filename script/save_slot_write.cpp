// The slot file laid out word by word from its record: the header with its fixed fields, the
// page and shown texts, the sound and scene words, then the sections, each after its tag.
#include "script/saved_game.h"

#include "script/system_data.h"
#include "script/text_line.h"

namespace {

// Holds only a reference to the caller's vector, which must outlive the writer. Each method
// appends at the end and none goes back, so the order of the calls is the layout of the file.
class SlotWriter {
 public:
  explicit SlotWriter(std::vector<uint8_t>& out) : m_out(out) {}
  void Word(uint32_t v) { AppendWord(m_out, v); }
  void Int(int32_t v) { AppendWord(m_out, static_cast<uint32_t>(v)); }
  // Texts end at their first NUL, as the reader takes them.
  void Padded(const std::string& s) { AppendPaddedText(m_out, s.substr(0, s.find('\0'))); }
  // A fixed field: at most field - 1 bytes, cut on a character boundary, then zero bytes.
  void Fixed(const std::string& s, size_t field) {
    const size_t n = SjisPrefix(s.c_str(), s.find('\0') == std::string::npos ? s.size() : s.find('\0'), field - 1);
    m_out.insert(m_out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    // n is at most field - 1, so at least one zero byte ends the field: a 5-byte name in a 32-byte
    // field gets 27 of them, a 40-byte ASCII name keeps 31 and gets one.
    m_out.insert(m_out.end(), field - n, 0);
  }
  void Name(const std::string& s) { Fixed(s, kSlotNameField); }

  // A type other than '%', '!' and '$' is treated as a container: its elements follow the type
  // word depth first, each a full record with its own name and type, and without elements only
  // name and type are written.
  void Record(const SavedVar& v) {
    Padded(v.name);
    Word(static_cast<uint8_t>(v.type));
    if (v.type == '%' || v.type == '!') Word(v.word);
    else if (v.type == '$') Padded(v.text);
    else
      for (const SavedVar& e : v.elements) Record(e);
  }

 private:
  std::vector<uint8_t>& m_out;
};

}  // namespace

bool BuildSlotData(const SavedGame& g, std::vector<uint8_t>& out) {
  // The loader finds the script by these names again: a name cut to fit would find nothing.
  for (const std::string* s : {&g.file, &g.label, &g.local})
    if (s->size() >= kSlotNameField) return false;
  // Cleared only after the three names have passed, so a refusal leaves the caller's bytes as they
  // were.
  out.clear();
  SlotWriter w(out);
  // The words from here through the cursor must add up to kSlotHeaderWords: 4 single words, 16 for
  // the title, 5 names of 8 and 2 integers make 62, so the page text starts at byte 248.
  w.Word(1);
  for (int i = 0; i < 3; ++i) w.Word(0);
  w.Fixed(g.title, kSlotTitleField);
  w.Name(g.comment);
  w.Name(g.voice);
  w.Name(g.file);
  w.Name(g.label);
  w.Name(g.local);
  w.Int(g.line);
  w.Int(g.cursor);
  w.Padded(g.page_text);
  w.Padded(g.shown_text);
  w.Int(g.bgm_mode);
  w.Int(g.bgm_hold);
  w.Name(g.bgm_name);
  w.Int(g.se_mode);
  w.Name(g.se_name);
  w.Int(g.env_mode);
  w.Name(g.env_name);
  w.Int(g.tone);
  w.Int(g.cur_window);
  w.Int(g.script_mode);
  w.Word(g.pend_state);
  w.Int(g.one);
  w.Int(g.text_inline);

  w.Word(kTagSTK);
  for (const SavedFrame& f : g.stack) {
    w.Padded(f.name);
    // A frame of another kind, such as "top", is its name alone. In a "gsb" frame the line stands
    // between label and local.
    if (f.name == "jsb") {
      w.Padded(f.label);
      w.Int(f.line);
    } else if (f.name == "gsb") {
      w.Padded(f.file);
      w.Padded(f.label);
      w.Int(f.line);
      w.Padded(f.local);
    } else if (f.name == "wh") {
      w.Int(f.line);
    }
  }
  w.Word(kTagVAR);
  for (const SavedVar& v : g.vars) w.Record(v);
  w.Word(kTagDEF);
  for (const SavedVar& v : g.consts) w.Record(v);

  w.Word(kTagSEL);
  // Written from its own field, not from choices.size(), so a change to one needs the other
  // changed as well.
  w.Int(g.choice_count);
  for (const SavedChoice& c : g.choices) {
    w.Int(c.x);
    w.Int(c.y);
    w.Int(c.width);
    w.Int(c.height);
    w.Padded(c.label);
  }

  w.Word(kTagWND);
  for (const SavedWindow& s : g.windows) {
    // This zero word, 9 integers, the tint word and 7 more integers are the window's 18 fixed
    // words.
    w.Word(0);
    for (int32_t v : {s.x, s.y, s.width, s.height, s.tint, s.area_x, s.area_y, s.area_w, s.area_h}) w.Int(v);
    w.Word(s.tint_word);
    for (int32_t v : {s.opacity, s.home_x, s.home_y, s.line_spacing, s.char_spacing, s.lines_per_page, s.chars_per_line})
      w.Int(v);
    // The optional records keep the order frame, page icon, line icon, buttons; an absent one
    // leaves no bytes at all.
    if (s.has_frame) {
      w.Word(kTagFRM);
      w.Name(s.frame);
      w.Int(s.frame_x);
      w.Int(s.frame_y);
    }
    if (s.has_page_icon) {
      w.Word(kTagFP);
      w.Name(s.page_icon);
      for (int32_t v : {s.page_x, s.page_y, s.page_cells_m1, s.page_mode}) w.Int(v);
    }
    if (s.has_line_icon) {
      w.Word(kTagPP);
      w.Name(s.line_icon);
      for (int32_t v : {s.line_x, s.line_y, s.line_cells_m1}) w.Int(v);
    }
    if (s.has_buttons) {
      w.Word(kTagBTN);
      for (const SavedWindowButton& b : s.buttons) {
        w.Name(b.image);
        w.Name(b.command);
        w.Int(b.x);
        w.Int(b.y);
        w.Name(b.indicator);
        w.Int(b.ix);
        w.Int(b.iy);
      }
    }
  }

  w.Word(kTagSPR);
  for (const SavedSprite& s : g.sprites) {
    w.Name(s.name);
    for (int32_t v : {s.x, s.y, s.cells_m1, s.cell, s.system, s.blend, s.anchor, s.sequence}) w.Int(v);
  }

  w.Word(kTagBUF);
  w.Int(g.raster_state);
  w.Int(g.raster_kind);
  w.Word(g.fill);
  for (int32_t v : {g.readal, g.rbtn, g.pix_state, g.pix_kind, g.overlay_state}) w.Int(v);
  w.Name(g.overlay_name);
  w.Int(g.overlay_dx);
  w.Int(g.overlay_dy);
  // The same tag opens a window's button record above, so only its place after the BUF words marks
  // this as the script's buttons.
  w.Word(kTagBTN);
  for (const SavedScriptButton& b : g.buttons) {
    w.Name(b.image);
    w.Int(b.x);
    w.Int(b.y);
    w.Padded(b.caption);
    w.Int(b.cap_x);
    w.Int(b.cap_y);
  }

  // A bare tag: the next section follows it at once.
  w.Word(kTagANM);
  w.Word(kTagGG);
  for (const SavedGauge& s : g.gauges) {
    w.Word(s.colour);
    for (int32_t v : {s.x, s.y, s.width, s.height, s.trans, s.shown, s.dir, s.max, s.value}) w.Int(v);
  }
  return true;
}
