// Feeds one content file to the loader, the check and instantiation. The input is the file "a.json" of
// a small content root that also holds a template to place and a scene to reference.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/Scene.h"

namespace fs = std::filesystem;
using namespace wy;

namespace {

fs::path MakeRoot() {
    fs::path root = fs::temp_directory_path() / ("wy-fuzz-content-" + std::to_string(::getpid()));
    fs::create_directories(root / "parts");
    std::ofstream(root / "parts" / "door.json")
        << R"({"name": "Door", "components": [{"type": "BoxCollider"}], "children": [{"name": "Knob"}]})";
    std::ofstream(root / "scene.json")
        << R"({"objects": [{"name": "Yard", "children": [{"name": "Gate"}]}]})";
    Assets::SetRoot(root);
    Log::SetEcho(false);
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path root = MakeRoot();
    {
        std::ofstream file(root / "a.json", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    CheckContent(root);
    Assets::ClearCache();
    std::vector<ContentError> errors;
    if (auto a = Assets::Load("a", &errors)) {
        // One scene for every input, as the game keeps one: making a physics world each time is slow.
        static Scene* scene = [] {
            Application::isHeadless = true;
            return new Scene();
        }();
        if (a->isScene())
            Assets::LoadScene(*scene, "a", &errors);
        else
            scene->Instantiate(*a);
        scene->RunFrame(1.f / 60.f);
        for (GameObject* root : scene->roots()) scene->Destroy(root);
        scene->RunFrame(1.f / 60.f);
    }
    return 0;
}
