#pragma once

#include <string>
#include <vector>

#include "check/check_result.h"
#include "check/ring_readback.h"
#include "check/shared_stretches.h"
#include "core/image.h"
#include "packer/free_ini.h"
#include "patch/patch_reader.h"

namespace tonvale {

// What a check looks at.
struct CheckSubject {
    const Image& image;  // the image as it is now; never changed
    std::string patchName;
    Patch patch;
    std::vector<std::string> readerWarnings;  // what reading the patch text warned of; none makes it unsafe
    std::string freeIniName;
    const FreeIniRead& freeIni;        // as packing reads it: its values and merged blocks
    const PackedSet* rings = nullptr;  // the ring set that was packed, when given
    std::vector<OtherPatch> others{};  // the user's other patches for the same image: none may share a byte
};

// Applies the patch to a copy of the image in memory and says whether it is safe to flash: free.ini belongs to
// the image; the patch writes something; every line writes inside the image, finds its old bytes there and agrees with
// the other lines; every written byte lies in a free block of free.ini or in the RIT; the patched copy's RIT holds its
// entries, each empty or leading to data that read back; with the ring set, every ring file reads back from its place.
[[nodiscard]] CheckResult CheckPatch(const CheckSubject& subject);

// The files of a check.
struct CheckFiles {
    std::string image;
    std::string patch;
    std::string workDir;                   // holds the free.ini the patch was packed from
    std::string rings;                     // the folder of the packed ring set; empty: not checked
    std::vector<std::string> others = {};  // the user's other patches for the same image
};

// Reads the files and checks the patch. Throws IoError naming the file when one cannot be read, the patch holds a
// line that is no data line, free.ini is missing or names no RIT, or the ring folder holds no single ring set.
[[nodiscard]] CheckResult CheckPatchFiles(const CheckFiles& files);

}  // namespace tonvale
