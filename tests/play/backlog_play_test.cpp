// The backlog as a player meets it through qor-headless: one-line, two-line and voiced texts read
// into two pages, each page dumped, and at the middle of every entry drawn a hover (the voiced
// entry lights up in the dump) and a click (its voice plays again).
#include <string>
#include <vector>

#include "tests/play/fixture_game.h"
#include "tests/sound/sound_env.h"

namespace {

// The backlog window as the program starts it: home (30, 24), 24 characters a line, 20 lines a
// page; with the 24-pixel font a line is 24 + 3 pixels.
constexpr int kHomeX = 30, kHomeY = 24, kLineAdvance = 27, kCellWidth = 24, kCharsPerLine = 24;
constexpr int kLinesPerPage = 20;

struct Entry {
  std::string text;   // as written in the script
  int lines;          // lines it is drawn on
  int first_line_chars;
  std::string voice;  // empty when none
};

const std::string k12 = "あいうえおかきくけこさし";
const std::string k30 = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ";  // wraps after 24

std::vector<Entry> Entries() {
  return {
      {k12, 1, 12, ""},
      {k30, 2, 24, ""},
      {"\\cV03" + k12, 1, 12, "V03"},
      {k12, 1, 12, ""},
      {"\\cV05" + k12 + "\\n" + k12, 2, 12, "V05"},
      {k12, 1, 12, ""},
      {k12, 1, 12, ""},
      {"\\cV08" + k12, 1, 12, "V08"},
      {k12, 1, 12, ""},
      {"\\cV10" + k30, 2, 24, "V10"},
      {k12, 1, 12, ""},
      {"\\cV12" + k12, 1, 12, "V12"},
  };
}

// Where the page draws each entry: one blank line after each, a new page when the entry's lines
// would pass the page's last line.
struct Placed {
  int page, line;
};
std::vector<Placed> Place(const std::vector<Entry>& entries) {
  std::vector<Placed> out;
  int page = 0, line = 0;
  for (const Entry& e : entries) {
    if (line + e.lines > kLinesPerPage) ++page, line = 0;
    out.push_back({page, line});
    line += e.lines + 1;
  }
  return out;
}

enum Ink { kNone, kPlain, kVoiced, kHover };
// Text pixels by their hue: plain yellow, voiced light green, hovered cyan, each also darkened
// towards the black outline at the glyphs' edges.
Ink InkOf(const uint8_t* p) {
  const int r = p[0], g = p[1], b = p[2];
  if (g < 80) return kNone;
  if (b * 4 < g && r * 2 > g) return kPlain;
  if (r * 4 < g && b * 2 > g) return kHover;
  if (r * 4 > g && b * 4 > g && r * 3 < g * 2 + g / 4) return kVoiced;
  return kNone;
}

// Text pixels of each ink on the rows [top, bottom) of the text column.
std::vector<int> InksOn(const DumpImage& img, int top, int bottom) {
  std::vector<int> n(4, 0);
  for (int y = top; y < bottom; ++y)
    for (int x = kHomeX; x < kHomeX + kCellWidth * kCharsPerLine; ++x) ++n[InkOf(img.at(x, y))];
  return n;
}

int Top(const Placed& p) { return kHomeY + kLineAdvance * p.line; }
int Bottom(const Placed& p, const Entry& e) { return Top(p) + kLineAdvance * e.lines; }

class BacklogPlay : public FixtureGame {};

TEST_F(BacklogPlay, HoverAndReplayLandOnTheEntryDrawnUnderTheCursor) {
  const std::vector<Entry> entries = Entries();
  const std::vector<Placed> placed = Place(entries);
  ASSERT_EQ(placed.back().page, 1) << "the texts fill two pages";

  std::string script =
      "::START\n\nwnd(1)\nwnd(0,POS,100,450)\nwnd(0,SIZE,1000,200)\nwnd(0,TXT,20,20,8,0,4,20)\n"
      "wbl(ADD,0,0,1280,720,0x000000,100)\nfnt(24,0xFFFFFF,2,0x202020)\nmode(1)\n>0\nvar $cv\n$cv=\"v/\"\nwndon(100)\n";
  // A blank line after each text, as authors write them: each text is a page of the window.
  for (const Entry& e : entries) script += e.text + "\n\n";
  script += "pause\n";

  // Each text waits for a click; the last one stays, and the wheel opens the newest page.
  std::string input = "0 mouse 1200 700\n";
  for (size_t k = 0; k + 1 < entries.size(); ++k) input += Click(1500 + 1500 * int(k));
  int t = 1500 * int(entries.size()) + 1000;
  struct Probe {
    size_t entry;
    int click;  // when the click on the entry goes down
  };
  std::vector<Probe> probes;
  for (int page : {1, 0}) {
    input += std::to_string(t) + " wheel 1\n";
    input += std::to_string(t + 400) + " dump page" + std::to_string(page) + "\n";
    t += 600;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (placed[i].page != page) continue;
      const int x = kHomeX + kCellWidth * entries[i].first_line_chars / 2;
      const int y = (Top(placed[i]) + Bottom(placed[i], entries[i])) / 2;
      input += std::to_string(t) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n";
      input += std::to_string(t + 200) + " dump hover" + std::to_string(i) + "\n";
      input += Click(t + 300);
      probes.push_back({i, t + 300});
      input += std::to_string(t + 500) + " mouse 1200 700\n";
      t += 700;
    }
  }
  // The voices the backlog replays, loose in the voice folder.
  std::vector<std::pair<std::string, Bytes>> voices;
  for (const Entry& e : entries)
    if (!e.voice.empty()) voices.push_back({"cv/" + e.voice + ".wav", qor_test::VoiceWav(0.3)});
  const PlayRun run = Play("backlog", script, {}, input, t + 500, voices);
  for (const std::string& b : run.Fields("box")) ADD_FAILURE() << b;
  const int opened = 1500 * int(entries.size()) + 1000;

  // Each page shows its own entries, each on the lines worked out above, and nothing else.
  for (int page : {0, 1}) {
    SCOPED_TRACE("page " + std::to_string(page));
    const DumpImage img = run.Dump("page" + std::to_string(page));
    ASSERT_TRUE(img.ok);
    std::vector<bool> used(kLinesPerPage + 1, false);
    for (size_t i = 0; i < entries.size(); ++i) {
      if (placed[i].page != page) continue;
      SCOPED_TRACE("entry " + std::to_string(i + 1));
      for (int l = 0; l < entries[i].lines; ++l) used[size_t(placed[i].line + l)] = true;
      const std::vector<int> n = InksOn(img, Top(placed[i]), Bottom(placed[i], entries[i]));
      const Ink want = entries[i].voice.empty() ? kPlain : kVoiced;
      EXPECT_GT(n[want], 50);
      EXPECT_EQ(n[kHover], 0);
    }
    for (int l = 0; l < kLinesPerPage; ++l) {
      if (used[size_t(l)]) continue;
      const Placed blank{page, l};
      const std::vector<int> n = InksOn(img, Top(blank), Top(blank) + kLineAdvance);
      EXPECT_EQ(n[kPlain] + n[kVoiced] + n[kHover], 0) << "line " << l << " is blank";
    }
  }

  // The hover lights the voiced entry under the cursor and nothing else; a plain entry lights
  // nothing. A click plays the entry's own voice, once, on the voice channel.
  auto voice_started = [](const LogLine& l) { return l.kind == "sound" && l.rest.rfind("2\tplay\t", 0) == 0; };
  auto voice_of = [](const LogLine& l) { return l.rest.substr(7, l.rest.size() - 7 - 4); };
  std::vector<std::string> voices_after_opening;
  for (const LogLine& l : run.log)
    if (voice_started(l) && l.ms >= opened) voices_after_opening.push_back(voice_of(l));
  std::vector<std::string> want_voices;
  for (const Probe& p : probes) {
    const Entry& e = entries[p.entry];
    SCOPED_TRACE("entry " + std::to_string(p.entry + 1));
    const DumpImage img = run.Dump("hover" + std::to_string(p.entry));
    ASSERT_TRUE(img.ok);
    for (size_t j = 0; j < entries.size(); ++j) {
      if (placed[j].page != placed[p.entry].page) continue;
      const std::vector<int> n = InksOn(img, Top(placed[j]), Bottom(placed[j], entries[j]));
      const bool lit = j == p.entry && !e.voice.empty();
      if (lit) EXPECT_GT(n[kHover], 50) << "the entry under the cursor is lit";
      else EXPECT_EQ(n[kHover], 0) << "entry " << j + 1 << " stays unlit";
    }
    int asked = 0;
    for (const LogLine& l : run.log)
      if (voice_started(l) && l.ms >= p.click && l.ms < p.click + 400) {
        EXPECT_EQ(voice_of(l), e.voice);
        ++asked;
      }
    EXPECT_EQ(asked, e.voice.empty() ? 0 : 1);
    if (!e.voice.empty()) want_voices.push_back(e.voice);
  }
  EXPECT_EQ(voices_after_opening, want_voices);
}

}  // namespace
