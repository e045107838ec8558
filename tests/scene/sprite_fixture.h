// A temporary game folder with the four screens, clean sprite tables and the script engine: the
// pictures are made by our own writers, loose under grp or as members of GRP.VKP.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/core/app_base.h"
#include "archive/arc.h"
#include "gfx/mul255.h"
#include "gfx/virtual_screen.h"
#include "platform/window.h"
#include "scene/action_queue.h"
#include "scene/compose.h"
#include "scene/graphics_loader.h"
#include "scene/sprite.h"
#include "scene/sprite_draw.h"
#include "scene/tone_filter.h"
#include "sound/chara_check.h"
#include "tests/script/script_fixture.h"
#include "tools/writers/huffman_encode.h"
#include "tools/writers/sound_writers.h"
#include "tools/writers/image_writers.h"
#include "tools/writers/vkp_writer.h"

inline intptr_t scene_test_proc(HWND h, uint32_t m, uintptr_t w, intptr_t l) { return plat::def_window_proc(h, m, w, l); }

class SceneTest : public ScriptTest {
 public:
  static HWND Window() {
    if (!s_window) {
      plat::register_window_class("SCENETEST", scene_test_proc);
      plat::WindowCreate wc;
      wc.class_name = "SCENETEST";
      s_window = plat::create_window(wc);
    }
    return s_window;
  }

  // The first window made is the program's main window: a game run later in this program (a
  // suite that starts one) must find its own there, not this one.
  static void TearDownTestSuite() {
    if (s_window) {
      plat::destroy_window(s_window);
      plat::release_window(s_window);
    }
    s_window = nullptr;
  }

  void SetUp() override {
    ScriptTest::SetUp();
    std::filesystem::create_directories(m_dir / "grp");
    plat::invalidate_path_cache();
    g_App.m_nUseMmx = 1;
    ASSERT_EQ(VsCreateScreens(Window(), &g_App.m_nUseMmx), 1);
    if (!g_ppbyMul255) {
      AllocMul255Table();
      BuildMul255Table();
    }
    InitSpriteTables();
    ResetSceneActions();
    g_nToneType = 0;
    g_crFill = 0;
    g_nWindowOpacity = 100;
    m_chara = CCharaCheck{};
    g_App.m_pCharaCheck = &m_chara;
    g_pArcGrp = nullptr;
  }

  void TearDown() override {
    g_App.m_pCharaCheck = nullptr;
    g_pArcGrp = nullptr;
    m_arc.reset();
    ReleaseSpriteTables();
    VsReleaseScreens();
    ScriptTest::TearDown();
  }

  // The voice timing the lip-sync groups follow.
  CCharaCheck m_chara;
  static inline HWND s_window = nullptr;

  void Put(const std::filesystem::path& p, const Bytes& b) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    plat::invalidate_path_cache();
  }
  void Loose(const std::string& name, const Bytes& b) { Put(m_dir / "grp" / name, b); }
  // GRP.VKP with these members, opened as the graphics archive.
  void Archive(const std::vector<VkpMember>& members) {
    Bytes vkp;
    std::string why;
    ASSERT_TRUE(WriteVkp(members, &vkp, &why)) << why;
    Put(m_dir / "GRP.VKP", vkp);
    m_arc = std::make_unique<CArc>();
    ASSERT_EQ(m_arc->Open((m_dir / "GRP.VKP").string().c_str(), 0), 1);
    g_pArcGrp = m_arc.get();
  }

  static Bytes Solid(int w, int h, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    Bytes px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = b, px[i + 1] = g, px[i + 2] = r, px[i + 3] = a;
    return px;
  }
  static Bytes Grey(uint8_t v) {
    Bytes pal(1024, 0);
    for (int i = 0; i < 256; ++i) pal[size_t(i) * 4] = pal[size_t(i) * 4 + 1] = pal[size_t(i) * 4 + 2] = uint8_t(i ^ v);
    return pal;
  }

  static uint8_t* Px(VirtualScreen* vs, int x, int y) { return vs->m_pcBits + (size_t(y) * 1280 + x) * 4; }
  static std::vector<int> Bgr(VirtualScreen* vs, int x, int y) {
    const uint8_t* p = Px(vs, x, y);
    return {p[0], p[1], p[2]};
  }
  static std::vector<int> Bgra(VirtualScreen* vs, int x, int y) {
    const uint8_t* p = Px(vs, x, y);
    return {p[0], p[1], p[2], p[3]};
  }
  static void Fill(VirtualScreen* vs, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    for (size_t i = 0; i < size_t(1280) * 720 * 4; i += 4)
      vs->m_pcBits[i] = b, vs->m_pcBits[i + 1] = g, vs->m_pcBits[i + 2] = r, vs->m_pcBits[i + 3] = a;
  }
  // Whether every byte of the screen but those of the rectangle still holds the fill.
  static bool UntouchedOutside(VirtualScreen* vs, int x0, int y0, int x1, int y1, uint8_t b, uint8_t g, uint8_t r) {
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x) {
        if (x >= x0 && x < x1 && y >= y0 && y < y1) continue;
        const uint8_t* p = Px(vs, x, y);
        if (p[0] != b || p[1] != g || p[2] != r) return false;
      }
    return true;
  }

  // Makes sprite tables of n sprites without going through the script.
  static void MakeSprites(int n) {
    g_ppSprite.clear();
    for (int i = 0; i < n; ++i) g_ppSprite.push_back(MakeTableSprite());
    ++g_nSpriteTableSerial;
  }

  std::unique_ptr<CArc> m_arc;
};
