/*
 * Builds two parallel arrays, indexed by slot number, that hold the name and the function of each
 * script command, and supplies the list of named constants. The arrays are filled once by a static
 * object's constructor, first with a do-nothing default and then from the entry table. The
 * constants are added separately, when RegisterScriptConstants is called.
 */
#include "script/command_table.h"

#include "script/commands.h"
#include "script/script_state.h"

// The two arrays belong together: one index gives a command's name here and its function in
// g_apfnCommand, so a change to a slot has to be made in both.
const char* g_apszCommand[kCommandSlots];
CommandFn g_apfnCommand[kCommandSlots];

// Leaves the script cursor alone, so unlike the variable commands it does not consume the rest of
// its line.
void CmdNop() {}

namespace {

// The slot is used as an index without a check, so it must lie from 0 to kCommandSlots - 1. If two
// entries had the same slot, the later one would win.
struct Entry {
  int slot;
  const char* name;
  CommandFn fn;
};

// The slot is written out in each entry, so gaps such as 17 to 127, 158 and 206 are allowed and
// the order of entries does not matter. Names paired with CmdNop still occupy their slot under
// their own name, which sets them apart from "dummy". Two names may share a function: bgoff and
// cgoff both run CmdBgOff.
constexpr Entry kEntries[] = {
    {0, "nop", CmdNop},           {1, "debug", CmdDebug},        {2, "def", CmdDef},
    {3, "var", CmdVar},           {4, "array", CmdArray},        {5, "que", CmdQue},
    {6, "stack", CmdStack},       {7, "pool", CmdPool},          {8, "enque", CmdEnque},
    {9, "deque", CmdDeque},       {10, "push", CmdPush},         {11, "pop", CmdPop},
    {12, "pick", CmdNop},         {13, "insp", CmdNop},          {14, "delp", CmdNop},
    {15, "swap", CmdNop},         {16, "global", CmdGlobal},

    {128, "title", CmdTitle},     {129, "memo", CmdMemo},        {130, "menu", CmdNop},
    {131, "snap", CmdNop},        {132, "mode", CmdMode},        {133, "set", CmdNop},
    {134, "layer", CmdNop},       {135, "msg", CmdNop},          {136, "exit", CmdExit},
    {137, "pause", CmdPause},     {138, "wait", CmdWait},        {139, "call", CmdNop},
    {140, "ret", CmdNop},         {141, "backtitle", CmdBackTitle}, {142, "float", CmdFloat},
    {143, "fnt", CmdFnt},         {144, "save", CmdNop},         {145, "load", CmdNop},
    {146, "saveenable", CmdSaveEnable}, {147, "savedisable", CmdSaveDisable},
    {148, "loadenable", CmdLoadEnable}, {149, "loaddisable", CmdLoadDisable},
    {150, "skipenable", CmdSkipEnable}, {151, "skipdisable", CmdSkipDisable},
    {152, "max", CmdMax},         {153, "min", CmdMin},          {154, "num", CmdNum},
    {155, "str", CmdStr},         {156, "rand", CmdRand},        {157, "clrbacklog", CmdClrBacklog},
    {159, "wbl", CmdWbl},         {160, "wnd", CmdWnd},          {161, "btn", CmdBtn},
    {162, "spr", CmdSpr},         {163, "ch", CmdCh},            {164, "bg", CmdBg},
    {165, "anm", CmdNop},         {166, "ss", CmdNop},           {167, "gg", CmdGg},
    {168, "bgm", CmdNop},         {169, "env", CmdNop},          {170, "se", CmdNop},
    {171, "cv", CmdCv},           {176, "bgmon", CmdBgmOn},      {177, "bgmoff", CmdBgmOff},
    {178, "envon", CmdEnvOn},     {179, "envoff", CmdEnvOff},    {180, "seon", CmdSeOn},
    {181, "seoff", CmdSeOff},     {182, "cvon", CmdCvOn},        {183, "cvoff", CmdCvOff},
    {184, "avi", CmdAvi},         {185, "movie", CmdMovie},
    {192, "cls", CmdCls},         {193, "print", CmdNop},        {194, "slct", CmdNop},
    {195, "fill", CmdFill},       {196, "mono", CmdMono},        {197, "ofs", CmdNop},
    {198, "scroll", CmdNop},      {199, "move", CmdNop},         {200, "ef", CmdEf},
    {201, "efex", CmdEfex},       {202, "bout", CmdBout},        {203, "bin", CmdBin},
    {204, "wout", CmdWout},       {205, "win", CmdWin},          {207, "ud", CmdUd},
    {208, "udwait", CmdNop},      {209, "readal", CmdReadal},
    {224, "wndon", CmdWndOn},     {225, "wndoff", CmdWndOff},    {226, "chon", CmdChOn},
    {227, "choff", CmdChOff},     {228, "bgon", CmdBgOn},        {229, "bgoff", CmdBgOff},
    {230, "cgon", CmdCgOn},       {231, "cgoff", CmdBgOff},      {232, "ssset", CmdNop},
    {233, "ssreset", CmdNop},     {234, "sson", CmdNop},         {235, "ssoff", CmdNop},
    {236, "anmon", CmdNop},       {237, "anmoff", CmdNop},       {238, "anmenable", CmdNop},
    {239, "anmdisable", CmdNop},  {240, "anmnum", CmdAnmnum},    {241, "btnset", CmdBtnSet},
    {242, "btnreset", CmdBtnReset}, {243, "btnon", CmdBtnOn},    {244, "btnoff", CmdBtnOff},
    {245, "btnenable", CmdBtnEnable}, {246, "btndisable", CmdBtnDisable},
    {247, "rbtn", CmdRbtn},       {248, "ggon", CmdGgOn},        {249, "ggoff", CmdGgOff},
    {250, "raster", CmdRaster},   {251, "bmp", CmdBmp},          {252, "fall", CmdFall},
    {253, "filter", CmdFilter},
};

// Every slot without a command of its own holds "dummy", which does nothing.
struct TableFiller {
  TableFiller() {
    // Filled before the entries are copied in, so that gaps hold a callable function and a
    // readable name instead of null.
    for (int i = 0; i < kCommandSlots; ++i) {
      g_apszCommand[i] = "dummy";
      g_apfnCommand[i] = CmdNop;
    }
    for (const Entry& e : kEntries) {
      g_apszCommand[e.slot] = e.name;
      g_apfnCommand[e.slot] = e.fn;
    }
    // The last slot's name is emptied after the entries are copied, so a command placed there
    // would keep its function but lose its name.
    g_apszCommand[kCommandSlots - 1] = "";
  }
};
// The constructor runs during static initialization. Until then both arrays hold null pointers, so
// initializers of static objects in other source files must not rely on them.
const TableFiller s_fill;

struct Constant {
  const char* name;
  int32_t value;
};

// Several names share a value, as SYS, TXT and MAX are all 4, so a value cannot be turned back
// into one name. The numbers must agree with the cases in the commands: wnd's property 1 sets
// width and height and 2 sets the position, matching SIZE and POS. The values from 0xFFF0 up are
// positive in 32 bits, so LEFT is 65520, not -16.
constexpr Constant kConstants[] = {
    {"ALL", -1},       {"NUM", 0},       {"SIZE", 1},      {"POS", 2},       {"TRANS", 3},
    {"MEMBER", 3},     {"SYS", 4},       {"TXT", 4},       {"MAX", 4},       {"ADD", 5},
    {"CEL", 5},        {"DIR", 5},       {"PNT", 6},       {"FRM", 6},       {"COLOR", 6},
    {"FP", 7},         {"VALUE", 7},     {"PP", 8},        {"PER", 8},       {"BTN", 9},
    {"MOD", 10},       {"BL_BCK", 0},    {"BL_FWD", 1},    {"BL_TOP", 2},    {"BL_BTM", 3},
    {"BL_EXT", 4},     {"OL_CUTIN", 0},  {"OL_RGB", 1},    {"OL_MASK", 2},   {"OL_BL", 10},
    {"OL_BR", 11},     {"OL_BT", 12},    {"OL_BB", 13},    {"OL_WL", 15},    {"OL_WR", 16},
    {"OL_WT", 17},     {"OL_WB", 18},    {"EF_L2R", 1},    {"EF_R2L", 2},    {"EF_T2B", 3},
    {"EF_B2T", 4},     {"EF_SLR", 11},   {"EF_STB", 12},   {"EF_RLR", 16},   {"EF_RRL", 17},
    {"LEFT", 0xFFF0},  {"CENTER", 0xFFF1}, {"RIGHT", 0xFFF2}, {"NON", 0xFFF3},
};

}  // namespace

// Appends without looking for an existing name, so it is meant to run once on a given list; a
// second call would add the names again. Bare words in the container commands are looked up in
// this list, so it has to be filled before a script uses them.
void RegisterScriptConstants() {
  for (const Constant& c : kConstants) SymAppendInt(c.name, g_pConstList, c.value);
}
