#pragma once

#include <string>

namespace tonvale {

// A shared library loaded when first needed rather than at every start of the program: the sound libraries
// bring some sixty others with them, which would make every command start four times slower. Failures are
// IoError naming the library.
class SharedLibrary {
public:
    explicit SharedLibrary(const char* soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    template <class Function>
    [[nodiscard]] Function Get(const char* name) const {
        return reinterpret_cast<Function>(Address(name));
    }

private:
    [[nodiscard]] void* Address(const char* name) const;

    std::string soname_;
    void* handle_ = nullptr;
};

// A member holding the library's function of that name, with the type its header declares, for a struct whose
// member `library` comes first.
#define TONVALE_LIBRARY_FUNCTION(name) decltype(&::name) name = library.Get<decltype(&::name)>(#name)

}  // namespace tonvale
