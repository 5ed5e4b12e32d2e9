#include <dlfcn.h>

#include "core/errors.h"
#include "sound/shared_library.h"

namespace tonvale {

// Never unloaded: the libraries' own threads and exit handlers (GLib's, under FluidSynth) may still run their
// code while the program ends.
SharedLibrary::SharedLibrary(const char* soname)
    : soname_(soname), handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
    if (!handle_) throw IoError(soname_, std::string("cannot be loaded: ") + dlerror());
}

void* SharedLibrary::Address(const char* name) const {
    void* address = dlsym(handle_, name);
    if (!address) throw IoError(soname_, std::string("has no ") + name);
    return address;
}

}  // namespace tonvale
