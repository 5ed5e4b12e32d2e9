#pragma once

#include <memory>
#include <vector>

#include <QObject>

namespace tonvale::testing {

struct GuiSuite {
    const char* name;
    std::unique_ptr<QObject> (*make)();
};

std::unique_ptr<QObject> MakeWindowStartTest();
std::unique_ptr<QObject> MakeCommandFlowTest();
std::unique_ptr<QObject> MakeAnalysisWindowTest();
std::unique_ptr<QObject> MakeCompressWindowTest();
std::unique_ptr<QObject> MakeWindowLayoutTest();
std::unique_ptr<QObject> MakeLogMenuTest();
std::unique_ptr<QObject> MakePatchMenuTest();
std::unique_ptr<QObject> MakeWindowMannersTest();
std::unique_ptr<QObject> MakeSoundWindowTest();

inline std::vector<GuiSuite> GuiSuites() {
    return {{"WindowStart", MakeWindowStartTest},       {"CommandFlow", MakeCommandFlowTest},
            {"AnalysisWindow", MakeAnalysisWindowTest}, {"CompressWindow", MakeCompressWindowTest},
            {"WindowLayout", MakeWindowLayoutTest},     {"LogMenu", MakeLogMenuTest},
            {"PatchMenu", MakePatchMenuTest},           {"WindowManners", MakeWindowMannersTest},
            {"SoundWindow", MakeSoundWindowTest}};
}

}  // namespace tonvale::testing
