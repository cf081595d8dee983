// Which items an approval or a verification applies to: the sidebar's
// selection of two or more items, else the selected document. Menus and the
// toolbar read the same answers, recomputed on every use.
#pragma once

#include <QStringList>

#include <optional>

namespace agendo::ui {

class Workspace;

struct BulkApproval {
    // Markdown paths of the selected, typed items, in list order.
    QStringList paths;
    // At least one of them is not approved.
    bool approve = false;
};

struct VerificationTarget {
    QStringList paths;
    // At least one of them is not a verified bug.
    bool verify = false;
};

// Present when more than one path is selected and at least two listed items
// with a type lie on them.
std::optional<BulkApproval> bulkApproval(const Workspace& workspace);
// With fewer than two selected paths: the selected document when it is a bug
// neither pending nor in review; else the bugs among the selected items.
std::optional<VerificationTarget> verificationTarget(const Workspace& workspace);

}  // namespace agendo::ui
