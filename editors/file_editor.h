#pragma once

namespace ravelton {

class Program;

// Edit, File: a file picked in the chooser, shown and edited 512 bytes at a time.
void FileEditor(Program& program);
// The editing part alone, over currentPath + chosenName.
void EditChosenFile(Program& program);

}  // namespace ravelton
