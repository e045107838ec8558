// The command table: 255 keyword slots and their handlers, and the script constants.
#pragma once
#include <cstdint>

using CommandFn = void (*)();

constexpr int kCommandSlots = 256;
// Slots below this parse their own line; from it on the step fills the argument slots first.
constexpr int kFirstParsedSlot = 128;

// Filled once before main and never changed; slot 255 holds the empty keyword that ends the table.
extern const char* g_apszCommand[kCommandSlots];
extern CommandFn g_apfnCommand[kCommandSlots];

// Registers the named constants into g_pConstList in their order.
void RegisterScriptConstants();

void CmdNop();
