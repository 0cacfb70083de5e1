// The design memory made whole at start-up, before anything lists or loads
// a design: a design file (DST, DSB or the maker's format) whose sidecar is
// missing, unreadable or made for a file of another size gets a fresh one
// drawn from the design, so that no design is lost and each is listed with
// its sidecar; a sidecar whose design is missing (a store cut between its
// two renames) is removed, so that nothing counts a design that is not
// there. Each repair is logged; the laser colour files are left alone.
//
// Threads: the main thread at start-up, while no other thread uses the
// folder or g_emb_param.
#pragma once

#include <string>

struct emb_sidecar_repairs {
    int rebuilt = 0;
    int removed = 0;
};

// folder is a system path ending in "/"; the sidecars' thumbnails are
// EMB_THUMB_W x EMB_THUMB_H. A missing folder repairs nothing.
emb_sidecar_repairs emb_sidecar_check(const std::string& folder);
