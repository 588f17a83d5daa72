// The point record's short texts and the context's defaults.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "testsupport.h"

namespace dedevuru {
namespace {

TEST(PointRecord, ShortTextsKeepTheirFirstCapacityCharacters) {
    Trecdata r;
    // Assigning a longer text cuts it silently at the field's own capacity: 16 characters here,
    // and 6, 8, 12 and 11 for Zone, AltText, DateText and TimeText.
    r.LatText = "N5830.5000000000000000";  // 22 characters
    r.LonText = std::string("E01005.250");
    r.Zone = "1234567";
    r.AltText = "123456789";
    r.DateText = "05/11/2004 plus";
    r.TimeText = "12:30:45.123";
    EXPECT_EQ(r.LatText.str(), "N5830.5000000000");
    EXPECT_EQ(r.LonText.str(), "E01005.250");
    EXPECT_EQ(r.Zone.str(), "123456");
    EXPECT_EQ(r.AltText.str(), "12345678");
    EXPECT_EQ(r.DateText.str(), "05/11/2004 p");
    EXPECT_EQ(r.TimeText.str(), "12:30:45.12");
    // Copies are independent values.
    Trecdata copy = r;
    copy.LatText = "S1";
    // Ident sits in a nested record, so this shows that the copy reaches below the top level.
    copy.FullID.Ident = "X";
    EXPECT_EQ(r.LatText.str(), "N5830.5000000000");
    EXPECT_TRUE(r.FullID.Ident.empty());
}

TEST(Context, Defaults) {
    testing::ScriptedFrontEnd ui;
    // The front end and the clock are declared before the context and so outlive it. The clock's
    // value of 1 is checked at the end, which shows that the context uses the clock it was given.
    FixedClock clock(1);
    ConvContext ctx(ui, clock);
    EXPECT_EQ(ctx.MaxPoints, 999999999);
    EXPECT_EQ(ctx.WptLayers, "J");
    EXPECT_EQ(ctx.TrkLayers, "B1");
    EXPECT_EQ(ctx.TrkColour, "Blue");
    EXPECT_EQ(ctx.LineEnd, "\r\n");
    EXPECT_FALSE(ctx.ToOlex || ctx.WptsOnly || ctx.BatchMode || ctx.OverwriteAll || ctx.StopRead);
    EXPECT_EQ(ctx.OverwriteButtons, btnYes | btnNo);
    EXPECT_EQ(ctx.AltDecimalSep, ',');
    EXPECT_EQ(ctx.Rova.IdentWidth, 0);
    EXPECT_TRUE(ctx.Rova.FieldLayout.empty() && ctx.Rova.DateFormat.empty() && ctx.Rova.SymbolText.empty());
    EXPECT_EQ(ctx.clock->UtcNow(), 1);
}

}  // namespace
}  // namespace dedevuru
