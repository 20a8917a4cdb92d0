/*
 * Stores three callbacks that capture nothing; ThemeFormColor is read at each call, so a changed
 * theme colour shows at the next query.
 */
#include "shell/DigWindowServices.h"

#include "platform/ColorText.h"
#include "shell/MainFrm.h"
#include "shell/Painting.h"
#include "shell/Transl.h"
#include "tools/DigServices.h"

void InstallDigitalWindowServices()
{
    TDigServices::TranslateWindow = [](QWidget* w) { TranslateForm(w); };
    TDigServices::PaintBackground = [](QWidget* w, QPainter& p) { PaintFormBackground(w, p); };
    TDigServices::ThemeColor = [] { return ColorText::toQColor(ThemeFormColor); };
}
