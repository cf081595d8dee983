// The fixture a benchmark program's benchmarks share, made on first use: building it
// (a large repo read, a window laid out) costs far more than one benchmark's runs.
// dropSharedFixtures() ends every one made; the program's main calls it while its
// application object still stands.
#pragma once

#include <functional>
#include <memory>

namespace agendo::ui {

void dropSharedFixtures();
void onDropSharedFixtures(std::function<void()> drop);

template <typename Fixture>
Fixture& sharedFixture()
{
    static std::unique_ptr<Fixture> fixture;
    if (!fixture) {
        fixture = std::make_unique<Fixture>();
        onDropSharedFixtures([] { fixture.reset(); });
    }
    return *fixture;
}

}  // namespace agendo::ui
