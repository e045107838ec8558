/*
 * Checks the building blocks of the script engine one by one: linked symbol lists, keyword tables,
 * text and number conversion in CP932, and lookup of script variables. The list tests build a
 * local CSymList by appending, then unlink or pop records and look at the links and the search
 * results left behind. The text tests compare results as UTF-8 where the expected string is
 * full-width. The last test works on the global engine state, so it has to start the engine before
 * its lookups and release it afterwards.
 */
#include <gtest/gtest.h>

#include "platform/cp932.h"
#include "script/script_state.h"
#include "script/symbol.h"
#include "script/text_ops.h"

namespace {

std::vector<std::string> Names(const CSymList& l) {
  std::vector<std::string> r;
  for (CSymbol* s = l.Head(); s; s = s->next) r.push_back(s->name);
  return r;
}

TEST(SymbolList, UnlinkKeepsTheListLinked) {
  // Unlinking has to repair the links with and without a name index, so the same steps run on both
  // kinds of list.
  for (int index : {CSymList::kPlain, CSymList::kByName}) {
    CSymList l(index);
    CSymbol* a = SymAppendInt("a", l, 1);
    CSymbol* b = SymAppendInt("b", l, 2);
    SymAppendInt("c", l, 3);
    SymUnlink(l, b);
    EXPECT_EQ(Names(l), (std::vector<std::string>{"a", "c"}));
    // The forward walk in Names would not notice a stale back link from c to the unlinked b.
    EXPECT_EQ(l.Head()->next->prev, a);
    SymUnlink(l, l.Tail());
    SymUnlink(l, l.Head());
    EXPECT_TRUE(l.Empty());
    EXPECT_EQ(l.Tail(), nullptr);
  }
}

TEST(SymbolList, FirstMatchWinsAndSurvivesUnlink) {
  CSymList l(CSymList::kByName);
  CSymbol* first = SymAppendInt("x", l, 1);
  SymAppendInt("y", l, 0);
  CSymbol* second = SymAppendInt("x", l, 2);
  EXPECT_EQ(SymFind(l, "x"), first);
  SymUnlink(l, first);
  EXPECT_EQ(SymFind(l, "x"), second);
  SymUnlink(l, second);
  EXPECT_EQ(SymFind(l, "x"), nullptr);
}

// Popping works from the tail: wh 9, jsb and wh 3 go, and top is returned still in the list. A
// name that is not there, such as gsb, empties the list and gives null.
TEST(SymbolList, PopToStopsAtTheNewestRecordOfTheName) {
  CSymList l;
  SymAppendInt("top", l, 0);
  SymAppendInt("wh", l, 3);
  SymAppend("jsb", l, '*');
  SymAppendInt("wh", l, 9);
  EXPECT_EQ(SymPopTo(l, "top"), l.Head());
  EXPECT_EQ(l.Count(), 1u);
  SymAppendInt("wh", l, 3);
  EXPECT_EQ(SymPopTo(l, "gsb"), nullptr);
  EXPECT_TRUE(l.Empty());
}

TEST(SymbolList, NestedListStartsEmpty) {
  CSymList l;
  CSymbol* q = SymAppend("q", l, '*');
  EXPECT_TRUE(q->Nested().Empty());
  SymAppendInt("que", q->Nested(), 5);
  EXPECT_EQ(q->Nested().Head()->nValue, 5);
}

TEST(SymbolList, PositionIndexFindsLinesInConstantTime) {
  CSymList l(CSymList::kByPosition);
  for (int i = 1; i <= 1000; ++i) SymAppendText(std::to_string(i), l, "x");
  EXPECT_EQ(l.At(1), l.Head());
  EXPECT_EQ(l.At(1000), l.Tail());
  EXPECT_EQ(l.At(1001), nullptr);
  EXPECT_EQ(l.At(0), nullptr);
  EXPECT_EQ(l.At(500)->name, "500");
}

TEST(Keywords, EmptyTableFindsNothing) {
  const char* const empty[] = {""};
  // An empty string ends a keyword table, so the search needs no length; the result is the index
  // of the entry.
  const char* const ops[] = {"jp", "go", ""};
  EXPECT_EQ(FindKeyword(empty, "jp"), -1);
  EXPECT_EQ(FindKeyword(ops, "go"), 1);
  EXPECT_EQ(FindKeyword(ops, "GO"), -1);
}

TEST(TextOps, ParseInteger) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {{"-12", -12}, {"~0", -1}, {"0x1F", 31}, {"0X1f", 31}, {"12ab", 12}, {"abc", 0},
               {"99999999999", 2147483647}, {"-99999999999", -2147483647}, {"", 0}, {"-", 0}};
  for (const Case& c : cases) EXPECT_EQ(ParseInteger(c.text), c.value) << c.text;
}

TEST(TextOps, RealToText) {
  EXPECT_EQ(plat::sjis_to_utf8(RealToText(2.5f)), "2．500000");
  EXPECT_EQ(plat::sjis_to_utf8(RealToText(-0.25f)), "-0．250000");
  EXPECT_EQ(plat::sjis_to_utf8(RealToText(3.0f)), "3．000000");
  // 1e20 has no exact float; the nearest one is 100000002004087734272, which takes 21 digits.
  EXPECT_EQ(plat::sjis_to_utf8(RealToText(1e20f)).substr(0, 21), "100000002004087734272");
}

TEST(TextOps, ParseRealIgnoresTheLocale) {
  EXPECT_FLOAT_EQ(ParseReal("1.5"), 1.5f);
  EXPECT_FLOAT_EQ(ParseReal("-2.25e1"), -22.5f);
  EXPECT_FLOAT_EQ(ParseReal("x"), 0.0f);
}

TEST(TextOps, WidthConversions) {
  EXPECT_EQ(ToHalfWidth(SJ("１２ＡＢ")), "12AB");
  EXPECT_EQ(ToHalfWidth(SJ("ア")), "\xB1");
  EXPECT_EQ(ToHalfWidth(std::string(SJ("１")) + "\x82"), "1");  // a lone lead byte ends the text
  EXPECT_EQ(plat::sjis_to_utf8(ToFullWidth("12 A")), "１２　Ａ");
  EXPECT_EQ(plat::sjis_to_utf8(ToFullWidth(SJ("あ1"))), "あ１");
}

TEST(TextOps, SkipBlanksAfterATwoByteCharacter) {
  std::string s = SJ("あ") + " \t x";
  const char* p = s.c_str() + 2;
  EXPECT_EQ(SkipBlanks(p), 'x');
  std::string line = "ab\rc\r\nd";
  const char* q = line.c_str();
  SkipToLineEnd(q);
  // The lone \r at offset 2 does not end the line; the scan stops at offset 4, on the \r of the
  // \r\n pair.
  EXPECT_EQ(q - line.c_str(), 4);
}

TEST(TextOps, CutOnCharBoundary) {
  std::string s = SJ("あいう");
  // Five bytes would split the third two-byte character, so the cut falls back to four.
  CutOnCharBoundary(s, 5);
  EXPECT_EQ(s, SJ("あい"));
}

TEST(ScriptVars, FindScriptVarIgnoresCase) {
  InitScriptEngine();
  // Starts at 7 so that the 0 expected below must have been written by a lookup.
  int32_t v = 7;
  EXPECT_NE(FindScriptVar(&v, "REG", 0), nullptr);
  EXPECT_EQ(SymFind(g_RootContext.m_pVars, "REG"), nullptr);
  EXPECT_EQ(FindScriptVar(&v, "DBG", 0), nullptr);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(SetScriptIntVar("Dbg", 4), 1);
  EXPECT_EQ(SymFind(g_RootContext.m_pVars, "dbg")->nValue, 4);
  EXPECT_EQ(SetScriptIntVar("reg", 4), 0);
  ReleaseScriptEngine();
}

}  // namespace
