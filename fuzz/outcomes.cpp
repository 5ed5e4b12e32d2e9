/*
 * Turns a failed check into a Violation, which the three empty handlers of RunToErrors let
 * through, unlike a command's errors.
 */
#include "fuzz/outcomes.h"

#include "core/errors.h"
#include "patch/patch_reader.h"

namespace tonvale::fuzz {

void Expect(bool holds, const std::string& what) {
    if (!holds) throw Violation(what);
}

void RunToErrors(const std::function<void()>& step) {
    try {
        step();
    } catch (const IoError&) {
    } catch (const ConvertError&) {
    } catch (const PatchError&) {
    }
}

}  // namespace tonvale::fuzz
