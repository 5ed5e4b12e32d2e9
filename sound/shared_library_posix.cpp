#include <dlfcn.h>

#include "core/errors.h"
#include "sound/shared_library.h"

namespace tonvale {

SharedLibrary::SharedLibrary(const char* soname) : soname_(soname), handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) throw IoError(soname_, std::string("cannot be loaded: ") + dlerror());
}

SharedLibrary::~SharedLibrary() {
    dlclose(handle_);
}

void* SharedLibrary::Address(const char* name) const {
    void* address = dlsym(handle_, name);
    if (!address) throw IoError(soname_, std::string("has no ") + name);
    return address;
}

}  // namespace tonvale
