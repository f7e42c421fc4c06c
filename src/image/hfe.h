#pragma once
// HFE files (the track files of floppy emulators): recognition, and the
// decoding of their bit cells into the tracks a DMK file holds (hfe.cpp for
// the container, hfe_tracks.cpp for the cells).
#include <cstdint>
#include <vector>

#include "state/state.h"

namespace vorlip {

// Whether the file in diskbuf begins with an HFE signature (version 1 or 3).
bool LooksLikeHfe(const State& loaded);

// Replaces the HFE file in diskbuf (and fileend) by a DMK image of the same
// tracks, so that the DMK readings read it; the offsets of the bytes decoded
// from weak cells go into extra.hfeWeakBytes.  Raises RunTimeFailure on a
// file whose header or track list cannot be read.
void DecodeHfe(State& s);

// Whether any byte from `first` to `last` (offsets in diskbuf) was decoded
// from weak cells.
bool HasWeakBytes(const State& s, wide first, wide last);

}  // namespace vorlip
