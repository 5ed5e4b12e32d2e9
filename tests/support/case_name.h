#pragma once

#include <string>

#include <gtest/gtest.h>

namespace tonvale::testing {

// Names each case of a parameterised test after its parameter's `name` member, so that the case's test name
// reads ".../CaseName" and can be picked out with a filter.
struct ByCaseName {
    template <typename Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return std::string(info.param.name);
    }
};

}  // namespace tonvale::testing
