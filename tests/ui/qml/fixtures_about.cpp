#include "fixtures.h"

void registerAboutFixtures()
{
}
