#include "scene.h"

namespace tovana::screenshots {

std::vector<Scene> settingsScenes()
{
    return {};
}

}
