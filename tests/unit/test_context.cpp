// The point record's short texts and the context's defaults.
#include <gtest/gtest.h>

#include "core/context.h"
#include "core/record.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

TEST(PointRecord, ShortTextsKeepTheirFirstCapacityCharacters) {
    PointRecord r;
    // Assignment cuts overlong text silently from the right; here 16 of the 22 characters stay, so
    // the last six zeros go.
    r.LatText = "N5830.5000000000000000";  // 22 characters
    r.LonText = std::string("E01005.250");
    r.Zone = "1234567";
    r.AltText = "123456789";
    // The cut counts characters, not fields: 12 fit, so the date is followed by a space and the
    // "p" of "plus".
    r.DateText = "05/11/2004 plus";
    r.TimeText = "12:30:45.123";
    EXPECT_EQ(r.LatText.str(), "N5830.5000000000");
    EXPECT_EQ(r.LonText.str(), "E01005.250");
    EXPECT_EQ(r.Zone.str(), "123456");
    EXPECT_EQ(r.AltText.str(), "12345678");
    EXPECT_EQ(r.DateText.str(), "05/11/2004 p");
    EXPECT_EQ(r.TimeText.str(), "12:30:45.12");
    // Copies are independent values.
    PointRecord copy = r;
    copy.LatText = "S1";
    copy.Ident = "X";
    EXPECT_EQ(r.LatText.str(), "N5830.5000000000");
    // Ident was never assigned in r, so any text here would have come through the copy.
    EXPECT_TRUE(r.Ident.empty());
}

TEST(Context, Defaults) {
    testing::ScriptedFrontEnd ui;
    FixedClock clock(1);
    Context ctx(ui, clock);
    EXPECT_EQ(ctx.convert.MaxPoints, 999999999);
    EXPECT_EQ(ctx.settings.WptLayers, "J");
    EXPECT_EQ(ctx.settings.TrkLayers, "B1");
    EXPECT_EQ(ctx.settings.TrkColour, "Blue");
    EXPECT_EQ(ctx.settings.LineEnd, "\r\n");
    // One expectation covers four flags, so a failure doesn't tell which of them was set.
    EXPECT_FALSE(ctx.settings.ToOlex || ctx.settings.WptsOnly || ctx.settings.BatchMode || ctx.convert.OverwriteAll);
    // All is absent by default; a batch of several files adds it.
    EXPECT_EQ(ctx.convert.OverwriteButtons, btnYes | btnNo);
    EXPECT_EQ(ctx.settings.AltDecimalSep, ',');
    EXPECT_EQ(ctx.clock.UtcNow(), 1);
}

}  // namespace
}  // namespace dedevuru
