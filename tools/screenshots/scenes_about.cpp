#include "scene.h"

namespace tovana::screenshots {

std::vector<Scene> aboutScenes()
{
    return {};
}

}
