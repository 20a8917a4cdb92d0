#pragma once
// Texts the displays share.
#include "platform/GlobalTexts.h"

#include <QString>

// The caption of a level unit: 0 dBµV, 1 dBmV, 2 dBm; nothing for another.
inline QString LevelUnitText(int unit)
{
    switch (unit) {
    case 0: return TxtDBuV;
    case 1: return TxtDBmV;
    case 2: return TxtDBm;
    default: return {};
    }
}
