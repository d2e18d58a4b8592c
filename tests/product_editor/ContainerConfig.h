#pragma once

#include "Ri6ProcessorConfig.h"

// The product's configuration with a container of the test's own (one with a
// public `failCreate`): whole, without a container, or with a container whose
// effect creation fails.
template <class Container>
class ContainerConfig : public Ri6ProcessorConfig
{
public:
    enum Mode
    {
        kWorks,
        kNoContainer,
        kNoEffect
    };
    explicit ContainerConfig(Mode m) : mode(m) {}
    KofxC* CreateKofx() override
    {
        if (mode == kNoContainer)
            return nullptr;
        auto* c = new Container;
        c->failCreate = mode == kNoEffect;
        return c;
    }
    Mode mode;
};
