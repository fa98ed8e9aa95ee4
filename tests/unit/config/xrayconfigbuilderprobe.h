#pragma once

#include "config/xrayconfigbuilder.h"

// Opens the builder's building blocks to the tests.
struct XrayConfigBuilderProbe : tovana::XrayConfigBuilder {
    using RoutingTarget = tovana::XrayConfigBuilder::RoutingTarget;
    using tovana::XrayConfigBuilder::_applyRouting;
    using tovana::XrayConfigBuilder::_extractAddresses;
    using tovana::XrayConfigBuilder::_findProxyOutbound;
    using tovana::XrayConfigBuilder::_friendlyError;
    using tovana::XrayConfigBuilder::_sourceName;
    using tovana::XrayConfigBuilder::_validateProxyOutbound;
    using tovana::XrayConfigBuilder::_warningSummary;
};
