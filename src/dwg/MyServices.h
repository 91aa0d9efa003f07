#pragma once

#include "dwg/ExHostAppServices.h"
#include "dwg/ExSystemServices.h"

// The services object of one conversion: system and host-application services in one. The
// conversion keeps it on its stack as an OdStaticRxObject<MyServices>, so no release by the kit
// can ever destroy it.
class MyServices : public ExSystemServices, public ExHostAppServices {
public:
    MyServices() = default;
    ~MyServices() override = default;
};
