#include "app/game_data.h"

#include "app/core/app_base.h"
#include "app/core/display_mode.h"
#include "app/core/idle_wait.h"
#include "app/core/qor_base.h"
#include "app/core/scene_contract.h"
#include "app/core/window.h"
#include "archive/arc.h"
#include "gfx/mul255.h"
#include "gfx/virtual_screen.h"
#include "platform/clock.h"
#include "platform/display_lost.h"
#include "platform/files.h"
#include "platform/font_list.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "scene/action_queue.h"
#include "scene/choice.h"
#include "scene/idle_redraw.h"
#include "scene/msg_window.h"
#include "scene/random.h"
#include "scene/scene_idle.h"
#include "scene/scene_runner.h"
#include "scene/sound_link.h"
#include "scene/sprite.h"
#include "scene/trans_runner.h"
#include "scene/typewriter.h"
#include "script/global_data.h"
#include "script/loader.h"
#include "script/read_data.h"
#include "script/read_mark.h"
#include "script/script_state.h"
#include "script/system_data.h"
#include "script/text_line.h"
#include "sound/avi_player.h"
#include "sound/sound_player.h"

namespace {

bool s_bGameDataReady = false;

// The saved files as the teardown writes them, when the display is lost and no teardown can run.
void SaveFilesOnDisplayLoss() {
  if (!s_bGameDataReady) return;
  FlushGlobalData();
  SaveReadData();
  SaveSystemData();
}

// The read marks and the global variables were loaded before the script engine's lists are
// made; they are carried over that set-up.
struct SavedListRecord {
  std::string name;
  char type;
  int32_t nValue;
  float fValue;
  std::string text;
};

std::vector<SavedListRecord> TakeRecords(const CSymList& list) {
  std::vector<SavedListRecord> out;
  for (const CSymbol* r = list.Head(); r; r = r->next) out.push_back({r->name, r->type, r->nValue, r->fValue, r->text});
  return out;
}

void PutRecords(const std::vector<SavedListRecord>& recs, CSymList& list) {
  for (const SavedListRecord& s : recs) {
    CSymbol* r = SymAppend(s.name, list, s.type);
    r->nValue = s.nValue;
    r->fValue = s.fValue;
    r->text = s.text;
  }
}

void OpenArchives(CQorBase* qb, const std::string& cv_archive) {
  const std::string& dir = g_szProgramDir.empty() ? plat::program_dir() : g_szProgramDir;
  // A missing archive stays closed: every look-up in it fails and the loose files serve.
  qb->m_arcGrp.Open((dir + "\\GRP.VKP").c_str(), 0);
  qb->m_arcScr.Open((dir + "\\SCR.VKP").c_str(), 0);
  // The voice archive is only probed here; the sound side opens it per voice.
  qb->m_arcCv.Open(cv_archive.c_str(), 0);
  qb->m_arcCv.Close();
  qb->m_arcBgm.Open((dir + "\\BGM.VKP").c_str(), 0);
  qb->m_arcSe.Open((dir + "\\SE.VKP").c_str(), 0);
  g_pArcGrp = &qb->m_arcGrp;
  g_pArcScr = &qb->m_arcScr;
  g_pArcBgm = &qb->m_arcBgm;
  g_pArcSe = &qb->m_arcSe;
  g_pArcCv = nullptr;
}

void CloseArchives() {
  g_pArcGrp = g_pArcScr = g_pArcBgm = g_pArcSe = nullptr;
  g_pArcCv = nullptr;
  if (CQorBase* qb = g_App.m_pQorBase)
    for (CArc* a : {&qb->m_arcGrp, &qb->m_arcScr, &qb->m_arcCv, &qb->m_arcBgm, &qb->m_arcSe}) a->Close();
}

}  // namespace

int InitGameData(HWND hwnd, const std::string& cv_archive) {
  CQorBase* qb = g_App.m_pQorBase;

  const auto reads = TakeRecords(g_pReadList);
  const auto globals = TakeRecords(g_pGlobalVarList);
  InitScriptEngine();
  PutRecords(reads, g_pReadList);
  PutRecords(globals, g_pGlobalVarList);

  if (qb) OpenArchives(qb, cv_archive);
  // The sound's requests reach the scene's wait state and sprites through this.
  InstallSoundSceneLink();
  g_bSoundReady = g_SoundPlayer.Create(hwnd);
  g_nScriptMode = 0;

  // Every later drawing step takes the four screens for granted (the box names the failure).
  if (!VsCreateScreens(hwnd, &g_App.m_nUseMmx)) {
    g_SoundPlayer.Release();
    g_bSoundReady = 0;
    CloseArchives();
    ReleaseScriptEngine();
    return 0;
  }
  FullScreenStart();
  VsFill(g_pVsDisplay, 0);
  if (g_App.m_pWindow) g_App.m_pWindow->Show(SW_HIDE);

  g_nLogCount = 0;
  InitSpriteTables();
  ResetSceneActions();
  InstallTransitionRunner();
  InstallSceneActionRunner();
  InstallSceneIdle();
  ResetTransitionRunner();
  InitMsgWindowTables();
  // Text needs a font before any script asks for one (a `fnt` equal to the settings changes
  // nothing).
  g_nFontWidth = SelectMessageFont(g_szFontFace, g_nFontSize);
  g_nBracketDepth = 0;
  g_pszPageText.clear();
  InitChoiceTables();
  AllocMul255Table();
  BuildMul255Table();
  if (qb) {
    qb->m_bSaveEnabled = 0;
    qb->m_bLoadEnabled = 0;
  }
  EngineSrand(plat::time_ms());

  StartScript("START");
  MarkRead();
  g_pfnSceneStep = SceneResetCallback;
  g_pfnBeforePumpPass = FlushGlobalData;
  s_bGameDataReady = true;
  plat::set_display_lost_hook(SaveFilesOnDisplayLoss);
  return 1;
}

void ReleaseGameData() {
  if (!s_bGameDataReady) return;
  s_bGameDataReady = false;
  plat::set_display_lost_hook(nullptr);
  // The last globals the script changed, before anything else is let go.
  FlushGlobalData();
  g_pfnBeforePumpPass = nullptr;
  StopAvi();
  g_SoundPlayer.Release();
  g_bSoundReady = 0;
  SaveReadData();
  SaveSystemData();
  FreeMul255Table();
  ReleaseSpriteTables();
  ReleaseMsgWindowTables();
  g_pszPageText.clear();
  ReleaseChoiceTables();
  ReleaseScriptEngine();
  g_nLogLine = 0;
  ReleaseFontList();
  VsReleaseScreens();
  CloseArchives();
  g_pfnSceneStep = nullptr;
  g_pfnSceneIdle = nullptr;
  plat::post_quit_message(0);
}
