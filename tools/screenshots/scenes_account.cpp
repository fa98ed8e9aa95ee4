#include "scene.h"

namespace tovana::screenshots {

std::vector<Scene> accountScenes()
{
    return {};
}

}
