// The message screen's key handling: skip while Ctrl is held, the page keys as wheel steps, and
// cancel; the choice and backlog keys join with the choices and the backlog.
#pragma once
#include <cstdint>

void OnMsgKey(uint32_t key);
