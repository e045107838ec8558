// Drawing the whole scene into the composition screen in its fixed order: background (or the
// fill colour), normal sprites by way of the scene screen, system sprites, script buttons.
#pragma once
#include <cstdint>

// The scene's colour while the background shows nothing (0x00RRGGBB).
extern uint32_t g_crFill;
// Button captions: text colour and outline (colour in the low 24 bits, width in the top byte).
extern uint32_t g_crText;
extern uint32_t g_crOutline;

// Switches the scrolling overlay off once script buttons are on the picture.
using OverlayOffFn = void (*)();
extern OverlayOffFn g_pfnOverlayOff;

void DrawSprites();
// A script button's caption at its offset: eight times in the outline colour, offset by the
// outline width in the eight directions, then in the text colour.
struct CButtonSprite;
struct VirtualScreen;
void DrawButtonCaption(const CButtonSprite& b, VirtualScreen* target);
