// A repo object's caches and kept walks, without the object: what each of its
// calls hands its walks, for tests of the walks themselves.
#pragma once

#include "repo/scan/change_journal.h"
#include "repo/scan/folder_listings.h"
#include "repo/scan/item_headers.h"
#include "repo/scan/kept_walks.h"
#include "repo/scan/known_statuses.h"
#include "repo/scan/path_names.h"
#include "repo/scan/walk_context.h"

#include <memory>

namespace agendo::test {

struct RepoCaches {
    std::shared_ptr<scan::PathNames> names = std::make_shared<scan::PathNames>();
    scan::ItemHeaders headers{names};
    scan::KnownStatuses statuses{names};
    scan::FolderListings listings{names};
    scan::KeptWalks kept;

    // The context of one call, once `journal` has taken in what changed.
    scan::WalkContext call(scan::ChangeJournal& journal)
    {
        journal.sync();
        scan::WalkContext context;
        context.names = names;
        context.headers = &headers;
        context.statuses = &statuses;
        context.listings = &listings;
        context.journal = &journal;
        context.call = journal.begin_call();
        context.call_began = journal.now();
        context.kept = &kept;
        return context;
    }
};

}  // namespace agendo::test
