// A libFuzzer target over one driver, the one named by TONVALE_FUZZ_DRIVER when the target is built.
#include <cstdlib>

#include "fuzz/drivers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto run = [] {
        for (const tonvale::fuzz::Driver& driver : tonvale::fuzz::kDrivers)
            if (driver.name == TONVALE_FUZZ_DRIVER) return driver.run;
        std::abort();
    }();
    run({data, size});
    return 0;
}
