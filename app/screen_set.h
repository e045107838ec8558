// The modal screens the main game object runs: one object of each for the whole run (a screen
// that saw the window close keeps refusing to open), made when the object starts and freed when
// it is torn down.
#pragma once
#include "screens/bgm_mode.h"
#include "screens/bland_logo.h"
#include "screens/cg_mode.h"
#include "screens/config_mode.h"
#include "screens/end_mode.h"
#include "screens/h_mode.h"
#include "screens/movie_mode.h"
#include "screens/msg_mode.h"
#include "screens/save_mode.h"
#include "screens/stigma_mode.h"

struct CScreenSet {
  CBlandLogo logo;
  CSaveMode save;
  CEndMode end;
  CMsgMode msg;
  CConfigMode config;
  CCGMode cg;
  CHMode scene;
  CBGMMode music;
  CStigmaMode stigma;
  CMovieMode movie;
};

// Null outside a run.
CScreenSet* Screens();
void CreateScreens();
void ReleaseScreens();
