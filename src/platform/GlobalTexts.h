/*
 * Generates a numbered constant for each text from one macro list. The list is expanded once into
 * an enumeration that gives the numbers and once into the GlobalText constants; the source file
 * expands it again into the English array, so all of them share one order. A constant holds only
 * its number and its English text, and the translation is looked up each time the constant is read
 * as a QString.
 */
#pragma once
// The program-wide translated texts. Each is named Txt followed by its English
// text; it reads English until the first TranslateGlobalTexts() and the
// translation made by the latest one afterwards. The set of translations is
// one immutable snapshot, so the device thread may read these texts while the
// user-interface thread changes the language.
#include <QString>

// A new text needs just one entry here, and its place sets its index: TxtA is 0, TxtD 1, TxtDB 2.
// The English string is also the key into the language table, odd spellings included, so changing
// it loses the translation until the table is changed to match. Two names may share a string, as
// TxtRefreshPages and TxtRefreshPages2 do; they have separate indexes and get the same
// translation. The strings are read as UTF-8, which matters for the µ.
#define TARVEL_GLOBAL_TEXTS(X) \
    X(TxtA, "A") \
    X(TxtD, "D") \
    X(TxtDB, "dB") \
    X(TxtDBuV, "dBµV") \
    X(TxtDBmV, "dBmV") \
    X(TxtDBm, "dBm") \
    X(TxtMHz, "MHz") \
    X(TxtLevelDBuV, "Level, dBµV") \
    X(TxtLevelDBmV, "Level, dBmV") \
    X(TxtLevelDBm, "Level, dBm") \
    X(TxtVDBuV, "V, dBµV") \
    X(TxtVDBmV, "V, dBmV") \
    X(TxtVDBm, "V, dBm") \
    X(TxtRQ32C, "RQ32C") \
    X(TxtProgName, "PROGNAME") \
    X(TxtDevice, "Device:") \
    X(TxtAnalog, "Analog") \
    X(TxtDigital, "Digital") \
    X(TxtErrMinLevel, "ErorMinLevel") \
    X(TxtErrMaxLevel, "ErorMaxLevel") \
    X(TxtErrMinVA, "ErorMinVA") \
    X(TxtErrMaxVA, "ErorMaxVA") \
    X(TxtErrMinCN, "ErorMinCN") \
    X(TxtErrDelta1000, "ErorDelta1000") \
    X(TxtErrDelta600, "ErorDelta600") \
    X(TxtErrDelta300, "ErorDelta300") \
    X(TxtErrDelta100, "ErorDelta100") \
    X(TxtErrDeltaNear, "ErorDeltaNear") \
    X(TxtErrDigLevel, "ErorDigLevel") \
    X(TxtErrMinCNDig, "ErorMinCNDig") \
    X(TxtPlanReading, "Reading of a channel plan") \
    X(TxtPlanListReadingDone, "Reading of a list of channel plans is successfully completed") \
    X(TxtTvSystemReading, "Reading of TV system") \
    X(TxtTvSystemReadingDone, "Reading of TV system is complete") \
    X(TxtExtraPlanReading, "Reading of a additional plan") \
    X(TxtDeviceDataReading, "Reading of device data") \
    X(TxtDeviceDataReadingDone, "Reading of device data is complete") \
    X(TxtScanningCarriers, "Scanning of carriers...") \
    X(TxtScanningOK, "Scanning OK") \
    X(TxtScanningMarkers, "Scanning on markers") \
    X(TxtMarkerScanDone, "Scanning of a marker is successfully completed") \
    X(TxtScanning, "Scanning") \
    X(TxtStop, "Stop") \
    X(TxtTvSystemPrefix, "TV System: '") \
    X(TxtLoggerPage, "Page of Data Logger") \
    X(TxtDataLogger, "Data Logger") \
    X(TxtChannels, "Channels") \
    X(TxtCheckTemplate, "Template of check") \
    X(TxtSpectrums, "Spectrums") \
    X(TxtSpectrumLoggerComputer, "Spectrum Data Logger (computer)") \
    X(TxtChannelLoggerDevice, "Channel Data Logger (device)") \
    X(TxtSpectrumLoggerDevice, "Spectrum Data Logger (device)") \
    X(TxtChannelLoggerComputer, "Channel Data Logger (computer)") \
    X(TxtToFirstPage, "To first page") \
    X(TxtToPriorPage, "To prior page") \
    X(TxtToNextPage, "To next page") \
    X(TxtToLastPage, "To last page") \
    X(TxtFind, "Find...") \
    X(TxtRefreshPages, "Refresh the list of pages") \
    X(TxtShowErrorReport, "ShowErorReport") \
    X(TxtPreviewReport, "Preview and printing of the report...") \
    X(TxtSavePageAs, "Save page as...") \
    X(TxtCloseFile, "Close file") \
    X(TxtOpenPageFromFile, "Open page from the file") \
    X(TxtType, "Type") \
    X(TxtVA, "V/A, dB") \
    X(TxtCN, "C/N,dB") \
    X(TxtPlan, "Plan") \
    X(TxtDateTime, "Date/Time") \
    X(TxtErrorMark, "?") \
    X(TxtFmin, "Fmin") \
    X(TxtFmax, "Fmax") \
    X(TxtAddingPage2, "Adding page") \
    X(TxtDeletingPage2, "Deleting page") \
    X(TxtRefreshPages2, "Refresh the list of pages") \
    X(TxtAddingPageFromTemplate, "Adding page from template") \
    X(TxtEditingPage, "Editing page") \
    X(TxtPages, "Pages") \
    X(TxtChannel, "Channel") \
    X(TxtName, "Name") \
    X(TxtFrequencyMHz, "Frequency, MHz") \
    X(TxtNum, "Num.") \
    X(TxtCancel, "Cancel") \
    X(TxtOK, "OK") \
    X(TxtRead, "Read") \
    X(TxtSave, "Save") \
    X(TxtFiles, "Files") \
    X(TxtChannelType, "Channel type") \
    X(TxtModulation, "Modulation") \
    X(TxtDFNoise, "dF noise, MHz") \
    X(TxtChannelWidth, "Channel width, MHz") \
    X(TxtSymbolRate, "Symbol rate, kBaud") \
    X(TxtChannelPlan, "Channel plan") \
    X(TxtInv, "inv") \
    X(TxtNorm, "norm") \
    X(TxtNew, "New") \
    X(TxtPlann, "Plann") \
    X(TxtLossOfContact, "Loss of contact") \
    X(TxtNoLock, "no lock") \
    X(TxtOpeningOfAFile, "Opening of a file") \
    X(TxtReadingOfTheTableData, "Reading of the table of the data") \
    X(TxtReadingOfACheckTemplate, "Reading of a check  template")

// Cheap to copy and usable before a language is loaded. A QString taken from it is a copy that
// does not follow a later change of language, so the constant has to be read again then.
class GlobalText {
public:
    // The pointer is kept, not the characters, so the text must outlive the object; string
    // literals do.
    constexpr GlobalText(int index, const char* english) : m_index(index), m_english(english) {}
    // The current translation.
    QString text() const;
    operator QString() const { return text(); }
    QString operator()() const { return text(); }
    const char* english() const { return m_english; }

private:
    int m_index;
    const char* m_english;
};

// At least one side has to be a QString already: two GlobalTexts would fit both overloads equally
// well.
inline QString operator+(const GlobalText& a, const QString& b) { return a.text() + b; }
inline QString operator+(const QString& a, const GlobalText& b) { return a + b.text(); }

namespace globaltexts_detail {
// A namespace of its own lets the enumerators bear the same names as the constants below. Count
// comes last and so equals the number of texts.
enum Index {
#define TARVEL_GLOBAL_TEXT_INDEX(name, english) name,
    TARVEL_GLOBAL_TEXTS(TARVEL_GLOBAL_TEXT_INDEX)
#undef TARVEL_GLOBAL_TEXT_INDEX
    Count
};
} // namespace globaltexts_detail

// TxtD becomes GlobalText TxtD{globaltexts_detail::TxtD, "D"}. The index has to be qualified,
// since the plain name already means the constant being declared.
#define TARVEL_GLOBAL_TEXT_DECL(name, english) \
    inline constexpr GlobalText name{globaltexts_detail::name, english};
TARVEL_GLOBAL_TEXTS(TARVEL_GLOBAL_TEXT_DECL)
#undef TARVEL_GLOBAL_TEXT_DECL

// Number of global texts.
int GlobalTextCount();
// Sets every global text again from its English text with TranslateText.
void TranslateGlobalTexts();
// Back to English (tests).
void ResetGlobalTexts();
