#pragma once

#include <nlohmann/json.hpp>

#include "core/text/AppStrings.h"
#include "support/FakeLlmRuntime.h"

namespace orvel::assistant::test {

using Json = nlohmann::ordered_json;

inline Json json(const char* text) { return Json::parse(text); }

// Switches the app's text table for one test and back to Russian after it.
struct UseLanguage {
    explicit UseLanguage(const AppStrings& table) { AppStrings::setCurrent(table); }
    ~UseLanguage() { AppStrings::setCurrent(AppStrings::russian()); }
};

}  // namespace orvel::assistant::test
