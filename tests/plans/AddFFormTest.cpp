// The frequency point dialog as a window: what the type and modulation
// choices show and propose, the channel list and a frequency whose channel
// it does not offer, the keys refused, the checks when a box is left and on
// OK (a collision keeps it open; a failed check keeps it open quietly), and
// pictures of it in both languages.
#include "PlanManagerSupport.h"

#include "platform/ThreadBase.h"
#include "EventDeadline.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace pmtest;

namespace {

TPlanViewRow Row(const char* no, const char* freq, const char* type)
{
    TPlanViewRow r;
    r.Cells.fill(QStringLiteral("-"));
    r.Cells[PlanView::colNo] = QString::fromLatin1(no);
    r.Cells[PlanView::colName] = QString::fromLatin1(no);
    r.Cells[PlanView::colFreq] = QString::fromLatin1(freq);
    r.Cells[PlanView::colType] = QString::fromLatin1(type);
    r.Cells[PlanView::colNoise] = QStringLiteral("+6.000");
    return r;
}

class PointDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        LastModulationIndex = -1;
        EditedPointFreq = 0;
    }
    void TearDown() override
    {
        d.reset();
        LastModulationIndex = -1;
        EditedPointFreq = 0;
        ChanListToTable.clear();
    }
    // A dialog for adding to rows, shown (so that focus and visibility work).
    void Make(int selectedRow = -1)
    {
        d = std::make_unique<TAddFreqForm>(nullptr, &rows, FreqAndChannTable(), u'.', RecordingServices(rec));
        d->FillPointChannelList(selectedRow, false);
        d->PrepareAdd(selectedRow >= 0 ? &rows[std::size_t(selectedRow)] : nullptr);
        d->show();
        QApplication::processEvents();
    }
    void ChooseType(int item)
    {
        d->TypeComboBox->setCurrentIndex(item);
        d->TypeComboBoxClick(true);
        d->TypeComboBoxChange();
    }
    void ChooseModulation(int item)
    {
        d->ModulationCombo->setCurrentIndex(item);
        d->ModulationComboClick(true);
    }
    static void Type(QWidget* w, const QString& text)
    {
        w->setFocus();
        for (QChar c : text) {
            const int key = c.isLetter() ? int(c.toUpper().unicode()) : int(c.unicode());
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }
    bool Shown(QWidget* w) const { return w->isVisibleTo(d.get()); }

    Scope scope;
    std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
    TPlanViewRows rows = {Row("21", "471.250", "A"), Row("23", "490.000", "D")};
    std::unique_ptr<TAddFreqForm> d;
};

} // namespace

TEST_F(PointDialog, ANewPointProposesTheFirstFreeChannelAtItsCarrierWithTheDefaults)
{
    Make();
    // S5 is free; 21 and 23 have points.
    QStringList offered;
    for (int i = 0; i < d->ChanCombo->count(); ++i)
        offered << d->ChanCombo->itemText(i);
    EXPECT_EQ(offered, (QStringList{"S5", "22", "24", "25", "26"}));
    EXPECT_EQ(ChanListToTable, (std::vector<int>{0, 2, 4, 5, 6}));
    EXPECT_EQ(d->ChanCombo->currentText(), "S5");
    EXPECT_EQ(d->FreqEdit->text(), "224.250");
    EXPECT_EQ(d->NaimenEdit->text(), "S5 Ch");
    EXPECT_EQ(d->CNShift->text(), "+6.000");
    EXPECT_EQ(d->windowTitle(), "Properties of a new frequency point");
    // An analogue point shows neither width nor modulation.
    EXPECT_FALSE(Shown(d->WidthEdit));
    EXPECT_FALSE(Shown(d->ModulationCombo));
    EXPECT_FALSE(Shown(d->SymbolRateEdit));
    EXPECT_FALSE(Shown(d->SpectrumCombo));
    // With row 1 (channel 21) selected the channel after it is proposed.
    d.reset();
    Make(0);
    EXPECT_EQ(d->ChanCombo->currentText(), "22");
    EXPECT_EQ(d->FreqEdit->text(), "479.250");
}

TEST_F(PointDialog, SwitchingToDigitalMovesThePointToTheMiddleAndProposesQam16)
{
    Make(0);
    ChooseType(1);
    EXPECT_EQ(d->FreqEdit->text(), "482.000");
    EXPECT_EQ(d->WidthEdit->text(), "8.000");
    EXPECT_EQ(d->ModulationCombo->currentText(), "QAM 16");
    EXPECT_EQ(d->SymbolRateEdit->text(), "7000");
    EXPECT_TRUE(Shown(d->WidthEdit));
    EXPECT_TRUE(Shown(d->SymbolRateEdit));
    EXPECT_FALSE(Shown(d->SpectrumCombo));
    ChooseType(0);
    EXPECT_EQ(d->FreqEdit->text(), "479.250");
    EXPECT_EQ(d->WidthEdit->text(), "-");
    EXPECT_FALSE(Shown(d->ModulationCombo));
    // A frequency off the channel's carrier stays where it is.
    d->FreqEdit->setText("480.000");
    ChooseType(1);
    EXPECT_EQ(d->FreqEdit->text(), "480.000");
}

TEST_F(PointDialog, TheModulationDecidesTheSettingsShownAndTheRateProposed)
{
    Make(0);
    ChooseType(1);
    // QAM to QAM keeps the rate typed.
    d->SymbolRateEdit->setText("6875");
    ChooseModulation(3);
    EXPECT_EQ(d->SymbolRateEdit->text(), "6875");
    // COFDM-QPSK: no hierarchy, no LP rate.
    ChooseModulation(6);
    EXPECT_FALSE(Shown(d->SymbolRateEdit));
    EXPECT_TRUE(Shown(d->SpectrumCombo));
    EXPECT_TRUE(Shown(d->CodeRateLPCombo));
    EXPECT_EQ(d->HierarchCombo->currentIndex(), 0);
    EXPECT_FALSE(d->HierarchCombo->isEnabled());
    EXPECT_FALSE(d->CodeRateLPCombo->isEnabled());
    EXPECT_EQ(d->CodeRateLPCombo->currentText(), "-");
    // COFDM-QAM64 with alpha=2 has an LP stream.
    ChooseModulation(8);
    EXPECT_TRUE(d->HierarchCombo->isEnabled());
    d->HierarchCombo->setCurrentIndex(2);
    d->HierarchComboClick();
    EXPECT_TRUE(d->CodeRateLPCombo->isEnabled());
    EXPECT_EQ(d->CodeRateLPCombo->currentText(), "1/2");
    // Back from COFDM to QAM the rate is proposed anew.
    d->SymbolRateEdit->setText("6900");
    ChooseModulation(3);
    EXPECT_EQ(d->SymbolRateEdit->text(), "7000");
    EXPECT_FALSE(Shown(d->SpectrumCombo));
    EXPECT_EQ(LastModulationIndex, 3);
}

TEST_F(PointDialog, BeforeAnyModulationWasHandledAChoiceProposesNoRate)
{
    Make(0);
    d->TypeComboBox->setCurrentIndex(1);
    d->TypeComboBoxClick();
    d->SymbolRateEdit->setText("5000");
    LastModulationIndex = -1;
    ChooseModulation(3);
    EXPECT_EQ(d->SymbolRateEdit->text(), "5000");
    ChooseModulation(7);
    ChooseModulation(0);
    EXPECT_EQ(d->SymbolRateEdit->text(), "7000");
}

TEST_F(PointDialog, RefusedKeysBeepAndTheNameTakesSixCharacters)
{
    Make();
    d->NaimenEdit->clear();
    const int before = rec->beeps;
    Type(d->NaimenEdit, "AB?CDEFGH");
    EXPECT_EQ(d->NaimenEdit->text(), "ABCDEF");
    EXPECT_EQ(rec->beeps, before + 1);
    // The frequency box: a comma becomes the separator, once; letters beep.
    d->FreqEdit->clear();
    Type(d->FreqEdit, "4741,5,x25");
    EXPECT_EQ(d->FreqEdit->text(), "474.525");
    EXPECT_EQ(rec->beeps, before + 3);
    // A sign goes to the front of the noise offset.
    d->CNShift->setText("5");
    d->CNShift->setCursorPosition(1);
    Type(d->CNShift, "-");
    EXPECT_EQ(d->CNShift->text(), "-5");
}

TEST_F(PointDialog, LeavingTheFrequencyBoxCutsItAndSelectsItsChannel)
{
    Make();
    d->FreqEdit->setText("485.99");
    EXPECT_TRUE(d->CheckFrequency());
    EXPECT_EQ(d->FreqEdit->text(), "485.875");
    EXPECT_EQ(d->ChanCombo->currentText(), "22");
    EXPECT_EQ(d->NaimenEdit->text(), "22 Ch");
    // Channel 21 is not offered (a row lies on it): the list shows it as a
    // text of its own, and a channel chosen afterwards puts the list back.
    d->FreqEdit->setText("474");
    EXPECT_TRUE(d->CheckFrequency());
    EXPECT_EQ(d->ChanCombo->currentIndex(), -1);
    EXPECT_TRUE(d->ChanCombo->isEditable());
    EXPECT_EQ(d->ChanCombo->currentText(), "21");
    d->ChanCombo->setCurrentIndex(1);
    EXPECT_FALSE(d->ChanCombo->isEditable());
    // Outside every channel: said, the name kept, no channel.
    d->NaimenEdit->setText("KEEP");
    d->FreqEdit->setText("300");
    EXPECT_FALSE(d->CheckFrequency());
    EXPECT_EQ(rec->notes.last(), "Sampling frequency does not belong to any of the channels!");
    EXPECT_EQ(d->NaimenEdit->text(), "KEEP");
    EXPECT_EQ(d->ChanCombo->currentIndex(), -1);
    // Leaving the box for OK runs the check (once the focus has moved).
    d->FreqEdit->setFocus();
    d->FreqEdit->setText("4.99");
    d->Button1->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(PumpedWait([&] { return d->FreqEdit->text() == "5.000"; }, emu::kEventDeadlineMs));
    EXPECT_TRUE(rec->notes.last().startsWith("TAddFreqForm::MSG1")) << rec->notes.last().toStdString();
    // Toward Cancel nothing is checked.
    const int notes = int(rec->notes.size());
    d->FreqEdit->setFocus();
    d->FreqEdit->setText("4.99");
    d->Button2->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(d->FreqEdit->text(), "4.99");
    EXPECT_EQ(int(rec->notes.size()), notes);
}

TEST_F(PointDialog, OkRefusesACollisionAndStaysOpenQuietlyOnAFailedCheck)
{
    Make();
    // Inside channel 23's band, where row 2 lies.
    d->FreqEdit->setText("488.000");
    d->Button1Click();
    EXPECT_EQ(rec->notes.last(), "Channel 23 is already used.");
    EXPECT_EQ(d->result(), 0);
    EXPECT_TRUE(d->isVisible());
    // An empty noise offset: OK stays, only the beep says so.
    d->FreqEdit->setText("224.25");
    d->CNShift->clear();
    const int beeps = rec->beeps;
    const int errors = int(rec->errors.size());
    d->Button1Click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(int(rec->errors.size()), errors);
    EXPECT_EQ(rec->beeps, beeps + 1);
    // Everything right: closed with OK, the analogue width "-".
    d->CNShift->setText("-1.3");
    d->Button1Click();
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_EQ(d->CNShift->text(), "-1.250");
    EXPECT_EQ(d->WidthEdit->text(), "-");
    EXPECT_EQ(d->SymbolRateEdit->text(), "-");
}

TEST_F(PointDialog, EditingAPointFillsTheDialogFromItsRowAndItsOwnFrequencyPasses)
{
    TPlanViewRow cofdm = Row("23", "490.000", "D");
    const char* texts[] = {"23", "T23", "490.000", "D", "-1.250", "8.000", "COFDM-QAM64", "-",
                           "inv", "7", "8k", "1/4", "alpha=2", "2/3", "3/4"};
    for (int i = 0; i < PlanView::kCellCount; ++i)
        cofdm.Cells[std::size_t(i)] = QString::fromLatin1(texts[i]);
    rows[1] = cofdm;
    d = std::make_unique<TAddFreqForm>(nullptr, &rows, FreqAndChannTable(), u'.', RecordingServices(rec));
    d->PrepareEdit(rows[1], 1);
    EditedPointFreq = 490.0;
    d->show();
    EXPECT_EQ(d->windowTitle(), "Edit properties of frequency point");
    EXPECT_EQ(d->ChanCombo->currentText(), "23");
    EXPECT_EQ(d->NaimenEdit->text(), "T23");
    EXPECT_EQ(d->FreqEdit->text(), "490.000");
    EXPECT_EQ(d->CNShift->text(), "-1.250");
    EXPECT_EQ(d->ModulationCombo->currentIndex(), 8);
    EXPECT_EQ(d->SpectrumCombo->currentIndex(), 1);
    EXPECT_EQ(d->ChanWidthCombo->currentIndex(), 1);
    EXPECT_EQ(d->CarriersCombo->currentIndex(), 1);
    EXPECT_EQ(d->GuardInt->currentIndex(), 3);
    EXPECT_EQ(d->HierarchCombo->currentIndex(), 2);
    EXPECT_EQ(d->CodeRateHPCombo->currentIndex(), 1);
    EXPECT_EQ(d->CodeRateLPCombo->currentIndex(), 2);
    EXPECT_TRUE(d->CodeRateLPCombo->isEnabled());
    d->Button1Click();
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    const PlanView::Cells back = AddFreq::FillPlanRow(d->Values(), FreqAndChannTable(), u'.');
    for (int i = 0; i < PlanView::kCellCount; ++i)
        EXPECT_EQ(back[std::size_t(i)], cofdm.Cells[std::size_t(i)]) << "cell " << i;
    // Moved into the other row's channel it is refused.
    d = std::make_unique<TAddFreqForm>(nullptr, &rows, FreqAndChannTable(), u'.', RecordingServices(rec));
    d->PrepareEdit(rows[1], 1);
    d->show();
    d->FreqEdit->setText("472.000");
    d->Button1Click();
    EXPECT_EQ(rec->notes.last(), "Channel 21 is already used.");
    EXPECT_NE(d->result(), int(QDialog::Accepted));
}

TEST_F(PointDialog, PicturesInBothLanguages)
{
    QTemporaryDir tmp;
    const QString folder = PictureFolder(tmp);
    for (const char* lang : {"", "ru"}) {
        Scope::SetLanguage(QString::fromLatin1(lang));
        for (int digital = 0; digital < 2; ++digital) {
            Make(0);
            if (digital) {
                ChooseType(1);
                ChooseModulation(8);
                d->HierarchCombo->setCurrentIndex(1);
                d->HierarchComboClick();
            }
            d->adjustSize();
            QApplication::processEvents();
            const QImage img = d->grab().toImage();
            const QString name = QStringLiteral("%1/point-dialog-%2-%3.png")
                                     .arg(folder, digital ? "digital" : "analog", *lang ? lang : "en");
            EXPECT_TRUE(img.save(name));
            // Every label shown holds its whole text.
            for (QLabel* l : d->findChildren<QLabel*>())
                if (l->isVisible()) {
                    EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << l->text().toStdString();
                }
            if (*lang) {
                EXPECT_NE(d->Label4->text(), "Channel type");
                EXPECT_NE(d->Button2->text(), "Cancel");
            }
            d.reset();
        }
    }
}
