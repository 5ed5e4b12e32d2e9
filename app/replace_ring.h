#pragma once

#include <string>
#include <vector>

#include "core/records.h"
#include "core/session.h"

namespace tonvale {

// What putting a sound in place of a ring did.
struct ReplacedRing {
    std::string written;                  // the ring file written
    std::vector<std::string> movedAside;  // the files of that number that were in the folder, now in kAsideFolder
    std::string summary;                  // one line for the user
};

// Where the files a new ring file replaces go, inside the ring folder: the packer passes over subfolders.
inline constexpr const char* kAsideFolder = "replaced";

// Makes a ring of r's kind from the file at inputPath (a wav ring from any sound or MIDI file, in the encoding
// and rate most of the image's wav rings use, else IMA ADPCM at 8000 Hz; a mid ring from a MIDI file) and writes
// it into folder under r's number and id, named as extraction names it; every other file of that number in the
// folder's set is moved into its kAsideFolder first, so that the set holds one file per number. Errors are
// IoError naming the file.
ReplacedRing ReplaceRing(const Session& session, const ring& r, const std::string& inputPath,
                         const std::string& folder);

}  // namespace tonvale
