#include "fixtures.h"

void registerAccountFixtures()
{
}
