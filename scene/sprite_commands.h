// The sprite routines that the scene commands share with the rest of the engine.
#pragma once
#include <cstdint>
#include <string>

// 1 when sprite n is shown and holds a frame set; n = -1 any shown sprite does; -2, -3, -4 any
// shown sprite of kind 2, 1, 3; else 0.
int IsSpriteAnimated(int32_t n);
// n >= 0: sprite n is no longer shown; -1: every normal sprite from 1 on.
void HideSprites(int32_t n);
// The body of chon: load into sprite i and place it by its anchor (x may be LEFT, CENTER, RIGHT
// or NON).
void ShowCharSprite(int32_t i, const std::string& name, int32_t x, int32_t y, int32_t cell, int32_t cells_m1);

// Position words of the character commands.
constexpr int32_t kPosLeft = 0xFFF0;
constexpr int32_t kPosCenter = 0xFFF1;
constexpr int32_t kPosRight = 0xFFF2;
constexpr int32_t kPosNon = 0xFFF3;
