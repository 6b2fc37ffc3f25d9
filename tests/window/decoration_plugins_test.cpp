/*
 * Checks that decoration_plugin_found looks for a plugin in the one folder that applies, the
 * setting's or the built-in one. Each test starts with both folders empty inside a scratch folder,
 * puts files there and asks. A null setting stands for none given, and the built-in folder then
 * decides.
 */
#include "platform/window/survival/decoration_plugins.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch_folder.h"

namespace window {
namespace {

namespace fs = std::filesystem;

// Two plugin folders: the built-in one and one a setting names.
class PluginFolders : public testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(built_in());
        fs::create_directory(setting());
    }

    std::string built_in() const { return (root_ / "plugins-1").string(); }
    std::string setting() const { return (root_ / "elsewhere").string(); }
    // SetUp does not create this one, so the path names no folder.
    std::string missing() const { return (root_ / "missing").string(); }

    static void file(const std::string& folder, const char* name) {
        std::ofstream(fs::path(folder) / name) << "not really a shared object";
    }

    ScratchFolder scratch_;
    // Initialised from scratch_, so it must stay declared after it.
    const fs::path root_ = scratch_.path();
};

TEST_F(PluginFolders, APluginInTheBuiltInFolderIsFound) {
    file(built_in(), "libdecor-cairo.so");
    EXPECT_TRUE(decoration_plugin_found(nullptr, built_in().c_str()));
}

TEST_F(PluginFolders, OnlySharedObjectsCount) {
    file(built_in(), "README");
    file(built_in(), "libdecor-cairo.so.txt");
    // A folder with a plugin's name: the name alone must not be enough.
    fs::create_directory(fs::path(built_in()) / "libdecor-gtk.so");
    EXPECT_FALSE(decoration_plugin_found(nullptr, built_in().c_str()));
}

TEST_F(PluginFolders, AnEmptyOrMissingFolderHasNone) {
    EXPECT_FALSE(decoration_plugin_found(nullptr, built_in().c_str()));
    EXPECT_FALSE(decoration_plugin_found(nullptr, missing().c_str()));
}

TEST_F(PluginFolders, TheSettingReplacesTheBuiltInFolder) {
    // As the library itself does: the built-in folder is not looked at then.
    file(built_in(), "libdecor-cairo.so");
    EXPECT_FALSE(decoration_plugin_found(setting().c_str(), built_in().c_str()));
    // An empty setting, unlike a null one, still replaces the built-in folder, whose plugin goes
    // unseen.
    EXPECT_FALSE(decoration_plugin_found("", built_in().c_str()));
    file(setting(), "libdecor-cairo.so");
    EXPECT_TRUE(decoration_plugin_found(setting().c_str(), missing().c_str()));
}

}  // namespace
}  // namespace window
