#include "tools/FilterPanelFields.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/Fakes.h"

TEST(FilterPanelFields, AngleTexts) {
    ScopedGermanLocale german;  // one decimal with a point whatever the locale
    const struct {
        const char* name;
        std::optional<std::string> (*format)(double);
        double degrees;
        std::optional<std::string> text;
    } cases[] = {
        {"direction horizontal negative wraps", DirectionHorizontalFieldText, -90, "270.0"},
        {"direction horizontal beyond a turn", DirectionHorizontalFieldText, 725.25, "5.2"},
        {"direction horizontal full turn", DirectionHorizontalFieldText, 360, "360.0"},
        {"direction horizontal zero", DirectionHorizontalFieldText, 0, "0.0"},
        {"direction vertical above 180", DirectionVerticalFieldText, 190, "10.0"},
        {"direction vertical at 180", DirectionVerticalFieldText, 180, "180.0"},
        {"plane horizontal negative", PlaneHorizontalFieldText, -45.04, "315.0"},
        {"plane horizontal above 180 stays", PlaneHorizontalFieldText, 225, "225.0"},
        {"plane vertical", PlaneVerticalFieldText, 12.34, "12.3"},
        {"nan writes nothing", DirectionVerticalFieldText, NAN, std::nullopt},
        {"infinity writes nothing", DirectionHorizontalFieldText, INFINITY, std::nullopt},
        {"plane nan writes nothing", PlaneHorizontalFieldText, NAN, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.format(c.degrees), c.text);
    }
}
