#pragma once

namespace ravelton {

class Program;

// The Help command: "ravelton.doc" of the DOS current directory in a window with scroll bars,
// paged by keys, arrows, page areas and the vertical slider until it is closed.
void HelpViewer(Program& program);

}  // namespace ravelton
