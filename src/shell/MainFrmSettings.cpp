// The main window's settings and colours: the window's place and state in
// the settings file, the colour style, and the options dialog.
#include "shell/MainFrm.h"

#include "displays/ChanlsScreen.h"
#include "displays/GraphScreen.h"
#include "platform/Language.h"
#include "platform/MemIniFile.h"
#include "platform/ProgramState.h"
#include "platform/StatusLine.h"
#include "shell/Options.h"
#include "shell/OptionsFile.h"
#include "shell/Painting.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>

#include <algorithm>

using ColorText::toQColor;

// Shrinks the wanted bounds to the screen first and then shifts them, because the allowed
// positions depend on the final size.
QRect FitWindowToScreen(const QRect& wanted, const QRect& screen, const QSize& minimum)
{
    // With no known screen there is nothing to fit to, and the bounds stay as wanted.
    if (screen.isEmpty())
        return wanted;
    QRect r = wanted;
    // The minimum wins over the screen: on a screen 640 wide, a window with minimum width 800
    // stays 800 and sticks out on the right.
    r.setWidth(std::max(minimum.width(), std::min(wanted.width(), screen.width())));
    r.setHeight(std::max(minimum.height(), std::min(wanted.height(), screen.height())));
    // QRect::right() is left + width - 1, hence the + 1. On a screen from 0 to 1919, a window 1000
    // wide saved at 3000 moves to 920. If the window is wider than the screen, the inner max keeps
    // the upper bound from falling below the lower one, which std::clamp does not allow, and the
    // left edges line up.
    r.moveLeft(std::clamp(wanted.left(), screen.left(), std::max(screen.left(), screen.right() + 1 - r.width())));
    r.moveTop(std::clamp(wanted.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - r.height())));
    return r;
}

// ---------------------------------------------------------------- settings and colours

MainWindowSettings TForm1::currentWindowSettings() const
{
    MainWindowSettings s;
    s.Attenuation = GetAttenuation();
    // The position is that of the frame, since move() places the frame's corner, while width and
    // height are those of the client area, since resize() sets that. LoadSettings feeds them back
    // through these same two calls.
    const QRect g = isVisible() ? frameGeometry() : geometry();
    s.Width = width();
    s.Height = height();
    // Before the window was first shown its panels have no size yet.
    s.Spliter = m_placedSplitter ? Splitter1->sizes().value(0) : m_wantedSplitter;
    s.Top = g.top();
    s.Left = g.left();
    s.Unit = LevelUnit;
    return s;
}

// Returns false without a settings file or options; otherwise the result is that of SaveOptions.
bool TForm1::SaveSettings(MemIniFile* ini)
{
    if (!ini || !FOptions)
        return false;
    currentWindowSettings().write(*ini);
    return FOptions->SaveOptions();
}

// Unlike SaveSettings, this also writes the channel display's settings, ends in WriteOptions and
// reports no result.
void TForm1::StoreStateInSettings()
{
    if (!FOptions)
        return;
    MemIniFile& ini = *FOptions->FIni;
    currentWindowSettings().write(ini);
    if (ChanalsDisplay)
        ChanlsModel::WriteSettings(ini, ChanalsDisplay->CurrentSettings());
    FOptions->WriteOptions();
}

// Applies attenuation and unit first, then bounds and splitter. It is also run again by
// ApplyColorStyle, so it must cope with a window that is already shown and placed.
bool TForm1::LoadSettings(MemIniFile* ini)
{
    if (!ini)
        return false;
    MainWindowSettings s;
    s.read(*ini);
    // The button names differ from the stored numbers: 20 presses Att10 and 40 presses Att20. Any
    // other value, 10 included, presses Att0.
    AttClick(s.Attenuation == 20 ? Att10 : s.Attenuation == 40 ? Att20 : Att0);
    // A unit outside 0 to 2 is pulled to the nearest end, so 7 becomes 2. setCurrentIndex signals
    // no change when the index is already current, so dBChange is called explicitly.
    dB->setCurrentIndex(std::clamp(s.Unit, 0, 2));
    dBChange();
    if (FGraphDisplay)
        FGraphDisplay->update();
    if (ChanalsDisplay)
        ChanalsDisplay->update();
    // A saved geometry may lie off the current screen (another monitor, a
    // smaller screen): it is brought back onto it.
    QRect screen;
    // Without a primary screen the rectangle stays empty, and FitWindowToScreen then returns the
    // saved bounds unchanged.
    if (const QScreen* sc = QApplication::primaryScreen())
        screen = sc->availableGeometry();
    // Bounds and splitter that are already in force are left alone (a
    // maximised window stays so when the settings are read again).
    const MainWindowSettings now = currentWindowSettings();
    // The current values come from the same function that produced the saved ones, so settings
    // just saved compare equal and the window does not move.
    if (s.Left != now.Left || s.Top != now.Top || s.Width != now.Width || s.Height != now.Height) {
        const QRect r = FitWindowToScreen(QRect(s.Left, s.Top, s.Width, s.Height), screen, minimumSize());
        resize(r.size());
        move(r.topLeft());
    }
    // Kept even while the window is hidden: currentWindowSettings reports this value until the
    // splitter has been placed, so saving before the first show does not lose it.
    m_wantedSplitter = s.Spliter;
    if (isVisible() && (!m_placedSplitter || s.Spliter != now.Spliter))
        placeSplitter();
    return true;
}

// Hands the option colours, by fixed index, to the theme globals, this window and both displays.
// It ends by reloading the window settings, so an attenuation or unit not yet saved would fall
// back to the stored one.
void TForm1::ApplyColorStyle()
{
    if (!FOptions)
        return;
    const auto& c = FOptions->FColors;
    // 1.-2. The theme and the window colour.
    ThemeFormColor = c[0].Color;
    // Fills the three theme globals that the window colour is computed from just below, so it has
    // to come first.
    RGBToHLS(c[0].Color, ThemeHue, ThemeLightness, ThemeSaturation);
    if (ThemeLightness + GradientLighten < HLSMAX) {
        m_windowColor = HLSToRGB(ThemeHue, ThemeLightness + GradientLighten, ThemeSaturation);
    } else {
        // The lightened colour would reach or pass the top of the scale, so lightness stops at
        // HLSMAX and the theme colour becomes the window colour. ThemeLightness is replaced only
        // afterwards, so the 210 does not affect m_windowColor.
        m_windowColor = HLSToRGB(ThemeHue, HLSMAX, ThemeSaturation);
        ThemeFormColor = m_windowColor;
        ThemeLightness = 210;
    }
    m_fontColor = c[6].Color;
    {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, toQColor(m_windowColor));
        pal.setColor(QPalette::WindowText, toQColor(m_fontColor));
        setPalette(pal);
    }
    // 3. The markers window takes colour 0 and the font colour.
    colourLabelsForm();
    // 4. Display backgrounds.
    if (FGraphDisplay) {
        FGraphDisplay->SetBackgroundColor(toQColor(c[0].Color));
        // 7. Spectrum line; 9. grid; 10. scale font; 11. scales.
        FGraphDisplay->FLineColor = toQColor(c[3].Color);
        FGraphDisplay->FGridColor = toQColor(c[4].Color);
        FGraphDisplay->FGridColor2 = toQColor(c[4].Color);
        FGraphDisplay->SetScaleFontColor(toQColor(c[6].Color));
        FGraphDisplay->FScaleColor = toQColor(c[5].Color);
        FGraphDisplay->FScaleColor2 = toQColor(c[5].Color);
    }
    // 5. Colours other windows read.
    GlobalBgndColorChanal = c[7].Color;
    GlobalBgndColorSp = c[8].Color;
    GlobalBgndFonChanal = c[9].Color;
    // 8. Diagram lines.
    GlobalLineColor1 = c[1].Color;
    GlobalLineColor2 = c[2].Color;
    // Colour 3 is also the spectrum line's colour, so changing that one option recolours both.
    GlobalLineColor3 = c[3].Color;
    if (ChanalsDisplay) {
        ChanalsDisplay->SetBackgroundColor(toQColor(c[0].Color));
        ChanalsDisplay->SetLineColor1(toQColor(c[1].Color));
        ChanalsDisplay->SetLineColor2(toQColor(c[2].Color));
        ChanalsDisplay->SetLineColor3(toQColor(c[3].Color));
        ChanalsDisplay->FGridColor = toQColor(c[4].Color);
        ChanalsDisplay->FGridColor2 = toQColor(c[4].Color);
        ChanalsDisplay->SetScaleFontColor(toQColor(c[6].Color));
        ChanalsDisplay->FScaleColor = toQColor(c[5].Color);
        ChanalsDisplay->FScaleColor2 = toQColor(c[5].Color);
    }
    // 12. Repaint.
    if (FGraphDisplay)
        FGraphDisplay->update();
    if (ChanalsDisplay)
        ChanalsDisplay->update();
    MainMenu1->update();
    update();
    // 13. The window settings again (every caller has saved them).
    LoadSettings(FOptions->FIni.get());
    // 14. The model panel.
    QPalette pal = TypePanel->palette();
    // The panel takes colour 0 itself, not the lightened window colour.
    pal.setColor(QPalette::Window, toQColor(c[0].Color));
    pal.setColor(QPalette::WindowText, toQColor(c[6].Color));
    TypePanel->setPalette(pal);
}

void TForm1::ActionShowOptionsExecute()
{
    if (!FOptions)
        return;
    MemIniFile* ini = FOptions->FIni.get();
    FOptions->StyleIndex = ini->readInteger(SettingsKeys::Settings, QStringLiteral("ColorStyle"), 0);
    const QString language = LanguageName();
    // Saved before the dialog opens, so that a LoadSettings from this file does not bring back
    // older bounds, unit or attenuation.
    SaveSettings(ini);
    // A language other than these two leaves the dialog's language box as it was.
    if (language == QLatin1String("ru_RU") || language == QLatin1String("ru"))
        FOptions->Lang->setCurrentIndex(1);
    else if (language == QLatin1String("en_US") || language == QLatin1String("en"))
        FOptions->Lang->setCurrentIndex(0);
    // Port and language are noted before the dialog runs, because the comparisons afterwards need
    // the old values. A cancelled dialog skips both.
    const QString shownPort = m_statusLine->Text(ComNamePan);
    if (FOptions->exec() != QDialog::Accepted)
        return;
    FOptions->FormShow();
    if (FOptions->ShownPortName() != shownPort)
        portChanged();
    // The unit box and the headers are redone only when the language really changed.
    if (LanguageName() != language) {
        refillUnitBox();
        fitHeaders();
    }
}
