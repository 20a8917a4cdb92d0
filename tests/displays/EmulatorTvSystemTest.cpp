// A meter without a TV system of its own keeps the factory system by its
// number, and the program shows the shipped table of that number for it; the
// emulated meter measures its own image of that system. Both must list the
// same channels, or the diagram of such a meter shows levels under the wrong
// frequencies.
#include "RqPlans.h"
#include "RqProfiles.h"
#include "RqScan.h"
#include "common/TestSupport.h"
#include "displays/ChannelTable.h"

#include <gtest/gtest.h>

namespace {

TEST(EmulatorTvSystem, MatchesTheShippedTableShownForAMeterWithoutOne)
{
    const emu::DeviceProfile meter = emu::profileFor(24);
    ASSERT_FALSE(emu::PlanResponder::hasTvSystem(meter.type));
    const int number = uint8_t(meter.state.at(1));
    ChannelTable table;
    table.LoadFile(TvSystemFileName(testsupport::sourceDir() + QStringLiteral("/data/TvSystems"), number));
    const emu::TvSystemImage image = emu::PlanResponder::defaultTvSystem();
    const std::vector<emu::TvChannel> tv = emu::tvChannelsOf(image);
    EXPECT_EQ(table.SystemName().trimmed(), QString::fromLatin1(image.header.mid(47).constData()));
    ASSERT_EQ(table.FChanCount(), int(tv.size()));
    for (std::size_t i = 0; i < tv.size(); ++i) {
        const TFreqAndChann& e = table.Entry(int(i));
        EXPECT_EQ(e.FreqIndex, tv[i].visionIndex) << i;
        EXPECT_EQ(e.Bandwidth, tv[i].width) << i;
    }
    // The sound carriers on the emulator's cable sit where the system puts them.
    EXPECT_EQ(uint8_t(image.header.at(1)), emu::kSoundOffset);
}

} // namespace
