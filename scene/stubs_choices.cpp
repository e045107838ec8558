// Stand-ins until the choices and the message input land; the code that owns them deletes this file.
#include "app/seams.h"
#include "platform/types.h"
#include "scene/choice.h"


void InitChoiceTables() { g_nCurMsgWindow = -1; }
void ReleaseChoiceTables() {}
void OnMsgClick(int32_t) {}
void OnMsgButtonDown() {}
void OnMsgCancel() {}
void GlideCursorToFirstChoice() {}
void UpdateMsgHover() {}
CSelectItem g_apSelectItem[kMaxChoices];
int32_t g_nChoiceCount = 0;
int32_t g_nChoiceHover = -1;
int32_t g_bChoiceDim = 1;
void SetResultInt(int32_t) {}
void DrawChoiceList(CMsgWindow*, int, int) {}
void SelectChoice(CMsgWindow*, int32_t, int32_t, RECT*) {}
void TakeChoice() {}
int OnSelectButtonClick(int) { return 0; }
int HitSystemButton(int, int) { return 0; }
void GlideCursorIfChoosing() {}
