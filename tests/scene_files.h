#ifndef TESTS_SCENE_FILES_H
#define TESTS_SCENE_FILES_H

// Test helpers for scene files: the simulator's real scene files, and small
// scene files written into a temporary folder.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace scene_files {

// The folder holding the simulator's own scene files ("rsg/agent/...").
inline std::string realDataFolder()
{
    return std::string(LORVANE_SHARED_DIR) + "/rcssserver3d-data/";
}

// A temporary folder of scene files, removed with the object.
class SceneDir
{
public:
    SceneDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "rsgXXXXXX").string();
        if (mkdtemp(&tmpl[0]) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        mDir = tmpl + "/";
    }
    ~SceneDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }
    SceneDir(const SceneDir&) = delete;
    SceneDir& operator=(const SceneDir&) = delete;

    // Writes a file (the name may hold sub-folders) and returns its name.
    const std::string& write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path full = mDir + name;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream out(full);
        out << text;
        return name;
    }

    // The folder, ending in "/".
    const std::string& folder() const { return mDir; }

private:
    std::string mDir;
};

} // namespace scene_files

#endif // TESTS_SCENE_FILES_H
