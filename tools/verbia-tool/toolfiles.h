// What the commands share to name the files they are given.
#pragma once
#include "common/shorttext.h"

// A host path as the file layer's name: the platform's DOS path for it, back in the Windows set (the
// file layer converts it to the DOS set again). False when it is longer than the file layer takes.
bool fileNameFromHost(const char* hostPath, ShortText& name);
