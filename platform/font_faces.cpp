// Which installed font a Windows face name means, and the list of Japanese families.
#include <dirent.h>
#include <fontconfig/fontconfig.h>
// after fontconfig.h, which it needs
#include <fontconfig/fcfreetype.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/font.h"

namespace plat {
namespace {

// Taken by resolve_face and enum_font_families around their fontconfig calls; it also guards the
// static cache inside resolve_face. The helpers in between expect it to be held already and must
// not lock it, as a std::mutex is not recursive.
std::mutex g_fc_lock;

// Lowers ASCII letters only. Bytes of multi-byte UTF-8 characters pass unchanged, so full-width
// letters such as Ｐ keep their case and must be spelt exactly.
std::string fold(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// The faces of Windows that games ask for, with the installed families that look most like
// them, best first. fontconfig knows none of the full-width spellings.
struct FaceAlias {
  const char* windows;
  // Order matters: resolve_face takes the first of these that is installed.
  std::vector<const char*> families;
};
const std::vector<FaceAlias>& alias_table() {
  static const std::vector<const char*> gothic = {"IPAGothic", "TakaoGothic", "Noto Sans Mono CJK JP",
                                                  "VL Gothic", "IPAexGothic", "Noto Sans CJK JP"};
  static const std::vector<const char*> pgothic = {"IPAPGothic", "TakaoPGothic", "IPAexGothic",
                                                   "Noto Sans CJK JP", "VL PGothic", "IPAGothic"};
  static const std::vector<const char*> mincho = {"IPAMincho", "TakaoMincho", "Noto Serif CJK JP",
                                                  "IPAexMincho", "IPAGothic"};
  static const std::vector<const char*> pmincho = {"IPAPMincho", "TakaoPMincho", "IPAexMincho",
                                                   "Noto Serif CJK JP", "IPAMincho"};
  // Names are compared whole, with spaces, which is why spellings with and without the space each
  // need an entry.
  static const std::vector<FaceAlias> table = {
      {"ＭＳ ゴシック", gothic},      {"MS Gothic", gothic},        {"ＭＳ Ｐゴシック", pgothic},
      {"MS PGothic", pgothic},        {"ＭＳ ＵＩ Gothic", pgothic}, {"MS UI Gothic", pgothic},
      {"ＭＳ 明朝", mincho},          {"MS Mincho", mincho},        {"ＭＳ Ｐ明朝", pmincho},
      {"MS PMincho", pmincho},        {"メイリオ", pgothic},        {"Meiryo", pgothic},
      {"Meiryo UI", pgothic},         {"游ゴシック", pgothic},      {"Yu Gothic", pgothic},
      {"游明朝", pmincho},            {"Yu Mincho", pmincho},       {"ＭＳゴシック", gothic},
      {"ＭＳ明朝", mincho},
  };
  return table;
}

// A pattern may carry several names for one family, such as an English and a Japanese one, and a
// match on one of them is enough. The strings belong to the pattern.
bool has_family(FcPattern* p, std::string_view want) {
  std::string w = fold(want);
  FcChar8* fam = nullptr;
  for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &fam) == FcResultMatch; ++i)
    if (fam && fold(reinterpret_cast<const char*>(fam)) == w) return true;
  return false;
}

// Copies what it needs out of the pattern, so callers may destroy it afterwards. Without a file
// name it returns false and leaves `out` untouched.
bool fill_from(FcPattern* m, int32_t weight, bool italic, ResolvedFace& out) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(m, FC_FILE, 0, &file) != FcResultMatch || !file) return false;
  out.file = reinterpret_cast<const char*>(file);
  int index = 0;
  // The result is not checked because the preset value stands when the property is absent; the
  // weight and slant below work the same way.
  FcPatternGetInteger(m, FC_INDEX, 0, &index);
  out.index = index;
  FcChar8* fam = nullptr;
  out.family = FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch && fam ? reinterpret_cast<char*>(fam) : "";
  int w = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(m, FC_WEIGHT, 0, &w);
  FcPatternGetInteger(m, FC_SLANT, 0, &slant);
  // fontconfig's own rules may already have asked for a synthesised bold.
  FcBool synth = FcFalse;
  FcPatternGetBool(m, FC_EMBOLDEN, 0, &synth);
  // A request for 700 met by a regular face (80 on fontconfig's scale, below demibold's 180) is
  // emboldened; met by a bold face (200) it is not, unless fontconfig has set FC_EMBOLDEN.
  out.embolden = weight >= 600 && (w < FC_WEIGHT_DEMIBOLD || synth);
  // A face that is already italic or oblique must not be slanted a second time.
  out.oblique = italic && slant == FC_SLANT_ROMAN;
  return true;
}

// fontconfig's best Japanese match for a family; with `exact`, only a font of that family.
bool match_family(const char* family_utf8, int32_t weight, bool italic, bool exact, ResolvedFace& out) {
  FcPattern* pat = FcPatternCreate();
  // With no family the match rests on language, outline and style alone. An `exact` call needs a
  // real name, since has_family reads it below.
  if (family_utf8 && *family_utf8) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family_utf8));
  FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
  // Windows weights must be converted to fontconfig's scale: 400 becomes 80 and 700 becomes 200.
  // Zero, GDI's "don't care", counts as normal.
  FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(weight <= 0 ? FW_NORMAL : std::min(weight, 1000)));
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Both substitutions have to run before FcFontMatch, which expects a pattern completed by the
  // configuration and the defaults.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  bool ok = false;
  // FcFontMatch returns the nearest font even when the family is not installed, so the result has
  // to be checked before it is accepted.
  if (FcPattern* m = FcFontMatch(nullptr, pat, &res)) {
    FcLangSet* langs = nullptr;
    bool ja = FcPatternGetLangSet(m, FC_LANG, 0, &langs) == FcResultMatch &&
              FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
    // An exact match is judged by family name alone; a loose one must cover Japanese, or a Latin
    // font could be chosen for Japanese text.
    if ((!exact || has_family(m, family_utf8)) && (exact || ja)) ok = fill_from(m, weight, italic, out);
    FcPatternDestroy(m);
  }
  FcPatternDestroy(pat);
  return ok;
}

bool has_font_extension(const std::string& name) {
  std::string f = fold(name);
  for (const char* ext : {".ttf", ".otf", ".ttc", ".otc"})
    if (f.size() > 4 && f.compare(f.size() - 4, 4, ext) == 0) return true;
  return false;
}

// Last resort: a font shipped in the game folder, preferring one of the asked family.
bool match_game_folder(std::string_view face_utf8, int32_t weight, bool italic, ResolvedFace& out) {
  std::vector<std::string> files;
  if (DIR* d = opendir(program_dir().c_str())) {
    while (dirent* e = readdir(d))
      if (has_font_extension(e->d_name)) files.push_back(program_dir() + "/" + e->d_name);
    closedir(d);
  }
  // readdir gives no fixed order; sorting makes the fallback choice the same on each run.
  std::sort(files.begin(), files.end());
  bool found = false;
  for (const std::string& f : files) {
    int count = 0;
    // Asks about face 0 of the file. A file FreeType cannot read gives null and is passed over.
    FcPattern* p = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(f.c_str()), 0, nullptr, &count);
    if (!p) continue;
    bool same = has_family(p, face_utf8);
    // The first usable file is kept as a fallback, and a later one of the asked family replaces it
    // and ends the search. With a.ttf and b.ttf where only b matches, a is taken first and then
    // overwritten by b.
    if (same || !found) {
      ResolvedFace r;
      if (fill_from(p, weight, italic, r)) {
        out = r;
        found = true;
      }
    }
    FcPatternDestroy(p);
    if (same && found) break;
  }
  return found;
}

}  // namespace

bool resolve_face(std::string_view face_sjis, int32_t weight, bool italic, ResolvedFace& out) {
  std::string face = sjis_to_utf8(face_sjis);
  // Weight enters the key only as bold or not, so 400 and 500 share an entry while 600 and 700
  // share another. "MS Gothic" at 700 upright gives "ms gothic", a newline and "10".
  std::string key = fold(face) + '\n' + std::to_string(weight >= 600) + std::to_string(italic);
  std::lock_guard<std::mutex> lk(g_fc_lock);
  static std::map<std::string, ResolvedFace> cache;
  if (auto it = cache.find(key); it != cache.end()) {
    out = it->second;
    return true;
  }
  if (!FcInit()) return false;
  bool ok = false;
  std::string folded = fold(face);
  // The tries run from closest to loosest: look-alikes of a known Windows face, the name itself,
  // any Japanese font, then the game folder.
  for (const FaceAlias& a : alias_table()) {
    if (fold(a.windows) != folded) continue;
    for (const char* fam : a.families)
      if ((ok = match_family(fam, weight, italic, true, out))) break;
    break;
  }
  // An empty name skips the exact try and goes straight to the loose match, which then adds no
  // family.
  if (!ok && !face.empty()) ok = match_family(face.c_str(), weight, italic, true, out);
  if (!ok) ok = match_family(face.c_str(), weight, italic, false, out);
  if (!ok) ok = match_game_folder(face, weight, italic, out);
  // Failures are not cached, so a later call searches again.
  if (ok) cache[key] = out;
  return ok;
}

std::vector<FontFamily> enum_font_families(uint8_t charset) {
  std::vector<FontFamily> list;
  if (charset != SHIFTJIS_CHARSET) return list;
  std::lock_guard<std::mutex> lk(g_fc_lock);
  if (!FcInit()) return list;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
  // FcFontList fills in only the properties named here; one that is read below but missing from
  // this list would never be found.
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, FC_FONTFORMAT, nullptr);
  FcFontSet* fs = FcFontList(nullptr, pat, os);
  std::map<std::string, FontFamily> by_name;
  for (int i = 0; fs && i < fs->nfont; ++i) {
    FcPattern* p = fs->fonts[i];
    FcChar8* fam = nullptr;
    std::string name;
    // Takes the first name, then prefers one tagged "ja". The language at index k belongs to the
    // family name at index k, so both are read with the same counter.
    for (int k = 0; FcPatternGetString(p, FC_FAMILY, k, &fam) == FcResultMatch; ++k) {
      FcChar8* lang = nullptr;
      bool ja = FcPatternGetString(p, FC_FAMILYLANG, k, &lang) == FcResultMatch && lang &&
                std::string_view(reinterpret_cast<char*>(lang)) == "ja";
      if (k == 0 || ja) name = reinterpret_cast<char*>(fam);
      if (ja) break;
    }
    if (name.empty()) continue;
    std::string sjis = utf8_to_sjis(name);
    // Drops names that change on the way to CP932 and back, and those over 31 bytes, which would
    // not fit lfFaceName with its terminator.
    if (sjis.empty() || sjis.size() > 31 || sjis_to_utf8(sjis) != name) continue;
    // TrueType and CFF outlines both count as what GDI calls TrueType.
    FcChar8* format = nullptr;
    bool outline = FcPatternGetString(p, FC_FONTFORMAT, 0, &format) == FcResultMatch && format &&
                   (std::string_view(reinterpret_cast<char*>(format)) == "TrueType" ||
                    std::string_view(reinterpret_cast<char*>(format)) == "CFF");
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(p, FC_SPACING, 0, &spacing);
    // Several styles of one family land in the same entry: outline flags accumulate, and once one
    // style is fixed pitch a proportional one does not undo it.
    FontFamily& f = by_name[sjis];
    f.name = sjis;
    f.charset = SHIFTJIS_CHARSET;
    if (outline) f.font_type |= TRUETYPE_FONTTYPE;
    // FC_DUAL covers fonts with one half and one full width, so they count as fixed along with
    // monospaced and character-cell fonts.
    if (spacing >= FC_DUAL) f.pitch_and_family = FIXED_PITCH;
    else if (f.pitch_and_family == 0) f.pitch_and_family = VARIABLE_PITCH;
  }
  if (fs) FcFontSetDestroy(fs);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  // The map is keyed by the CP932 name, so the list comes out unique and in byte order.
  for (auto& [name, f] : by_name) list.push_back(f);
  return list;
}

}  // namespace plat

// Under the sanitizers: what the desktop libraries keep until the process ends is theirs, not a
// leak of the game (fontconfig loses a few hundred bytes parsing its configuration; D-Bus, X11 and
// the GL drivers behind SDL keep theirs; libvorbisenc 1.3.7 never frees one block of its 5.1 set-up,
// which our writers meet when they make a six-channel file). It lives here because every program
// that draws text links this file.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer finds this hook by its unmangled name. Each pattern is matched as a substring of
  // a module, function or source file in the leak's stack, so "libLLVM" also covers versioned
  // library names.
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n"
         "leak:libX11.so\n"
         "leak:libXi.so\n"
         "leak:libXcursor.so\n"
         "leak:libxkbcommon.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:libGL.so\n"
         "leak:swrast_dri.so\n"
         "leak:libLLVM\n"
         "leak:vorbis_encode_setup_init\n";
}
