// The view a question is shown in, by its type's entry in the type table.
#include "presentation/QuestionViews.h"
#include "presentation/NormalSelectView.h"
#include "presentation/TiankongQView.h"
#include "presentation/WenDaView.h"

#include <gtest/gtest.h>

namespace {

// Checks which of three views QuestionViews shows for each type id. Single and multiple choice
// share the choices view and differ only in its select type, and blanks and written answers each
// have a view of their own. A type without a view leaves the previously shown view in place. After
// each pick the shown view is current and is the only one visible, and each view is made once
// however often the list of all views is asked for.
enum class Kind { Single, Multiple, Blanks, Written, Previous };

// Only the type id is set; every other field of the question keeps its default.
QuestionPtr question(const char* type)
{
    auto made = std::make_shared<Question>();
    made->categoryTypeId = QString::fromLatin1(type);
    return made;
}

TEST(QuestionViewsTest, EachTypeIsShownInTheViewItsEntryNames)
{
    // Ids 8, 9, 15, 0, 17 and x have no view, so the blanks view from the reset step stays shown.
    // "03" still gets the choices view, as a single choice.
    const std::pair<const char*, Kind> rows[] = {
        {"1", Kind::Single},   {"2", Kind::Single},    {"3", Kind::Multiple},
        {"4", Kind::Multiple}, {"5", Kind::Single},    {"6", Kind::Multiple},
        {"7", Kind::Single},   {"8", Kind::Previous},  {"9", Kind::Previous},
        {"10", Kind::Blanks},  {"11", Kind::Single},   {"12", Kind::Written},
        {"13", Kind::Written}, {"14", Kind::Written},  {"15", Kind::Previous},
        {"0", Kind::Previous}, {"17", Kind::Previous}, {"x", Kind::Previous},
        {"03", Kind::Single},
    };
    QWidget page;
    QuestionViews views(&page);
    for (const auto& [type, kind] : rows) {
        // Each row starts from a blank question, so that "the previous view" is that one.
        ASSERT_EQ(views.viewFor(*question("10")), views.blanks());
        QuestionBaseView* shown = views.viewFor(*question(type));
        switch (kind) {
        case Kind::Single:
        case Kind::Multiple:
            EXPECT_EQ(shown, views.choices()) << type;
            // Because one choices view serves both kinds, its select type (1 for single, 2 for
            // multiple) is what tells them apart.
            EXPECT_EQ(views.choices()->choiceView()->selectCtrl()->selectType,
                      kind == Kind::Multiple ? 2 : 1)
                << type;
            break;
        case Kind::Blanks: EXPECT_EQ(shown, views.blanks()) << type; break;
        case Kind::Written: EXPECT_EQ(shown, views.written()) << type; break;
        case Kind::Previous: EXPECT_EQ(shown, views.blanks()) << type; break;
        }
        EXPECT_EQ(views.current(), shown) << type;
        // Showing one view hides every other view on the page.
        for (QuestionBaseView* each : views.all())
            EXPECT_EQ(each->isVisibleTo(&page), each == shown) << type;
    }
}

TEST(QuestionViewsTest, ATypeWithoutAViewBeforeAnyOtherIsShownNowhere)
{
    QWidget page;
    int made = 0;
    // The callback runs as each view is made, so after all() is called twice the count of 3 shows
    // that views are reused, not rebuilt.
    QuestionViews views(&page, [&made](QuestionBaseView*) { ++made; });
    EXPECT_EQ(views.viewFor(*question("8")), nullptr);
    EXPECT_EQ(views.current(), nullptr);
    EXPECT_FALSE(views.showsChoices());
    views.all();
    views.all();
    EXPECT_EQ(made, 3) << "one view of each kind, each made once";
}

} // namespace
