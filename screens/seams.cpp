#include "screens/seams.h"

int RunSaveScreen(int) { return 0; }
int RunYesNoBox(int) { return -1; }
void RunBrandLogo() {}
