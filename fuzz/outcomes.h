#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace tonvale::fuzz {

// A routine broke what it promises its caller; no command may end with it.
class Violation : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Throws a Violation with what unless holds.
void Expect(bool holds, const std::string& what);

// Runs step and takes the errors a command ends with on a bad input (IoError, ConvertError, PatchError) as its
// regular answer; every other exception goes on to the caller, a RefusedError too: the packer planned a patch
// that would break the image.
void RunToErrors(const std::function<void()>& step);

}  // namespace tonvale::fuzz
