// The slot file read into its record, never past the data. The format counts neither a
// window's buttons nor a container's elements, so the reader tells them apart by what follows:
// a window's buttons end where the next window (which begins with its reserved 0) or the sprite
// section begins, a container's elements are the following records named as container elements
// are, and a tag word that is followed by a type word is a variable's name.
#include <utility>

#include "archive/bytes.h"
#include "scene/choice.h"
#include "scene/msg_window.h"
#include "script/saved_game.h"
#include "script/system_data.h"
#include "script/text_line.h"

namespace {

// Element names of the three container kinds.
bool IsElementName(const std::string& s) { return s == "que" || s == "stack" || s == "pool"; }
bool IsTypeWord(uint32_t w) { return w == '%' || w == '!' || w == '$' || w == '*'; }

constexpr size_t kWindowWords = 18;
constexpr size_t kWindowButtonWords = 28;
constexpr size_t kSpriteWords = 16;
constexpr size_t kEffectWords = 18;  // BUF's words before its BTN tag
constexpr size_t kGaugeBytes = 40;

class SlotReader {
 public:
  SlotReader(const uint8_t* d, size_t n) : m_d(d), m_n(n) {}

  size_t Pos() const { return m_pos; }
  void Seek(size_t p) { m_pos = p; }
  size_t Left() const { return m_n - m_pos; }
  bool Fail(const char* why) {
    if (m_why.empty()) m_why = why;
    return false;
  }
  const std::string& Why() const { return m_why; }
  // Puts back the reason a trial read may have set.
  void KeepWhy(const std::string& why) { m_why = why; }
  const uint8_t* Data() const { return m_d; }

  // The word at pos + 4 * ahead without moving; false past the end.
  bool Peek(size_t ahead, uint32_t& v) const {
    const size_t at = m_pos + 4 * ahead;
    if (ahead > m_n / 4 || at + 4 > m_n) return false;
    v = read_le32(m_d + at);
    return true;
  }
  bool PeekIs(size_t ahead, uint32_t want) const {
    uint32_t v;
    return Peek(ahead, v) && v == want;
  }
  bool Word(uint32_t& v) {
    if (!Peek(0, v)) return Fail("the data ends inside a record");
    m_pos += 4;
    return true;
  }
  bool Int(int32_t& v) {
    uint32_t w;
    if (!Word(w)) return false;
    v = static_cast<int32_t>(w);
    return true;
  }
  bool Expect(uint32_t tag, const char* why) {
    uint32_t v;
    if (!Word(v)) return false;
    return v == tag || Fail(why);
  }
  // A padded text: the text, its NUL, zero bytes to the next word.
  bool Padded(std::string& s) { return PaddedAt(m_pos, s, &m_pos); }
  bool PaddedAt(size_t at, std::string& s, size_t* next) {
    size_t i = at;
    while (i < m_n && m_d[i] != 0) ++i;
    if (i >= m_n) return Fail("a text runs past the data");
    const size_t len = i - at, bytes = PaddedTextWords(len) * 4;
    if (bytes > m_n - at) return Fail("a text's padding runs past the data");
    s.assign(reinterpret_cast<const char*>(m_d + at), len);
    *next = at + bytes;
    return true;
  }
  // A fixed field: up to its NUL; one without a NUL keeps field - 1 bytes.
  bool Fixed(std::string& s, size_t field) {
    if (Left() < field) return Fail("the data ends inside a name");
    size_t len = 0;
    while (len < field && m_d[m_pos + len] != 0) ++len;
    const char* p = reinterpret_cast<const char*>(m_d + m_pos);
    s.assign(p, len < field ? len : SjisPrefix(p, len, field - 1));
    m_pos += field;
    return true;
  }
  bool Name(std::string& s) { return Fixed(s, kSlotNameField); }

  // The name and type word of the record at the cursor, without moving.
  bool PeekRecord(std::string& name, uint32_t& type) {
    size_t next;
    const std::string saved = m_why;
    if (!PaddedAt(m_pos, name, &next) || next + 4 > m_n) {
      m_why = saved;
      return false;
    }
    type = read_le32(m_d + next);
    return true;
  }

 private:
  const uint8_t* m_d;
  size_t m_n;
  size_t m_pos = 0;
  std::string m_why;
};

bool ReadRecord(SlotReader& r, SavedVar& v, bool element) {
  uint32_t type;
  if (!r.Padded(v.name) || !r.Word(type)) return false;
  if (v.name.empty()) return r.Fail("a variable has no name");
  if (!IsTypeWord(type) || (element && type == '*')) return r.Fail("a variable has an unknown type");
  v.type = static_cast<char>(type);
  if (type == '%' || type == '!') return r.Word(v.word);
  if (type == '$') return r.Padded(v.text);
  // A container's elements: the records named as elements that follow it.
  for (;;) {
    std::string name;
    uint32_t t;
    if (!r.PeekRecord(name, t) || !IsElementName(name) || t == '*' || !IsTypeWord(t)) return true;
    SavedVar e;
    if (!ReadRecord(r, e, true)) return false;
    v.elements.push_back(std::move(e));
  }
}

// Records up to the tag that ends the section; a tag followed by a type word is a name.
bool ReadRecords(SlotReader& r, uint32_t end, std::vector<SavedVar>& out) {
  for (;;) {
    uint32_t w, next;
    if (!r.Peek(0, w)) return r.Fail("a variable section is not ended by its tag");
    if (w == end && !(r.Peek(1, next) && IsTypeWord(next))) {
      r.Seek(r.Pos() + 4);
      return true;
    }
    SavedVar v;
    if (!ReadRecord(r, v, false)) return false;
    out.push_back(std::move(v));
  }
}

bool ReadStack(SlotReader& r, std::vector<SavedFrame>& out) {
  for (;;) {
    if (r.PeekIs(0, kTagVAR)) {
      r.Seek(r.Pos() + 4);
      return true;
    }
    SavedFrame f;
    if (!r.Padded(f.name)) return false;
    if (f.name == "jsb") {
      if (!r.Padded(f.label) || !r.Int(f.line)) return false;
    } else if (f.name == "gsb") {
      if (!r.Padded(f.file) || !r.Padded(f.label) || !r.Int(f.line) || !r.Padded(f.local)) return false;
    } else if (f.name == "wh") {
      if (!r.Int(f.line)) return false;
    } else if (f.name != "top") {
      return r.Fail("a call-stack frame of an unknown kind");
    }
    out.push_back(std::move(f));
  }
}

// The windows from the cursor up to the sprite section. Where a window's buttons could end at a
// 0 word, the next window is taken when the rest reads as windows up to the sprite section, and
// otherwise the 0 word begins a button without an image (which the original could write); an
// "SPR" word where a button could begin ends the windows when sprite records reaching the effect
// section follow it, and otherwise names a button's image. Whether the rest reads is known for
// every word of the section from its end backwards, so the reading takes one pass each way.
class WindowReader {
 public:
  explicit WindowReader(SlotReader& r) : m_r(r), m_from(r.Pos()), m_n(r.Pos() + r.Left() / 4 * 4) {}

  bool Read(std::vector<SavedWindow>& out) {
    const size_t words = (m_n - m_from) / 4;
    m_sprites.assign(words + 1, 0);
    m_windows.assign(words + 1, 0);
    m_buttons.assign(words + 1, 0);
    for (size_t i = words; i-- > 0;) {
      const size_t p = m_from + 4 * i;
      m_sprites[i] = SpritesFrom(p);
      m_windows[i] = WindowsFrom(p);
      m_buttons[i] = ButtonsFrom(p);
    }
    if (!Windows(m_from)) return m_r.Fail("the window section is not ended by the sprite section");
    size_t p = m_from;
    while (Word(p) != kTagSPR) {
      SavedWindow w;
      m_r.Seek(p);
      ReadHeader(w);
      p = m_r.Pos();
      if (Word(p) == kTagBTN) {
        w.has_buttons = true;
        for (p += 4; !EndsWindows(p) && !(Word(p) == 0 && Windows(p)); p += 4 * kWindowButtonWords) {
          // The pass backwards has seen that the whole button lies inside the data.
          SavedWindowButton b;
          m_r.Seek(p);
          m_r.Name(b.image);
          m_r.Name(b.command);
          m_r.Int(b.x);
          m_r.Int(b.y);
          m_r.Name(b.indicator);
          m_r.Int(b.ix);
          m_r.Int(b.iy);
          w.buttons.push_back(std::move(b));
        }
      }
      out.push_back(std::move(w));
      if (out.size() > size_t(kMaxMsgWindows)) return m_r.Fail("more windows than a window table holds");
      if (EndsWindows(p)) break;
    }
    m_r.Seek(p + 4);
    return true;
  }

 private:
  uint32_t Word(size_t p) const { return p + 4 <= m_n ? read_le32(m_r.Data() + p) : 0xFFFFFFFFu; }
  size_t Index(size_t p) const { return (p - m_from) / 4; }
  bool Sprites(size_t p) const { return p < m_n && m_sprites[Index(p)]; }
  bool Windows(size_t p) const { return p < m_n && m_windows[Index(p)]; }
  bool Buttons(size_t p) const { return p < m_n && m_buttons[Index(p)]; }
  bool EndsWindows(size_t p) const { return Word(p) == kTagSPR && Sprites(p + 4); }

  // Sprite records from p reach the effect section ("BUF", then its "BTN" 19 words on).
  bool SpritesFrom(size_t p) const {
    if (Word(p) == kTagBUF && Word(p + 4 * (1 + kEffectWords)) == kTagBTN) return true;
    return p + 4 * kSpriteWords <= m_n && Sprites(p + 4 * kSpriteWords);
  }
  // Windows from p reach the sprite section.
  bool WindowsFrom(size_t p) {
    if (Word(p) == kTagSPR) return true;
    SavedWindow w;
    m_r.Seek(p);
    const std::string why = m_r.Why();
    const bool whole = ReadHeader(w);
    m_r.KeepWhy(why);
    if (!whole) return false;
    const size_t e = m_r.Pos();
    return Word(e) == kTagBTN ? Buttons(e + 4) : Windows(e);
  }
  // A button list from p reaches the sprite section.
  bool ButtonsFrom(size_t p) const {
    if (EndsWindows(p) || (Word(p) == 0 && Windows(p))) return true;
    return p + 4 * kWindowButtonWords <= m_n && Buttons(p + 4 * kWindowButtonWords);
  }

  // The 18 words of a window and the records that follow them; false when they do not fit.
  bool ReadHeader(SavedWindow& w) {
    SlotReader& r = m_r;
    uint32_t reserved;
    if (!r.Word(reserved) || reserved != 0) return false;
    int32_t* fields[] = {&w.x, &w.y, &w.width, &w.height, &w.tint, &w.area_x, &w.area_y, &w.area_w, &w.area_h};
    for (int32_t* f : fields)
      if (!r.Int(*f)) return false;
    if (!r.Word(w.tint_word)) return false;
    int32_t* more[] = {&w.opacity, &w.home_x, &w.home_y, &w.line_spacing, &w.char_spacing, &w.lines_per_page,
                       &w.chars_per_line};
    for (int32_t* f : more)
      if (!r.Int(*f)) return false;
    if (r.PeekIs(0, kTagFRM)) {
      r.Seek(r.Pos() + 4);
      w.has_frame = true;
      if (!r.Name(w.frame) || !r.Int(w.frame_x) || !r.Int(w.frame_y)) return false;
    }
    if (r.PeekIs(0, kTagFP)) {
      r.Seek(r.Pos() + 4);
      w.has_page_icon = true;
      if (!r.Name(w.page_icon) || !r.Int(w.page_x) || !r.Int(w.page_y) || !r.Int(w.page_cells_m1) ||
          !r.Int(w.page_mode))
        return false;
    }
    if (r.PeekIs(0, kTagPP)) {
      r.Seek(r.Pos() + 4);
      w.has_line_icon = true;
      if (!r.Name(w.line_icon) || !r.Int(w.line_x) || !r.Int(w.line_y) || !r.Int(w.line_cells_m1)) return false;
    }
    return true;
  }

  SlotReader& m_r;
  size_t m_from, m_n;
  std::vector<uint8_t> m_sprites, m_windows, m_buttons;
};

}  // namespace

bool ParseSlotData(const uint8_t* data, size_t size, SavedGame& g, std::string* why) {
  g = SavedGame{};
  SlotReader r(data, size);
  auto fail = [&]() {
    if (why) *why = r.Why();
    return false;
  };
  uint32_t w0, unused;
  if (!r.Word(w0)) return fail();
  if (w0 != 1) {
    r.Fail("word 0 is not 1: no game was saved");
    return fail();
  }
  for (int i = 0; i < 3; ++i)
    if (!r.Word(unused)) return fail();
  if (!r.Fixed(g.title, kSlotTitleField) || !r.Name(g.comment) || !r.Name(g.voice) || !r.Name(g.file) ||
      !r.Name(g.label) || !r.Name(g.local) || !r.Int(g.line) || !r.Int(g.cursor) || !r.Padded(g.page_text) ||
      !r.Padded(g.shown_text) || !r.Int(g.bgm_mode) || !r.Int(g.bgm_hold) || !r.Name(g.bgm_name) ||
      !r.Int(g.se_mode) || !r.Name(g.se_name) || !r.Int(g.env_mode) || !r.Name(g.env_name) || !r.Int(g.tone) ||
      !r.Int(g.cur_window) || !r.Int(g.script_mode) || !r.Word(g.pend_state) || !r.Int(g.one) ||
      !r.Int(g.text_inline))
    return fail();

  if (!r.Expect(kTagSTK, "the call stack's tag is missing") || !ReadStack(r, g.stack)) return fail();
  if (!ReadRecords(r, kTagDEF, g.vars) || !ReadRecords(r, kTagSEL, g.consts)) return fail();

  if (!r.Int(g.choice_count)) return fail();
  if (g.choice_count < 0 || g.choice_count > kMaxChoices) {
    r.Fail("more choices than a choice list holds");
    return fail();
  }
  for (int32_t i = 0; i < g.choice_count; ++i) {
    SavedChoice c;
    if (!r.Int(c.x) || !r.Int(c.y) || !r.Int(c.width) || !r.Int(c.height) || !r.Padded(c.label)) return fail();
    g.choices.push_back(std::move(c));
  }

  if (!r.Expect(kTagWND, "the window section's tag is missing")) return fail();
  WindowReader windows(r);
  if (!windows.Read(g.windows)) return fail();

  // The sprites end at the effect section, whose BTN tag stands 19 words further on.
  while (!(r.PeekIs(0, kTagBUF) && r.PeekIs(1 + kEffectWords, kTagBTN))) {
    SavedSprite s;
    if (!r.Name(s.name)) return fail();
    for (int32_t* f : {&s.x, &s.y, &s.cells_m1, &s.cell, &s.system, &s.blend, &s.anchor, &s.sequence})
      if (!r.Int(*f)) return fail();
    g.sprites.push_back(std::move(s));
  }
  r.Seek(r.Pos() + 4);
  if (!r.Int(g.raster_state) || !r.Int(g.raster_kind) || !r.Word(g.fill) || !r.Int(g.readal) || !r.Int(g.rbtn) ||
      !r.Int(g.pix_state) || !r.Int(g.pix_kind) || !r.Int(g.overlay_state) || !r.Name(g.overlay_name) ||
      !r.Int(g.overlay_dx) || !r.Int(g.overlay_dy) || !r.Word(unused))
    return fail();

  // Script buttons up to "ANM", which "GG" follows at once.
  while (!(r.PeekIs(0, kTagANM) && r.PeekIs(1, kTagGG))) {
    SavedScriptButton b;
    if (!r.Name(b.image) || !r.Int(b.x) || !r.Int(b.y) || !r.Padded(b.caption) || !r.Int(b.cap_x) ||
        !r.Int(b.cap_y))
      return fail();
    g.buttons.push_back(std::move(b));
  }
  r.Seek(r.Pos() + 8);
  if (r.Left() % kGaugeBytes != 0) {
    r.Fail("the data ends inside a gauge");
    return fail();
  }
  while (r.Left() > 0) {
    SavedGauge s;
    r.Word(s.colour);
    for (int32_t* f : {&s.x, &s.y, &s.width, &s.height, &s.trans, &s.shown, &s.dir, &s.max, &s.value}) r.Int(*f);
    g.gauges.push_back(s);
  }
  return true;
}
