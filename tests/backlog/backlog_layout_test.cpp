// Entries as the text lines make them, drawn on their page: each entry's rectangle (its hover and
// voice replay) holds the text the page draws for it, nothing is drawn outside the rectangles,
// and a page holds the entries that are drawn on it.
#include <cstring>

#include "platform/cp932.h"
#include "tests/backlog/backlog_fixture.h"

namespace {

// The hovered voiced entry's text is cyan; every text is drawn with some green in it.
bool Lit(const uint8_t* p) { return p[1] >= 80 && p[2] * 4 < p[1] && p[0] * 2 > p[1]; }
bool Ink(const uint8_t* p) { return p[1] >= 80; }

struct Box {
  int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  bool Empty() const { return left > right; }
};

class BacklogLayoutTest : public BacklogTest {
 protected:
  // The texts as entries of one script mode, the k-th (when given) with a voice; a voice escape
  // takes no room, and goes after a speaker's name so that the name stays the entry's start.
  void Make(const std::vector<std::string>& texts, int32_t mode, size_t voiced) {
    g_pLogList.Clear();
    g_nLogLine = g_nLogCount = 0;
    g_nScriptMode = mode;
    for (size_t i = 0; i < texts.size(); ++i) {
      std::string t = SJ(texts[i]);
      if (i == voiced) t.insert(t[0] == '[' ? t.find(']') + 1 : 0, "\\cV");
      AppendBacklog(t);
    }
    g_nScriptMode = 0;
  }
  // Draws the page that holds the entry, the cursor at the middle of the entry's rectangle.
  void DrawPageOf(CSymbol* e) {
    CSymbol* first = e;
    while (first->prev && !EndsWithPageMark(first->prev->text)) first = first->prev;
    g_pLogCursor = first;
    const CLogEntry& r = *e->log;
    Cursor((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    std::memset(g_pDisplayBits, 0, size_t(1280) * 720 * 4);
    DrawBacklogPage();
  }
  static Box Where(bool (*test)(const uint8_t*)) {
    Box b;
    for (int32_t y = 0; y < 720; ++y)
      for (int32_t x = 0; x < 1280; ++x)
        if (test(Px(x, y))) {
          b.left = std::min(b.left, x), b.right = std::max(b.right, x);
          b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
        }
    return b;
  }
};

TEST_F(BacklogLayoutTest, EachEntrysRectangleHoldsWhatThePageDrawsForIt) {
  const std::string full = "あいうえおかきくけこさしすせそたちつてとなにぬね";  // 24: one whole line
  struct Case {
    const char* what;
    int32_t mode;
    std::vector<std::string> texts;
  } cases[] = {
      {"blank lines between entries", 0,
       {"あいう", "[名]「あいう」", full + "のは", full, "あ\\n", "あ\\nい", "\\f", "え", "[]お"}},
      {"page mode", 2, {"あい\\i", "うえお", "かきくけこ" + full + "\\i", "へ", "", "ほ", "まみ\\n", "む\\f", "め"}},
      {"pages of one-line entries", 0, std::vector<std::string>(23, "あいうえお")},
      {"page mode pages", 2, std::vector<std::string>(45, "あい")},
  };
  const int32_t line = g_pLogWindow->LineAdvance();
  const int32_t page_bottom = 24 + line * g_pLogWindow->m_cLinesPerPage;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (size_t k = 0; k < c.texts.size(); ++k) {
      // Nothing is drawn for these (and a voice would make the empty one a text).
      if (c.texts[k].empty() || c.texts[k] == "\\f") continue;
      SCOPED_TRACE("entry " + std::to_string(k + 1));
      Make(c.texts, c.mode, k);
      CSymbol* e = Entry(int(k) + 1);
      ASSERT_NE(e, nullptr);
      const CLogEntry& r = *e->log;
      EXPECT_LE(r.bottom, page_bottom) << "the entry lies on its page";
      DrawPageOf(e);
      ASSERT_GE(g_nLogHoverEntry, 0) << "the cursor in the middle lights the entry";
      const Box lit = Where(Lit);
      ASSERT_FALSE(lit.Empty());
      EXPECT_GE(lit.left, r.left);
      EXPECT_LT(lit.right, r.right);
      EXPECT_GE(lit.top, r.top);
      EXPECT_LT(lit.bottom, r.bottom);
      // It reaches its rectangle's first and last lines.
      EXPECT_LT(lit.top, r.top + line);
      EXPECT_GE(lit.bottom, r.bottom - line);
      // Nothing of the page is drawn outside the rectangles of its entries.
      for (CSymbol* o = g_pLogCursor; o; o = o->next) {
        const CLogEntry& q = *o->log;
        for (int32_t y = q.top; y < q.bottom && y < 720; ++y)
          for (int32_t x = q.left; x < q.right; ++x) {
            uint8_t* p = g_pDisplayBits + (size_t(y) * 1280 + size_t(x)) * 4;
            p[0] = p[1] = p[2] = 0;
          }
        if (IsLogPageEnd(o)) break;
      }
      EXPECT_TRUE(Where(Ink).Empty());
    }
  }
}

TEST_F(BacklogLayoutTest, APageHoldsTheEntriesDrawnOnIt) {
  // Twenty lines a page: one-line entries with a blank line after each fill it ten at a time,
  // and twenty at a time in page mode.
  struct Case {
    int32_t mode;
    int per_page;
  } cases[] = {{0, 10}, {1, 10}, {2, 20}};
  const int32_t line = g_pLogWindow->LineAdvance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const int n = 25;
    Make(std::vector<std::string>(size_t(n), "あいうえお"), c.mode, SIZE_MAX);
    for (int i = 1; i <= n; ++i) {
      SCOPED_TRACE(i);
      const int on_page = (i - 1) % c.per_page;
      EXPECT_EQ(Entry(i)->log->top, 24 + line * on_page * (c.mode == 2 ? 1 : 2));
      EXPECT_EQ(Entry(i)->log->bottom, Entry(i)->log->top + line);
      // The last entry of a full page carries the mark; the newest page is left open.
      EXPECT_EQ(EndsWithPageMark(Entry(i)->text), on_page == c.per_page - 1 && i < n);
    }
  }
}

}  // namespace
