// The text-to-phoneme translator: what other subsystems include.
#pragma once

#include "translator/charclasses.h"
#include "translator/phonetic.h"
#include "translator/prepare.h"
#include "translator/rules.h"
#include "translator/stress.h"
