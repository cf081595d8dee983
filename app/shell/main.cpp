#include "shell/selftest_command.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <optional>

int main(int argc, char** argv)
{
    bool selftest = false;
    std::optional<QString> repo;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--selftest") == 0) {
            selftest = true;
        } else if (std::strcmp(argv[i], "--repo") == 0 && i + 1 < argc) {
            repo = QString::fromLocal8Bit(argv[++i]);
        }
    }
    if (selftest) return agendo::ui::runSelftestCommand(repo, stdout);
    std::fputs("usage: agendo-scoutry --selftest [--repo PATH]\n", stderr);
    return 2;
}
