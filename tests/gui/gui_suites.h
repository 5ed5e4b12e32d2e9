#pragma once

#include <memory>
#include <vector>

#include <QObject>

namespace tonvale::testing {

struct GuiSuite {
    const char* name;
    // A plain function pointer: listing the names constructs no suite, and the caller owns what a
    // call returns.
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
std::unique_ptr<QObject> MakeWindowRoadTest();

// The suites that only this system runs (files named for their system).
std::vector<GuiSuite> SystemGuiSuites();

inline std::vector<GuiSuite> GuiSuites() {
    std::vector<GuiSuite> suites = {
        {"WindowStart", MakeWindowStartTest},       {"CommandFlow", MakeCommandFlowTest},
        {"AnalysisWindow", MakeAnalysisWindowTest}, {"CompressWindow", MakeCompressWindowTest},
        {"WindowLayout", MakeWindowLayoutTest},     {"LogMenu", MakeLogMenuTest},
        {"PatchMenu", MakePatchMenuTest},           {"WindowManners", MakeWindowMannersTest},
        {"WindowRoad", MakeWindowRoadTest}};
    for (const GuiSuite& suite : SystemGuiSuites()) suites.push_back(suite);
    return suites;
}

}  // namespace tonvale::testing
