#include "testing/shared_fixture.h"

#include <vector>

namespace agendo::ui {
namespace {

std::vector<std::function<void()>>& drops()
{
    static std::vector<std::function<void()>> all;
    return all;
}

}  // namespace

void onDropSharedFixtures(std::function<void()> drop)
{
    drops().push_back(std::move(drop));
}

void dropSharedFixtures()
{
    // The last made first: a later fixture may lean on an earlier one.
    auto& all = drops();
    while (!all.empty()) {
        std::function<void()> drop = std::move(all.back());
        all.pop_back();
        drop();
    }
}

}  // namespace agendo::ui
