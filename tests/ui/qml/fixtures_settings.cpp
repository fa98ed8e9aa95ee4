#include "fixtures.h"

void registerSettingsFixtures()
{
}
