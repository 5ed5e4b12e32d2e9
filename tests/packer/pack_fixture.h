#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/command.h"
#include "core/paths.h"
#include "packer/compress.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "tools/ffgen/ring_set.h"

namespace tonvale::testing {

// A work directory with free.ini and a ring folder, and a session started in it.
class PackFixture : public ::testing::Test {
protected:
    PackFixture() {
        session.WorkDir = ToText(dir.Path());
        WriteTableHeader(session);
    }

    void WriteFreeIni(std::string_view text) { WriteFileBytes(dir / "free.ini", text); }

    // Writes the set into the ring folder and runs "compress" with the ring of number `chosen` picked.
    Outcome Pack(const ffgen::RingSet& set, std::uint8_t chosen) {
        set.WriteTo(rings);
        ui.files = {ToText(set.PathOf(rings, chosen))};
        return RunCommand(session, ui, Compress);
    }
    Outcome Pack() { return RunCommand(session, ui, Compress); }

    // The ring folder's path as the packer logs it, with its separator.
    [[nodiscard]] std::string RingDir() const { return ToText(rings) + kSeparator; }
    [[nodiscard]] std::string Ring(const std::string& name) const { return RingDir() + name; }
    [[nodiscard]] std::filesystem::path PatchPath() const { return dir / "ring_package.vkp"; }
    [[nodiscard]] std::string Patch() const { return ReadFileBytes(PatchPath()); }
    [[nodiscard]] const std::vector<std::string>& LogLines() const { return session.log.Lines(); }

    TempDir dir;
    std::filesystem::path rings = dir / "rings";
    ScriptedUi ui;
    Session session;
};

}  // namespace tonvale::testing
