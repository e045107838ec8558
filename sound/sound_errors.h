// The boxes of the sound side. The main thread shows them at once; a channel thread never does
// (a box there would stop its refills and could wait on the main thread): it queues the box and
// posts WM_SOUND_ERROR, and the main window shows it when that message comes.
#pragma once
#include <string>

#include "platform/messages.h"

constexpr uint32_t WM_SOUND_ERROR = WM_USER + 2;

// A box owned by the main window, MB_OK; text and caption CP932.
void SoundBox(const std::string& text_sjis, const std::string& caption_sjis);
// Shows the boxes the channel threads queued (the handler of WM_SOUND_ERROR).
void ShowQueuedSoundBoxes();
// The CP932 text with its "%s" replaced by the argument.
std::string FormatSjis(const std::string& format_sjis, const std::string& arg_sjis);
// The thread that shows boxes itself (the one that created the sound player).
void SetSoundMainThread();
