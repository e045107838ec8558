// The interpreter step: one logical line of a context per call.
#pragma once
#include <cstdint>

#include "script/symbol.h"

// PND_* values of the wait states the step enters.
constexpr uint32_t kPendSelect = 0x20;

// Executes the next line of the context. A macro context that has run past its last line is
// unlinked and freed, and its caller goes on with the line after the call.
void ScriptStep(CScriptContext& ctx);
// What the scene callback does when the script may run: sets the frame gate and steps the
// innermost context of the macro chain.
void StepInnermostContext();

// Positioning on line n: the next step runs line n + 1.
void PositionOnLine(CScriptContext& ctx, int32_t n);
// Ends every macro context of the chain (the root context goes on).
void EndMacroChain();
// Sets CQorBase::m_bRepeatStep when the main game object exists.
void SetRepeatStep(int32_t v);

// Control keywords (control.cpp): p stands after the '^'.
void RunControlKeyword(CScriptContext& ctx, const char* p);
