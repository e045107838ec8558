/*
 * Adds each text line and choice list to one shared log and counts the empty lines.
 */
#include "script/handover.h"

ScriptHandOverLog g_ScriptHandOver;

void HandOverTextLine(const std::string& text) { g_ScriptHandOver.textLines.push_back(text); }
void HandOverEmptyLine() { ++g_ScriptHandOver.emptyLines; }
void HandOverChoiceList(const std::vector<std::string>& labels, bool) { g_ScriptHandOver.choiceLists.push_back(labels); }
