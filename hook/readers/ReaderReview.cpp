#include "Reader.h"

bool CReader::SpeakDescription(CMsaaWalker&, int, bool) { return false; }
bool CReader::SpeakDescription2(CMsaaWalker&, int) { return false; }
