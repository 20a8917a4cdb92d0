#pragma once
// The pieces of the digital measurement windows that need no window: the
// COFDM parameter word and its lists, the error-rate texts and gauges, the
// tuning-error read-outs and the symbol-rate rules. QtCore only.
#include <QChar>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace DigFields {

// ---- COFDM parameters
// The seven parameter lists of the COFDM window, in the order of their
// fields in the parameter word.
enum CofdmList : int {
    clCarriers = 0,   // bits 0..1
    clGuard,          // bits 2..3
    clHierarchy,      // bits 4..5
    clSpectrum,       // bit 6
    clCodeRateLP,     // bits 7..9
    clCodeRateHP,     // bits 10..12
    clWidth,          // bits 13..14
    CofdmListCount
};

// Where a list's field lies in the word and how wide it is.
struct CofdmField {
    int shift;
    int bits;
};
CofdmField FieldOf(CofdmList list);

// The items of a list (English; the windows translate them).
const QStringList& CofdmItems(CofdmList list);
// The item a list takes when the user leaves "Auto" for a COFDM modulation:
// spectrum "norm", width "8", carriers "8k", guard interval "1/16",
// hierarchy "-", code rates HP "2/3" and LP "1/2".
int CofdmDefault(CofdmList list);

// One item index per list.
using CofdmParams = std::array<int, CofdmListCount>;
CofdmParams CofdmDefaults();
// The parameter word of the lists: each index in its field, bit 15 clear.
// An index outside its list is never sent: the list's default takes its
// place.
uint16_t PackCofdm(const CofdmParams& params);
// The field values of a word (each 0 .. 2^bits - 1; not checked against the
// lists).
CofdmParams UnpackCofdm(uint16_t word);
// Whether a field value names an item of its list.
bool CofdmValueListed(CofdmList list, int value);

// The modulation list of the COFDM window: "Auto" and the three COFDM
// modulations (item index + 5 is the modulation code).
const QStringList& CofdmModulationItems();
// The modulation list of the QAM window: "Auto", "QAM 16" .. "QAM 256".
const QStringList& QamModulationItems();
// The name of a QAM modulation code 1..5 ("QAM 16" .. "QAM 256"), "None"
// otherwise (these names are not translated).
QString QamModulationName(int code);

// ---- error rates
// A bit error ratio as the windows show it: one decimal of the mantissa and
// the exponent with its sign ("2.5E-5", "1.0E-2", "1.5E+0"), with the given
// decimal separator. Nothing for a ratio that is not finite or not above 0.
QString FormatBer(float ber, QChar decimalSeparator);
// The error gauge of a ratio on a scale of `decades` decades from 1E-2
// (empty) to 1E-(2 + decades) (full), 100 units a decade, the shown
// mantissa's tenths taken off within a decade: 2.5E-5 on the QAM gauge
// (7 decades) gives 700 - 400 - 15 = 285. Computed from the value as it is
// shown, so the text of the field plays no part; clamped to 0 .. 100 *
// decades; 0 for a ratio that is not shown (0, not finite).
int BerGauge(float ber, int decades);

// ---- tuning error
// The QAM window: status byte 1 in 1/8 MHz, shown "0.000".
QString QamTuneErrorText(int8_t offset, QChar decimalSeparator);
// The COFDM window: -3..3 steps of 1/6 MHz, shown as 0, 0.167, 0.333, 0.5
// with their signs; nothing for another value (the field keeps its text).
QString CofdmTuneErrorText(int8_t offset, QChar decimalSeparator);

// ---- symbol rate (kBaud)
inline constexpr int kMinSymbolRate = 1000;
inline constexpr int kMaxSymbolRate = 7200;
// The rate set when a QAM modulation is chosen by hand.
inline constexpr int kDefaultSymbolRate = 6900;
// What a key typed into the symbol-rate field does: digits and backspace
// pass, Enter ends the entry, everything else (decimal separators too: the
// rate is a whole number of kBaud) is refused with a beep.
enum class RateKey { Pass, Enter, Reject };
RateKey SymbolRateKey(QChar key);
// The rate of a field text: its whole number, 0 when it is none.
int SymbolRateValue(const QString& text);
// The nearer limit for a rate outside 1000..7200, else the rate itself.
int ClampSymbolRate(int rate);

// ---- period
// An elapsed time as "hh:nn:ss" (hours not wrapped at a day).
QString PeriodText(qint64 elapsedMs);

} // namespace DigFields
