#pragma once
#include <SDL.h>

namespace ravelton::platform {

// Copies the rows `rows` of `from` to `to` with their top left at `at`, each pixel made a
// scale x scale square. 32-bit surfaces of one format are copied here, a row made once and
// repeated; anything else, or a copy that would not lie wholly inside `to`, goes to SDL's own
// scaling blit (which clips).
void BlitWhole(SDL_Surface* from, const SDL_Rect& rows, SDL_Surface* to, SDL_Point at, int scale);

}  // namespace ravelton::platform
