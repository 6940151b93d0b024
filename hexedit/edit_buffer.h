#pragma once

namespace ravelton {

// The page the editors work on.
struct EditBuffer {
    bool modifiedFlag = false;  // the page holds changes not yet written back
};

}  // namespace ravelton
