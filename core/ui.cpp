/*
 * Default naming of options for error messages: two by their window box, others unchanged.
 */
#include "core/ui.h"

namespace tonvale {

std::string Ui::OptionName(const std::string& option) const {
    if (option == "MinNumRing") return "the \"Search for RITs with more than\" box";
    if (option == "FreeLen") return "the \"at least ... bytes\" box";
    return option;
}

}  // namespace tonvale
