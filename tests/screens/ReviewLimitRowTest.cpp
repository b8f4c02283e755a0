// 每次复习题数 on the 软件设置 screen: a stepper kept in the user's settings file.
#include "tests/screens/SignedInHome.h"

#include "platform/ImageButton.h"
#include "screens/ApplicationSettingViewController.h"
#include "screens/ReviewLimitRow.h"

namespace {

class ReviewLimitRowTest : public SignedInHome {};

TEST_F(ReviewLimitRowTest, StepsWithinItsRangeAndIsKept)
{
    pressMenuRow(2);
    auto* settings = qobject_cast<ApplicationSettingViewController*>(top());
    ASSERT_TRUE(settings);
    ReviewLimitRow* row = settings->reviewLimitRow();
    EXPECT_EQ(row->limitLbl()->text(), QString::number(ReviewLimit::kDefault));
    press(row->moreBtn());
    EXPECT_EQ(row->limitLbl()->text(), QStringLiteral("250"));
    EXPECT_EQ(session().dbModel().reviewLimit(), 250);
    for (int i = 0; i < 6; ++i)
        press(row->fewerBtn());
    EXPECT_EQ(row->limitLbl()->text(), QString::number(ReviewLimit::kLeast));
    EXPECT_FALSE(row->fewerBtn()->isEnabled()) << "no fewer than the least";
    EXPECT_EQ(session().dbModel().reviewLimit(), ReviewLimit::kLeast);
    backHome();
    pressMenuRow(2);
    settings = qobject_cast<ApplicationSettingViewController*>(top());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->reviewLimitRow()->limitLbl()->text(), QString::number(ReviewLimit::kLeast))
        << "shown as kept";
}

} // namespace
