#pragma once
// A world with an in-memory store for the wallet and the power-up offers.
#include <memory>

#include "platform/store/store.h"
#include "support/test_world.h"

namespace sinkhole::test {

struct EconomyWorld : TestWorld {
    EconomyWorld() { world.Provide<Store>(store); }
    std::shared_ptr<Store> store{Store::OpenInMemory()};
};

} // namespace sinkhole::test
